#include "model/objectstate.h"

#include "model/persistent.h"

#include <bit>

namespace {

// The same bits: -0 and 0 are written differently.
bool sameDouble(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

} // namespace

TObjectState::TObjectState(const TPersistent& object)
{
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        if (p->isOrdinal()) {
            m_values.emplace_back(p->getOrd(object));
            continue;
        }
        switch (p->kind) {
        case TPropKind::String:
            m_values.emplace_back(p->getStr(object));
            break;
        case TPropKind::Double:
            m_values.emplace_back(p->getFloat(object));
            break;
        case TPropKind::Object:
            m_values.emplace_back(std::make_unique<TObjectState>(p->object(object)));
            break;
        case TPropKind::IntList:
            m_values.emplace_back(p->getList(object));
            break;
        default: // the ordinal kinds, above
            break;
        }
    }
    if (const auto* collection = dynamic_cast<const TCollection*>(&object)) {
        m_items.reserve(size_t(collection->Count()));
        for (const auto& item : *collection)
            m_items.emplace_back(*item);
    }
}

TObjectState::~TObjectState() = default;
TObjectState::TObjectState(TObjectState&&) noexcept = default;
TObjectState& TObjectState::operator=(TObjectState&&) noexcept = default;

void TObjectState::Restore(TPersistent& object) const
{
    // A setter may change another property too (two flags that exclude each other): a second pass puts
    // back what a later setter of the first one overwrote.
    for (int pass = 0; pass < 3; ++pass) {
        if (!restoreChanged(object))
            return;
    }
}

bool TObjectState::restoreChanged(TPersistent& object) const
{
    bool changed = false;
    if (auto* collection = dynamic_cast<TCollection*>(&object)) {
        while (collection->Count() > int(m_items.size())) {
            collection->Delete(collection->Count() - 1);
            changed = true;
        }
        while (collection->Count() < int(m_items.size())) {
            collection->Add();
            changed = true;
        }
        for (size_t i = 0; i < m_items.size(); ++i)
            changed |= m_items[i].restoreChanged(*collection->Items(int(i)));
    }
    size_t index = 0;
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        const Value& value = m_values.at(index++);
        if (p->isOrdinal()) {
            if (p->getOrd(object) != std::get<qint64>(value)) {
                p->setOrd(object, std::get<qint64>(value));
                changed = true;
            }
            continue;
        }
        switch (p->kind) {
        case TPropKind::String:
            if (p->getStr(object) != std::get<QString>(value)) {
                p->setStr(object, std::get<QString>(value));
                changed = true;
            }
            break;
        case TPropKind::Double:
            if (!sameDouble(p->getFloat(object), std::get<double>(value))) {
                p->setFloat(object, std::get<double>(value));
                changed = true;
            }
            break;
        case TPropKind::Object:
            changed |= std::get<std::unique_ptr<TObjectState>>(value)->restoreChanged(p->object(object));
            break;
        case TPropKind::IntList:
            if (p->getList(object) != std::get<std::vector<qint32>>(value)) {
                p->setList(object, std::get<std::vector<qint32>>(value));
                changed = true;
            }
            break;
        default: // the ordinal kinds, above
            break;
        }
    }
    return changed;
}

#include "model/objectstate.h"

#include "model/persistent.h"
#include "model/sysutils.h"

#include <bit>

namespace {

// Enough for any chain of setters that each overwrite a value put back before them; a state that has not
// settled by then never does.
constexpr int kMaxPasses = 16;

// The same bits: -0 and 0 are written differently.
bool sameDouble(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Calls f for each held value of a class and of its ancestors, the ancestors' first.
template <class F> void forEachHeld(const TClassInfo& info, F&& f)
{
    if (info.parent)
        forEachHeld(*info.parent, f);
    for (const TPropInfo& p : info.heldValues)
        f(p);
}

void noteSet(QString& set, const TPersistent& object, const TPropInfo& p)
{
    if (set.isEmpty())
        set = object.ClassName() + u'.' + p.name;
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
    forEachHeld(object.classInfo(), [&](const TPropInfo& p) { m_held.push_back(p.getOrd(object)); });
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
    // A setter may change another value too (two flags that exclude each other, a protocol that sets a
    // bit of the flags put back before it): each further pass puts back what a later setter of the one
    // before overwrote.
    QString set;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        set.clear();
        if (!restoreChanged(object, set))
            return;
    }
    throw Exception(
        QStringLiteral("Не удалось вернуть прежние значения: %1 меняется при каждом восстановлении")
            .arg(set));
}

bool TObjectState::restoreChanged(TPersistent& object, QString& set) const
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
            changed |= m_items[i].restoreChanged(*collection->Items(int(i)), set);
    }
    size_t index = 0;
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        const Value& value = m_values.at(index++);
        bool differs = false;
        if (p->isOrdinal()) {
            differs = p->getOrd(object) != std::get<qint64>(value);
            if (differs)
                p->setOrd(object, std::get<qint64>(value));
        } else {
            switch (p->kind) {
            case TPropKind::String:
                differs = p->getStr(object) != std::get<QString>(value);
                if (differs)
                    p->setStr(object, std::get<QString>(value));
                break;
            case TPropKind::Double:
                differs = !sameDouble(p->getFloat(object), std::get<double>(value));
                if (differs)
                    p->setFloat(object, std::get<double>(value));
                break;
            case TPropKind::Object:
                changed |=
                    std::get<std::unique_ptr<TObjectState>>(value)->restoreChanged(p->object(object), set);
                break;
            case TPropKind::IntList:
                differs = p->getList(object) != std::get<std::vector<qint32>>(value);
                if (differs)
                    p->setList(object, std::get<std::vector<qint32>>(value));
                break;
            default: // the ordinal kinds, above
                break;
            }
        }
        if (differs) {
            noteSet(set, object, *p);
            changed = true;
        }
    }
    // The raw values last: whatever a setter above did to the bits no property names is undone.
    index = 0;
    forEachHeld(object.classInfo(), [&](const TPropInfo& p) {
        const qint64 value = m_held.at(index++);
        if (p.getOrd(object) != value) {
            p.setOrd(object, value);
            noteSet(set, object, p);
            changed = true;
        }
    });
    return changed;
}

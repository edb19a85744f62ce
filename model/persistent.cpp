/*
 * Implements the runtime property system that every model class shares: integer range checks, enum
 * lookup, class ancestry and generic copying driven by each class's TClassInfo table.
 * TPersistent::Assign checks the source's class, then copies each writable property according to
 * its kind, going down into owned objects. TCollection overrides Assign to rebuild its items.
 * Collections own their items through unique_ptr and give each a serial id when it is adopted.
 * Indexed access, Insert, Delete and Move throw EListError for a bad index.
 */
#include "model/persistent.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <iterator>

namespace {
const char kCannotAssign[] = "Cannot assign a %s to a %s";
const char kListIndexError[] = "List index out of bounds (%d)";

struct IntRange
{
    qint64 min;
    qint64 max;
};

// In the order of TIntType. A table, not a switch: every integer a document sets is checked against it.
constexpr IntRange kIntRanges[] = {
    {-128, 127}, {0, 255}, {-32768, 32767}, {0, 65535}, {-2147483648LL, 2147483647LL}, {0, 4294967295LL},
};
// One row per TIntType up to U32, since rows are indexed by the enumerator's value.
static_assert(std::size(kIntRanges) == size_t(TIntType::U32) + 1);
} // namespace

// Case-insensitive, through SameText; the first match wins, and -1 means the identifier is not one
// of the names.
int TEnumInfo::indexOf(const QString& identifier) const
{
    for (int i = 0; i < count(); ++i)
        if (SameText(names[i], identifier))
            return i;
    return -1;
}

bool TPropInfo::isOrdinal() const
{
    switch (kind) {
    case TPropKind::Integer:
    case TPropKind::Bool32:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
        return true;
    default:
        return false;
    }
}

const TPersistent& TPropInfo::object(const TPersistent& owner) const
{
    // The getter only hands out a reference to an owned member.
    return getObject(const_cast<TPersistent&>(owner));
}

qint64 intTypeMin(TIntType type)
{
    return kIntRanges[size_t(type)].min;
}

qint64 intTypeMax(TIntType type)
{
    return kIntRanges[size_t(type)].max;
}

// Returns false, leaving out untouched, when the value does not fit; otherwise out holds the value
// to store.
bool toIntegerProperty(TIntType type, qint64 value, qint64& out)
{
    // The document writes 32-bit unsigned values above 2147483647 as their
    // two's-complement negative.
    if (type == TIntType::U32 && value < 0 && value >= -2147483648LL) {
        // -1 becomes 4294967295 and -2147483648 becomes 2147483648; anything below -2147483648
        // goes on to the range check and is refused.
        out = value + 4294967296LL;
        return true;
    }
    const IntRange& range = kIntRanges[size_t(type)];
    if (value < range.min || value > range.max)
        return false;
    out = value;
    return true;
}

// Walks the parent chain starting at this class itself, so a class counts as inheriting from
// itself.
bool TClassInfo::inheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c; c = c->parent)
        if (c == &other)
            return true;
    return false;
}

const TClassInfo& TPersistent::staticClassInfo()
{
    static const TClassInfo info = [] {
        TClassInfo i;
        i.name = QStringLiteral("TPersistent");
        return i;
    }();
    return info;
}

void TPersistent::Assign(const TPersistent& source)
{
    if (&source == this)
        return;
    // The source must be of this object's class or one derived from it; otherwise assignError
    // throws EConvertError.
    if (!source.inheritsFrom(classInfo()))
        assignError(source);
    // Copies by this object's table, so a source of a derived class hands over only the properties
    // this class knows.
    assignProperties(source, classInfo());
}

void TPersistent::assignProperties(const TPersistent& source, const TClassInfo& info)
{
    for (const TPropInfo* p : info.properties()) {
        if (!p->writable)
            continue;
        switch (p->kind) {
        case TPropKind::Integer:
        case TPropKind::Bool32:
        case TPropKind::Boolean:
        case TPropKind::Enum:
        case TPropKind::Set:
            p->setOrd(*this, p->getOrd(source));
            break;
        case TPropKind::String:
            p->setStr(*this, p->getStr(source));
            break;
        case TPropKind::Double:
            p->setFloat(*this, p->getFloat(source));
            break;
        case TPropKind::Object:
            p->object(*this).Assign(p->object(source));
            break;
        case TPropKind::IntList:
            p->setList(*this, p->getList(source));
            break;
        }
    }
}

void TPersistent::assignError(const TPersistent& source) const
{
    throw EConvertError(Format(QString::fromLatin1(kCannotAssign), source.ClassName(), ClassName()));
}

const TClassInfo& TCollectionItem::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TCollectionItem>(QStringLiteral("TCollectionItem"),
                                                                      TPersistent::staticClassInfo())
                                       .build();
    return info;
}

int TCollectionItem::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    // Move checks both indices, so an out-of-range index throws EListError; an item with no
    // collection ignores the call.
    if (m_collection)
        m_collection->Move(Index(), index);
}

TCollection::~TCollection() = default;

const TClassInfo& TCollection::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TCollection>(QStringLiteral("TCollection"), TPersistent::staticClassInfo()).build();
    return info;
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format(QString::fromLatin1(kListIndexError), index));
    return m_items[size_t(index)].get();
}

TCollectionItem* TCollection::Add()
{
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(Format(QString::fromLatin1(kListIndexError), index));
    return adopt(index, m_itemClass.createItem(this));
}

TCollectionItem* TCollection::adopt(int index, std::unique_ptr<TCollectionItem> item)
{
    item->m_collection = this;
    // adopt only increments the counter, so this collection does not hand a deleted item's id to a
    // later item.
    item->m_id = m_nextId++;
    TCollectionItem* raw = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    return raw;
}

void TCollection::Delete(int index)
{
    Items(index); // range check
    // Take the item out first so that its destructor sees a consistent collection.
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    item.reset();
}

void TCollection::Clear()
{
    std::vector<std::unique_ptr<TCollectionItem>> items;
    // Swapping first leaves the collection empty before any item is destroyed, for the same reason
    // as in Delete.
    items.swap(m_items);
    items.clear();
}

void TCollection::Move(int from, int to)
{
    Items(from);
    // to must name an existing slot, not Count, because the item is removed and then reinserted;
    // with A, B, C, Move(0, 2) gives B, C, A.
    if (to < 0 || to >= Count())
        throw EListError(Format(QString::fromLatin1(kListIndexError), to));
    if (from == to)
        return;
    std::unique_ptr<TCollectionItem> item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
}

int TCollection::IndexOf(const TCollectionItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TCollection::Assign(const TPersistent& source)
{
    if (&source == this)
        return;
    const auto* other = dynamic_cast<const TCollection*>(&source);
    if (!other)
        assignError(source);
    // The old items are destroyed, and new ones are created through Add, each copying its source
    // item by Assign.
    Clear();
    for (const auto& item : other->m_items)
        TCollection::Add()->Assign(*item);
    // A collection with published properties of its own copies them too.
    if (source.inheritsFrom(classInfo()))
        assignProperties(source, classInfo());
}

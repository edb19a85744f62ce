#include "model/persistent.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <QVarLengthArray>

#include <cstring>

namespace {
const char kCannotAssign[] = "Cannot assign a %s to a %s";
const char kListIndexError[] = "List index out of bounds (%d)";

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool isAscii(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Names that differ only in ASCII letter case differ only in bit 5 of their letters, so they hash alike.
// Every property read from a document is looked up by name: the hash takes the length and the first and
// last eight bytes (overlapping in shorter names), which tells apart the names of any one class.
size_t caseBlindHash(QByteArrayView name)
{
    constexpr quint64 kCaseBits = 0x2020202020202020ULL;
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
    const char* p = name.data();
    const qsizetype n = name.size();
    quint64 head = 0;
    quint64 tail = 0;
    if (n >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
    } else if (n >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        head = first;
        tail = last;
    } else {
        for (qsizetype i = 0; i < n; ++i)
            head |= quint64(quint8(p[i])) << (8 * i);
    }
    quint64 h = (quint64(n) ^ (head | kCaseBits)) * kMultiplier;
    h = (h ^ (tail | kCaseBits)) * kMultiplier;
    // The table index comes from the low bits, which a multiplication fills only from the low bits.
    return size_t(h ^ (h >> 32));
}

bool sameFolded(QByteArrayView lowerName, QByteArrayView name)
{
    if (lowerName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (lowerName[i] != asciiLower(name[i]))
            return false;
    return true;
}
} // namespace

// Every document load looks up each property it reads by name, so names go into a hash table
// (open addressing, at most half full) rather than being compared along the class chain.
struct TClassIndex
{
    explicit TClassIndex(const TClassInfo& info);
    const TPropInfo* find(QByteArrayView name) const;

    struct Slot
    {
        QByteArray name; // in Latin-1, as declared
        QByteArray lowerName;
        const TPropInfo* prop = nullptr;
    };

    std::vector<const TPropInfo*> properties;
    std::vector<Slot> buckets;
    // Whether every name is ASCII: only then does an ASCII name compare alike ignoring ASCII letter case
    // and with SameText.
    bool asciiNames = true;
};

TClassIndex::TClassIndex(const TClassInfo& info)
{
    if (info.parent)
        properties = info.parent->properties();
    for (const TPropInfo& p : info.ownProperties)
        properties.push_back(&p);

    size_t size = 8;
    while (size < 2 * properties.size())
        size *= 2;
    buckets.resize(size);
    // The class's own properties first, so that one declared again hides the inherited one.
    for (const TClassInfo* c = &info; c; c = c->parent) {
        for (const TPropInfo& p : c->ownProperties) {
            asciiNames = asciiNames && isAscii(p.name);
            const QByteArray name = p.name.toLatin1();
            QByteArray lower = name;
            for (char& ch : lower)
                ch = asciiLower(ch);
            size_t i = caseBlindHash(lower) & (size - 1);
            while (buckets[i].prop && buckets[i].lowerName != lower)
                i = (i + 1) & (size - 1);
            if (!buckets[i].prop)
                buckets[i] = {name, std::move(lower), &p};
        }
    }
}

const TPropInfo* TClassIndex::find(QByteArrayView name) const
{
    const size_t mask = buckets.size() - 1;
    for (size_t i = caseBlindHash(name) & mask;; i = (i + 1) & mask) {
        const Slot& slot = buckets[i];
        if (!slot.prop)
            return nullptr;
        if (slot.name.size() != name.size())
            continue;
        // Documents mostly spell a name as it is declared.
        if (std::memcmp(slot.name.constData(), name.data(), size_t(name.size())) == 0 ||
            sameFolded(slot.lowerName, name))
            return slot.prop;
    }
}

TClassIndexCache::~TClassIndexCache()
{
    const std::unique_ptr<const TClassIndex> built(m_index.load());
}

const TClassIndex& TClassIndexCache::build(const TClassInfo& info) const
{
    auto fresh = std::make_unique<const TClassIndex>(info);
    const TClassIndex* expected = nullptr;
    if (m_index.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *expected; // built by another thread meanwhile
}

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
    switch (type) {
    case TIntType::S8:
        return -128;
    case TIntType::S16:
        return -32768;
    case TIntType::S32:
        return -2147483648LL;
    default:
        return 0;
    }
}

qint64 intTypeMax(TIntType type)
{
    switch (type) {
    case TIntType::S8:
        return 127;
    case TIntType::U8:
        return 255;
    case TIntType::S16:
        return 32767;
    case TIntType::U16:
        return 65535;
    case TIntType::S32:
        return 2147483647LL;
    case TIntType::U32:
        return 4294967295LL;
    }
    return 0;
}

bool toIntegerProperty(TIntType type, qint64 value, qint64& out)
{
    // The document writes 32-bit unsigned values above 2147483647 as their
    // two's-complement negative.
    if (type == TIntType::U32 && value < 0 && value >= -2147483648LL) {
        out = value + 4294967296LL;
        return true;
    }
    if (value < intTypeMin(type) || value > intTypeMax(type))
        return false;
    out = value;
    return true;
}

bool TClassInfo::inheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c; c = c->parent)
        if (c == &other)
            return true;
    return false;
}

const std::vector<const TPropInfo*>& TClassInfo::properties() const
{
    return index.get(*this).properties;
}

const TPropInfo* TClassInfo::findPropertyByLatin1(QByteArrayView name) const
{
    return index.get(*this).find(name);
}

const TPropInfo* TClassInfo::findProperty(const QString& name) const
{
    if (index.get(*this).asciiNames && isAscii(name)) {
        QVarLengthArray<char, 64> latin1(name.size());
        for (qsizetype i = 0; i < name.size(); ++i)
            latin1[i] = char(name[i].unicode());
        return findPropertyByLatin1(QByteArrayView(latin1.data(), latin1.size()));
    }
    for (const TClassInfo* c = this; c; c = c->parent)
        for (const TPropInfo& p : c->ownProperties)
            if (SameText(p.name, name))
                return &p;
    return nullptr;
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
    if (!source.inheritsFrom(classInfo()))
        assignError(source);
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
    items.swap(m_items);
    items.clear();
}

void TCollection::Move(int from, int to)
{
    Items(from);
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
    Clear();
    for (const auto& item : other->m_items)
        TCollection::Add()->Assign(*item);
    // A collection with published properties of its own copies them too.
    if (source.inheritsFrom(classInfo()))
        assignProperties(source, classInfo());
}

// The property index: each class's properties by name, looked up for every property a document names.

#include "model/persistent.h"

#include "model/sysutils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {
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
Q_ALWAYS_INLINE size_t caseBlindHash(QByteArrayView name)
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

// Names are short: eight bytes at a time (the last word overlapping the one before) instead of a library
// call per lookup.
Q_ALWAYS_INLINE bool sameBytes(const char* a, const char* b, qsizetype n)
{
    if (n < 8) {
        for (qsizetype i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    quint64 x;
    quint64 y;
    for (qsizetype i = 0; i < n - 8; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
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
    // The position in `properties` of the property a name stands for, -1 when there is none.
    qsizetype find(QByteArrayView name) const;

    struct Slot
    {
        QByteArray name; // in Latin-1, as declared
        QByteArray lowerName;
        qsizetype position = -1;
    };

    std::vector<const TPropInfo*> properties;
    // The Latin-1 name of each of `properties` as declared; empty for one hidden by a redeclaration.
    std::vector<QByteArray> visibleNames;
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
    const auto positionOf = [&](const TPropInfo& p) {
        return qsizetype(std::find(properties.begin(), properties.end(), &p) - properties.begin());
    };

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
            while (buckets[i].position >= 0 && buckets[i].lowerName != lower)
                i = (i + 1) & (size - 1);
            if (buckets[i].position < 0)
                buckets[i] = {name, std::move(lower), positionOf(p)};
        }
    }
    visibleNames.resize(properties.size());
    for (const Slot& slot : buckets)
        if (slot.position >= 0)
            visibleNames[size_t(slot.position)] = slot.name;
}

qsizetype TClassIndex::find(QByteArrayView name) const
{
    const size_t mask = buckets.size() - 1;
    for (size_t i = caseBlindHash(name) & mask;; i = (i + 1) & mask) {
        const Slot& slot = buckets[i];
        if (slot.position < 0)
            return -1;
        if (slot.name.size() != name.size())
            continue;
        // Documents mostly spell a name as it is declared.
        if (sameBytes(slot.name.constData(), name.data(), name.size()) || sameFolded(slot.lowerName, name))
            return slot.position;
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

const std::vector<const TPropInfo*>& TClassInfo::properties() const
{
    return index.get(*this).properties;
}

const TPropInfo* TClassInfo::findPropertyByLatin1(QByteArrayView name) const
{
    qsizetype position = 0;
    return findPropertyByLatin1(name, position);
}

const TPropInfo* TClassInfo::findPropertyByLatin1(QByteArrayView name, qsizetype& position) const
{
    const TClassIndex& found = index.get(*this);
    if (position < qsizetype(found.properties.size())) {
        const QByteArray& expected = found.visibleNames[size_t(position)];
        if (expected.size() == name.size() && sameBytes(expected.constData(), name.data(), name.size()))
            return found.properties[size_t(position++)];
    }
    const qsizetype at = found.find(name);
    if (at < 0)
        return nullptr;
    position = at + 1;
    return found.properties[size_t(at)];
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

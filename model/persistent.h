#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The persistent base classes of the model and the property tables that
// declare each class's schema once. The document reader and writer, the
// generic Assign and the round-trip tests all walk these tables, so a model
// class never carries streaming or copying code of its own.

class TPersistent;
class TCollection;
class TCollectionItem;
struct TClassInfo;

enum class TPropKind {
    Integer,   // signed or unsigned integer of 1, 2 or 4 bytes
    Bool32,    // 32-bit boolean: zero is false, anything else true
    Boolean,   // the class library's one-byte Boolean
    Enum,      // enumeration with its identifier table
    Set,       // set of enumeration elements, bit i = element i
    String,
    Double,
    Object,    // owned object (also a collection), never replaced
    IntList,   // the defined list property "Data" of an integer list
};

enum class TIntType { S8, U8, S16, U16, S32, U32 };

// Identifiers of an enumeration or of the elements of a set, in ordinal order.
struct TEnumInfo {
    QStringList names;

    int count() const { return int(names.size()); }
    // Ordinal of an identifier ignoring letter case, -1 when unknown.
    int indexOf(const QString& identifier) const;
};

struct TPropInfo {
    QString name;
    TPropKind kind = TPropKind::Integer;
    TIntType intType = TIntType::S32;
    const TEnumInfo* enumInfo = nullptr;

    // A declared default: an ordinal property equal to it is not written.
    std::optional<qint64> defaultValue;
    // Stored condition; empty means always stored.
    std::function<bool(const TPersistent&)> stored;
    // A property without a setter is neither written, read nor copied.
    bool writable = true;
    // A defined property is written after the published ones (only "Data").
    bool defined = false;

    std::function<qint64(const TPersistent&)> getOrd;
    std::function<void(TPersistent&, qint64)> setOrd;
    std::function<QString(const TPersistent&)> getStr;
    std::function<void(TPersistent&, const QString&)> setStr;
    std::function<double(const TPersistent&)> getFloat;
    std::function<void(TPersistent&, double)> setFloat;
    std::function<TPersistent&(TPersistent&)> getObject;
    std::function<std::vector<qint32>(const TPersistent&)> getList;
    std::function<void(TPersistent&, const std::vector<qint32>&)> setList;

    bool isOrdinal() const;
    bool isStored(const TPersistent& object) const { return !stored || stored(object); }
    const TPersistent& object(const TPersistent& owner) const;
    TPersistent& object(TPersistent& owner) const { return getObject(owner); }
};

// The smallest and largest value an integer property holds. A 32-bit unsigned
// property also takes the negative form the document writes for values above
// 2147483647; see toIntegerProperty.
qint64 intTypeMin(TIntType type);
qint64 intTypeMax(TIntType type);
// Converts a value read from a document or file into the property's range.
// Returns false (and leaves out alone) when it does not fit.
bool toIntegerProperty(TIntType type, qint64 value, qint64& out);

struct TClassIndex;

// The lookup structures of a class's table, built on first use (from any thread) and kept for the
// table's life; a table does not change after its first lookup. They point into the table they were
// built from, so a copied table builds its own.
class TClassIndexCache
{
public:
    TClassIndexCache() = default;
    TClassIndexCache(const TClassIndexCache&) {}
    TClassIndexCache& operator=(const TClassIndexCache&) = delete;
    ~TClassIndexCache();

    const TClassIndex& get(const TClassInfo& info) const
    {
        const TClassIndex* index = m_index.load(std::memory_order_acquire);
        return index ? *index : build(info);
    }

private:
    const TClassIndex& build(const TClassInfo& info) const;

    mutable std::atomic<const TClassIndex*> m_index{nullptr};
};

struct TClassInfo {
    using Factory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;

    QString name;
    const TClassInfo* parent = nullptr;
    std::vector<TPropInfo> ownProperties;
    // Collection items only: builds an item with its plain constructor.
    Factory createItem;
    // What an object of the class holds besides its published properties, as the raw members those are
    // views of (a whole flag word with bits no property names, a field only a parameter file carries):
    // integers only, never written, read or copied; TObjectState takes and puts them back, so that a
    // refused edit leaves every bit as it was.
    std::vector<TPropInfo> heldValues;
    // Builds an object of the class as a reader of a document starts it, before it applies anything; empty
    // where the class cannot be built alone. A value a document leaves out comes back as this object's.
    std::function<std::unique_ptr<TPersistent>()> createInitial;

    bool inheritsFrom(const TClassInfo& other) const;
    // Inherited properties first, then the class's own, in declaration order.
    const std::vector<const TPropInfo*>& properties() const;
    // A property declared again by a subclass hides the inherited one.
    const TPropInfo* findProperty(const QString& name) const; // ignores letter case
    // A name as a document spells it, in Latin-1: ignores ASCII letter case.
    const TPropInfo* findPropertyByLatin1(QByteArrayView name) const;
    // The same, for the properties of one object in a row: documents name them in the order of
    // properties(), so the one at `position` there is looked at first. `position` moves past the one found.
    const TPropInfo* findPropertyByLatin1(QByteArrayView name, qsizetype& position) const;

    // Filled in on first use; never set by hand.
    TClassIndexCache index;
};

class TPersistent
{
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    static const TClassInfo& staticClassInfo();
    virtual const TClassInfo& classInfo() const { return staticClassInfo(); }
    QString ClassName() const { return classInfo().name; }
    bool inheritsFrom(const TClassInfo& info) const { return classInfo().inheritsFrom(info); }

    // Copies the published properties of this class from a source of the same
    // class (or a subclass); any other source raises "Cannot assign a %s to a %s".
    virtual void Assign(const TPersistent& source);

protected:
    // Copies every writable property of `info` from source; owned objects
    // through their own Assign.
    void assignProperties(const TPersistent& source, const TClassInfo& info);
    [[noreturn]] void assignError(const TPersistent& source) const;
};

class TCollectionItem : public TPersistent
{
public:
    explicit TCollectionItem(TCollection* collection) : m_collection(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TCollection* Collection() const { return m_collection; }
    int Index() const;
    void SetIndex(int index);
    int ID() const { return m_id; }
    virtual QString DisplayName() const { return ClassName(); }

private:
    friend class TCollection;
    TCollection* m_collection;
    int m_id = 0;
};

class TCollection : public TPersistent
{
public:
    explicit TCollection(const TClassInfo& itemClass) : m_itemClass(itemClass) {}
    ~TCollection() override;

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const TClassInfo& ItemClass() const { return m_itemClass; }
    int Count() const { return int(m_items.size()); }
    // Raises "List index out of bounds (%d)" outside 0..Count-1.
    TCollectionItem* Items(int index) const;
    // Appends an item built by the item class's plain constructor.
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    // The identifier the next item gets; ClearTo empties the collection and numbers on from `nextId`, so
    // that a collection can be set back to a state it had while empty.
    int NextId() const { return m_nextId; }
    void ClearTo(int nextId)
    {
        Clear();
        m_nextId = nextId;
    }
    // Moves the item at `from` to position `to`, shifting the others.
    void Move(int from, int to);
    int IndexOf(const TCollectionItem* item) const;

    // Clears the collection, then adds one item per source item and assigns it.
    void Assign(const TPersistent& source) override;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    TCollectionItem* adopt(int index, std::unique_ptr<TCollectionItem> item);

    const TClassInfo& m_itemClass;
    std::vector<std::unique_ptr<TCollectionItem>> m_items;
    int m_nextId = 0;
};

// A collection whose items are of one class, with typed access.
template <class Item>
class TCollectionOf : public TCollection
{
public:
    TCollectionOf() : TCollection(Item::staticClassInfo()) {}

    Item* Items(int index) const { return static_cast<Item*>(TCollection::Items(index)); }
    Item* Add() { return static_cast<Item*>(TCollection::Add()); }
    Item* Insert(int index) { return static_cast<Item*>(TCollection::Insert(index)); }
    Item* operator[](int index) const { return Items(index); }
};

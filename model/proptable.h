/*
 * Builds one class's property table in m_info, one property per call, then hands it out through
 * build(). Each property call appends an entry with add() and fills it with lambdas that take any
 * TPersistent and cast it to C through self(). This is how the reader, writer and Assign get and
 * set C's members without knowing C. The modifiers withDefault, storedWhen and neverWritten change
 * the entry added last, so each must follow the property it qualifies. build() moves the table
 * out, so a builder yields one table.
 */
#pragma once

#include "model/persistent.h"

#include <concepts>
#include <memory>
#include <type_traits>

// Builds a class's property table from member pointers or getter/setter
// pairs. Used only inside a class's staticClassInfo(), where the private
// members are reachable:
//
//   static const TClassInfo info = TClassInfoBuilder<TCommProps>("TCommProps", TPersistent::staticClassInfo())
//       .enumeration("BaudRate", &TCommProps::m_baudRate, kBaudRateNames)
//       .boolean("Redirect", &TCommProps::m_redirect)
//       .string("RedirectIP", &TCommProps::m_redirectIP).storedWhen(&TCommProps::m_redirect)
//       .build();

template <class T>
constexpr TIntType intTypeOf()
{
    // Bool is refused because booleans go through boolean() or bool32(). Anything wider than 4
    // bytes fails to compile, since TIntType has no 64-bit kind.
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4);
    // The width picks the pair and the signedness the member: unsigned char gives U8, short gives
    // S16, quint32 gives U32.
    if constexpr (sizeof(T) == 1)
        return std::is_signed_v<T> ? TIntType::S8 : TIntType::U8;
    else if constexpr (sizeof(T) == 2)
        return std::is_signed_v<T> ? TIntType::S16 : TIntType::U16;
    else
        return std::is_signed_v<T> ? TIntType::S32 : TIntType::U32;
}

namespace proptable_detail {
// Maps a member's type to the persistent object it holds: a direct member is that object itself.
template <class T>
struct OwnedTarget {
    using type = T;
    static T& get(T& member) { return member; }
};
// A unique_ptr member is dereferenced, so it must hold an object whenever getObject runs.
template <class T>
struct OwnedTarget<std::unique_ptr<T>> {
    using type = T;
    static T& get(std::unique_ptr<T>& member) { return *member; }
};
} // namespace proptable_detail

template <class C>
class TClassInfoBuilder
{
public:
    // Only the parent's address is kept, so the parent's table must outlive the one built here.
    TClassInfoBuilder(const QString& name, const TClassInfo& parent)
    {
        m_info.name = name;
        m_info.parent = &parent;
    }

    // Integers of 1, 2 or 4 bytes; the width and signedness come from the field.
    template <class T>
    TClassInfoBuilder& integer(const char* name, T C::*member)
    {
        TPropInfo& p = add(name, TPropKind::Integer);
        p.intType = intTypeOf<T>();
        // The getter widens to qint64 and the setter narrows with T(v) without a range check. The
        // value must therefore fit before it is set, e.g. through toIntegerProperty: 300 set into
        // a quint8 would wrap to 44.
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = T(v); };
        return *this;
    }
    template <class T>
    TClassInfoBuilder& integer(const char* name, T (C::*get)() const, void (C::*set)(T))
    {
        TPropInfo& p = add(name, TPropKind::Integer);
        p.intType = intTypeOf<T>();
        p.getOrd = [get](const TPersistent& o) { return qint64((self(o).*get)()); };
        p.setOrd = [set](TPersistent& o, qint64 v) { (self(o).*set)(T(v)); };
        return *this;
    }

    TClassInfoBuilder& boolean(const char* name, bool C::*member)
    {
        TPropInfo& p = add(name, TPropKind::Boolean);
        // Stored as 0 or 1. On setting, any nonzero ordinal becomes true, so 2 reads back as 1.
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member ? 1 : 0); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = v != 0; };
        return *this;
    }
    TClassInfoBuilder& boolean(const char* name, bool (C::*get)() const, void (C::*set)(bool))
    {
        TPropInfo& p = add(name, TPropKind::Boolean);
        p.getOrd = [get](const TPersistent& o) { return qint64((self(o).*get)() ? 1 : 0); };
        p.setOrd = [set](TPersistent& o, qint64 v) { (self(o).*set)(v != 0); };
        return *this;
    }

    // A 32-bit boolean keeps its raw value; True read from a document sets all bits.
    TClassInfoBuilder& bool32(const char* name, qint32 C::*member)
    {
        // No normalising in either direction: setting -1 stores -1 and getOrd returns -1, not 1. A
        // value beyond 32 bits is truncated by qint32(v).
        TPropInfo& p = add(name, TPropKind::Bool32);
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = qint32(v); };
        return *this;
    }

    template <class E>
    TClassInfoBuilder& enumeration(const char* name, E C::*member, const TEnumInfo& ids)
    {
        // The ordinal is cast with E(v) and not checked against ids.count(), so an unknown ordinal
        // must be refused before setOrd is called.
        TPropInfo& p = add(name, TPropKind::Enum);
        p.enumInfo = &ids;
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = E(v); };
        return *this;
    }
    template <class E>
    TClassInfoBuilder& enumeration(const char* name, E (C::*get)() const, void (C::*set)(E), const TEnumInfo& ids)
    {
        TPropInfo& p = add(name, TPropKind::Enum);
        p.enumInfo = &ids;
        p.getOrd = [get](const TPersistent& o) { return qint64((self(o).*get)()); };
        p.setOrd = [set](TPersistent& o, qint64 v) { (self(o).*set)(E(v)); };
        return *this;
    }

    // A set held as a bit mask: element i is bit i.
    template <class T>
    TClassInfoBuilder& set(const char* name, T C::*member, const TEnumInfo& elements)
    {
        // The mask travels as a plain ordinal: elements 0 and 2 held give 1 + 4 = 5, and setOrd
        // stores 5 back as T.
        TPropInfo& p = add(name, TPropKind::Set);
        p.enumInfo = &elements;
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = T(v); };
        return *this;
    }
    template <class T>
    TClassInfoBuilder& set(const char* name, T (C::*get)() const, void (C::*set)(T), const TEnumInfo& elements)
    {
        TPropInfo& p = add(name, TPropKind::Set);
        p.enumInfo = &elements;
        p.getOrd = [get](const TPersistent& o) { return qint64((self(o).*get)()); };
        p.setOrd = [set](TPersistent& o, qint64 v) { (self(o).*set)(T(v)); };
        return *this;
    }

    TClassInfoBuilder& string(const char* name, QString C::*member)
    {
        TPropInfo& p = add(name, TPropKind::String);
        // The getter returns the member by value and the setter assigns the whole string.
        p.getStr = [member](const TPersistent& o) { return self(o).*member; };
        p.setStr = [member](TPersistent& o, const QString& v) { self(o).*member = v; };
        return *this;
    }
    TClassInfoBuilder& string(const char* name, QString (C::*get)() const, void (C::*set)(const QString&))
    {
        TPropInfo& p = add(name, TPropKind::String);
        p.getStr = [get](const TPersistent& o) { return (self(o).*get)(); };
        p.setStr = [set](TPersistent& o, const QString& v) { (self(o).*set)(v); };
        return *this;
    }

    TClassInfoBuilder& real(const char* name, double C::*member)
    {
        TPropInfo& p = add(name, TPropKind::Double);
        p.getFloat = [member](const TPersistent& o) { return self(o).*member; };
        p.setFloat = [member](TPersistent& o, double v) { self(o).*member = v; };
        return *this;
    }
    TClassInfoBuilder& real(const char* name, double (C::*get)() const, void (C::*set)(double))
    {
        TPropInfo& p = add(name, TPropKind::Double);
        p.getFloat = [get](const TPersistent& o) { return (self(o).*get)(); };
        p.setFloat = [set](TPersistent& o, double v) { (self(o).*set)(v); };
        return *this;
    }

    // An owned object or collection: a direct member or a std::unique_ptr member.
    template <class M>
    TClassInfoBuilder& object(const char* name, M C::*member)
    {
        using Target = typename proptable_detail::OwnedTarget<M>::type;
        static_assert(std::is_base_of_v<TPersistent, Target>);
        TPropInfo& p = add(name, TPropKind::Object);
        // Only a getter is set. An owned object is never replaced, so it is read and assigned in
        // place through its own Assign. The non-const cast is written out because self's const
        // overload would not bind here.
        p.getObject = [member](TPersistent& o) -> TPersistent& {
            return proptable_detail::OwnedTarget<M>::get(static_cast<C&>(o).*member);
        };
        return *this;
    }

    // The defined property "Data" of an integer list.
    TClassInfoBuilder& intList(const char* name, std::vector<qint32> (C::*get)() const,
                               void (C::*set)(const std::vector<qint32>&))
    {
        // Marked defined so that it is written after the published properties.
        TPropInfo& p = add(name, TPropKind::IntList);
        p.defined = true;
        p.getList = [get](const TPersistent& o) { return (self(o).*get)(); };
        p.setList = [set](TPersistent& o, const std::vector<qint32>& v) { (self(o).*set)(v); };
        return *this;
    }

    // A raw integer member held beside the published properties (see TClassInfo::heldValues).
    template <class T>
    TClassInfoBuilder& held(const char* name, T C::*member)
    {
        // Held values go into heldValues, not ownProperties, so properties() and the name lookups
        // never see them. last() still returns the previous published property, so a modifier
        // called after held() changes that property, not this value.
        m_info.heldValues.emplace_back();
        TPropInfo& p = m_info.heldValues.back();
        p.name = QString::fromLatin1(name);
        p.intType = intTypeOf<T>();
        p.getOrd = [member](const TPersistent& o) { return qint64(self(o).*member); };
        p.setOrd = [member](TPersistent& o, qint64 v) { self(o).*member = T(v); };
        return *this;
    }

    // Modifiers of the property added last.
    TClassInfoBuilder& withDefault(qint64 value)
    {
        // last() calls back(), so a modifier must come after at least one property call on this
        // builder.
        last().defaultValue = value;
        return *this;
    }
    TClassInfoBuilder& storedWhen(bool (C::*test)() const)
    {
        last().stored = [test](const TPersistent& o) { return (self(o).*test)(); };
        return *this;
    }
    TClassInfoBuilder& storedWhen(bool C::*flag)
    {
        last().stored = [flag](const TPersistent& o) { return self(o).*flag; };
        return *this;
    }
    TClassInfoBuilder& storedWhen(std::function<bool(const C&)> test)
    {
        last().stored = [test](const TPersistent& o) { return test(self(o)); };
        return *this;
    }
    // Applied when a document has it, but never written.
    TClassInfoBuilder& neverWritten()
    {
        // Both this and storedWhen assign `stored`, so whichever is called last for a property
        // decides.
        last().stored = [](const TPersistent&) { return false; };
        return *this;
    }

    // Collection items: how the document reader and Assign create one.
    TClassInfoBuilder& itemFactory()
    {
        // C must be constructible from a TCollection*; this only compiles for classes whose
        // builder calls itemFactory().
        m_info.createItem = [](TCollection* collection) -> std::unique_ptr<TCollectionItem> {
            return std::make_unique<C>(collection);
        };
        return *this;
    }

    TClassInfo build()
    {
        // An item starts from its plain constructor (see itemFactory), any other object from its default
        // one.
        using Initial = std::unique_ptr<TPersistent>;
        // An item is built with a null collection, matching its plain constructor. Any other class
        // uses its default constructor. A class with neither leaves createInitial empty, which
        // marks it as not buildable alone.
        if constexpr (std::is_base_of_v<TCollectionItem, C> && std::is_constructible_v<C, TCollection*>)
            m_info.createInitial = []() -> Initial { return std::make_unique<C>(nullptr); };
        else if constexpr (std::is_default_constructible_v<C>)
            m_info.createInitial = []() -> Initial { return std::make_unique<C>(); };
        // m_info is moved out, leaving the builder with an emptied table; build() is meant to be
        // the final call.
        return std::move(m_info);
    }

private:
    // Unchecked cast: every lambda in the table assumes it receives an object of class C or a
    // subclass, as the table's users pass objects whose classInfo() is this table or inherits from
    // it.
    static const C& self(const TPersistent& o) { return static_cast<const C&>(o); }
    static C& self(TPersistent& o) { return static_cast<C&>(o); }

    // The returned reference points into ownProperties and is invalidated by the next
    // emplace_back. Each property method therefore finishes with it before returning.
    TPropInfo& add(const char* name, TPropKind kind)
    {
        m_info.ownProperties.emplace_back();
        TPropInfo& p = m_info.ownProperties.back();
        p.name = QString::fromLatin1(name);
        p.kind = kind;
        return p;
    }
    // The entry the most recent property call added; the modifiers all write through this.
    TPropInfo& last() { return m_info.ownProperties.back(); }

    // Filled step by step and moved out by build().
    TClassInfo m_info;
};

#pragma once

#include "model/persistent.h"

// What one resolution of symbolic signal names is working on: one node per
// data supplier, one item per signal name asked of it. Built afresh for each
// resolution and never stored, so none of these classes has published
// properties.

class TResolveItem : public TCollectionItem
{
public:
    explicit TResolveItem(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // The signal name as written in the source text.
    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    // Number of addresses of the signal, from the supplier's answer.
    quint16 Count() const { return m_count; }
    void SetCount(quint16 v) { m_count = v; }
    // First address of the signal at the supplier.
    quint16 Address() const { return m_address; }
    void SetAddress(quint16 v) { m_address = v; }
    // An answer has been stored.
    bool Resolved() const { return m_resolved; }
    void SetResolved(bool v) { m_resolved = v; }
    bool IsBit() const { return m_isBit; }
    void SetIsBit(bool v) { m_isBit = v; }
    quint8 Bit() const { return m_bit; }
    void SetBit(quint8 v) { m_bit = v; }
    quint8 Kind() const { return m_kind; }
    void SetKind(quint8 v) { m_kind = v; }

private:
    QString m_name;
    quint16 m_count = 0;
    quint16 m_address = 0;
    bool m_resolved = false;
    bool m_isBit = false;
    quint8 m_bit = 0;
    quint8 m_kind = 0;
};

class TResolveItems : public TCollectionOf<TResolveItem>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TResolveItem* Add(const QString& name, quint8 kind);
    // Signal names are matched exactly, letter case included, and only among
    // items of the given kind.
    TResolveItem* Find(const QString& name, quint8 kind) const;
};

// One data supplier: a controller's Name, or its address text.
class TResolveNode : public TCollectionItem
{
public:
    explicit TResolveNode(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    TResolveItems& Items() { return m_items; }
    const TResolveItems& Items() const { return m_items; }

private:
    QString m_name;
    TResolveItems m_items;
};

class TResolveNodes : public TCollectionOf<TResolveNode>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TResolveNode* Add(const QString& name);
    // Supplier names are matched ignoring letter case.
    TResolveNode* Find(const QString& name) const;
    // Marks every item of every node unanswered, before each attempt.
    void ClearResolved();
    // Items over all nodes still waiting for an answer.
    int UnresolvedCount() const;
};

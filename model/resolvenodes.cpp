/*
 * Registers class info for the nodes and items of one name resolution, and implements lookup and
 * bookkeeping over them. A node is found by supplier name ignoring case, and an item inside its
 * node by exact name and kind. ClearResolved and UnresolvedCount both walk every item of every
 * node, so a caller clears the flags, stores answers, then counts what is left.
 */
#include "model/resolvenodes.h"

#include "model/proptable.h"
#include "model/sysutils.h"

const TClassInfo& TResolveItem::staticClassInfo()
{
    // Built once, on the first call, as a function-local static; with no properties of its own,
    // the class info only names the class and lets the collection make its items.
    static const TClassInfo info =
        TClassInfoBuilder<TResolveItem>(QStringLiteral("TResolveItem"), TCollectionItem::staticClassInfo())
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TResolveItems::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TResolveItems>(QStringLiteral("TResolveItems"), TCollection::staticClassInfo())
            .build();
    return info;
}

TResolveItem* TResolveItems::Add(const QString& name, quint8 kind)
{
    // The collection's Add creates the item and appends it to this collection; name and kind are
    // set only afterwards.
    TResolveItem* item = TCollectionOf::Add();
    item->SetName(name);
    item->SetKind(kind);
    return item;
}

TResolveItem* TResolveItems::Find(const QString& name, quint8 kind) const
{
    for (int i = 0; i < TCollection::Count(); ++i) {
        TResolveItem* item = Items(i);
        // The first match in collection order wins, so a second item with the same name and kind
        // is never returned.
        if (item->Kind() == kind && item->Name() == name)
            return item;
    }
    return nullptr;
}

const TClassInfo& TResolveNode::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TResolveNode>(QStringLiteral("TResolveNode"), TCollectionItem::staticClassInfo())
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TResolveNodes::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TResolveNodes>(QStringLiteral("TResolveNodes"), TCollection::staticClassInfo())
            .build();
    return info;
}

TResolveNode* TResolveNodes::Add(const QString& name)
{
    TResolveNode* node = TCollectionOf::Add();
    node->SetName(name);
    return node;
}

TResolveNode* TResolveNodes::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        TResolveNode* node = Items(i);
        // Unlike item names, supplier names compare through SameText, so "PLC1" and "plc1" find
        // the same node.
        if (SameText(node->Name(), name))
            return node;
    }
    return nullptr;
}

void TResolveNodes::ClearResolved()
{
    for (int i = 0; i < Count(); ++i) {
        const TResolveItems& items = Items(i)->Items();
        for (int j = 0; j < items.Count(); ++j)
            items.Items(j)->SetResolved(false);
    }
}

int TResolveNodes::UnresolvedCount() const
{
    // An int, not 16 bits: a count that wrapped at 65536 would report a large
    // store as fully resolved.
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        const TResolveItems& items = Items(i)->Items();
        for (int j = 0; j < items.Count(); ++j)
            if (!items.Items(j)->Resolved())
                ++count;
    }
    return count;
}

/*
 * Declares the property tables of TIntItem, which adds the single integer property "Value" to
 * TCollectionItem's table, and of TIntCollection, which adds nothing to TCollection's table.
 */
#include "model/intcollection.h"

#include "model/proptable.h"

const TClassInfo& TIntItem::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIntItem>(QStringLiteral("TIntItem"), TCollectionItem::staticClassInfo())
            .integer("Value", &TIntItem::m_value)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TIntCollection::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIntCollection>(QStringLiteral("TIntCollection"), TCollection::staticClassInfo()).build();
    return info;
}

#include "model/conversions.h"

#include "model/proptable.h"

const TClassInfo& TChannelConvEntry::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TChannelConvEntry>(QStringLiteral("TChannelConvEntry"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TChannelConvTable::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TChannelConvTable>(QStringLiteral("TChannelConvTable"), TCollection::staticClassInfo()).build();
    return info;
}

const TClassInfo& TConversionEntry::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TConversionEntry>(QStringLiteral("TConversionEntry"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TConversionList::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TConversionList>(QStringLiteral("TConversionList"), TCollection::staticClassInfo()).build();
    return info;
}

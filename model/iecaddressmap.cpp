#include "model/iecaddressmap.h"

#include "model/proptable.h"

const TClassInfo& TIECAddressEntry::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIECAddressEntry>(QStringLiteral("TIECAddressEntry"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TIECAddressMap::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIECAddressMap>(QStringLiteral("TIECAddressMap"), TCollection::staticClassInfo()).build();
    return info;
}

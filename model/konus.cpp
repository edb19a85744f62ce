#include "model/konus.h"

#include "model/proptable.h"

const TClassInfo& TKonus::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKonus>(QStringLiteral("TKonus"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TKonusDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKonusDevices>(QStringLiteral("TKonusDevices"), TCollection::staticClassInfo()).build();
    return info;
}

const TClassInfo& TKonusPuPu::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKonusPuPu>(QStringLiteral("TKonusPuPu"), TPersistent::staticClassInfo()).build();
    return info;
}

#include "model/tm512.h"

#include "model/proptable.h"

const TClassInfo& TTM512Device::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM512Device>(QStringLiteral("TTM512Device"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TTM512Devices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM512Devices>(QStringLiteral("TTM512Devices"), TCollection::staticClassInfo()).build();
    return info;
}

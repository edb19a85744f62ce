#include "model/tm800a.h"

#include "model/proptable.h"

const TClassInfo& TTM800ADevice::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM800ADevice>(QStringLiteral("TTM800ADevice"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TTM800ADevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM800ADevices>(QStringLiteral("TTM800ADevices"), TCollection::staticClassInfo()).build();
    return info;
}

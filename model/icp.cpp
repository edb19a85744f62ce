#include "model/icp.h"

#include "model/proptable.h"

const TClassInfo& TIcpDevice::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIcpDevice>(QStringLiteral("TIcpDevice"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TIcpDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIcpDevices>(QStringLiteral("TIcpDevices"), TCollection::staticClassInfo()).build();
    return info;
}

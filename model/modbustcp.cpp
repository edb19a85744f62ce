#include "model/modbustcp.h"

#include "model/proptable.h"

const TClassInfo& TModbusTCPDevice::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbusTCPDevice>(QStringLiteral("TModbusTCPDevice"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TModbusTCPDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbusTCPDevices>(QStringLiteral("TModbusTCPDevices"), TCollection::staticClassInfo()).build();
    return info;
}

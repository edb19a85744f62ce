#include "model/modbus.h"

#include "model/proptable.h"

const TClassInfo& TModbus::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbus>(QStringLiteral("TModbus"), TPersistent::staticClassInfo()).build();
    return info;
}

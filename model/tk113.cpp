#include "model/tk113.h"

#include "model/proptable.h"

const TClassInfo& TTK113::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTK113>(QStringLiteral("TTK113"), TPersistent::staticClassInfo()).build();
    return info;
}

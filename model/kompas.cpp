#include "model/kompas.h"

#include "model/proptable.h"

const TClassInfo& TKompasProps::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasProps>(QStringLiteral("TKompasProps"), TPersistent::staticClassInfo()).build();
    return info;
}

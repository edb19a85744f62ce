#include "model/aist.h"

#include "model/proptable.h"

const TClassInfo& TAist::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TAist>(QStringLiteral("TAist"), TPersistent::staticClassInfo()).build();
    return info;
}

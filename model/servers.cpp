#include "model/servers.h"

#include "model/proptable.h"

const TClassInfo& TServer::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TServer>(QStringLiteral("TServer"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TServers::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TServers>(QStringLiteral("TServers"), TCollection::staticClassInfo()).build();
    return info;
}

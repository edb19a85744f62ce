#include "model/granit.h"

#include "model/proptable.h"

const TClassInfo& TGranitClient::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TGranitClient>(QStringLiteral("TGranitClient"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TGranitClients::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TGranitClients>(QStringLiteral("TGranitClients"), TCollection::staticClassInfo()).build();
    return info;
}

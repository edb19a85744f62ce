#include "model/iecclients.h"

#include "model/proptable.h"

const TClassInfo& TIecClient::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIecClient>(QStringLiteral("TIecClient"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TIecClients::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIecClients>(QStringLiteral("TIecClients"), TCollection::staticClassInfo()).build();
    return info;
}

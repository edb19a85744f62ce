#include "model/subscribers.h"

#include "model/proptable.h"

const TClassInfo& TSubscriber::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscriber>(QStringLiteral("TSubscriber"), TCollectionItem::staticClassInfo()).itemFactory().build();
    return info;
}

const TClassInfo& TSubscribers::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscribers>(QStringLiteral("TSubscribers"), TCollection::staticClassInfo()).build();
    return info;
}

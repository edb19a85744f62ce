#include "model/subscribers.h"

#include "model/proptable.h"

#include <algorithm>
#include <limits>

const TClassInfo& TSubscription::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscription>(QStringLiteral("TSubscription"), TCollectionItem::staticClassInfo())
            .integer("StartingAddress", &TSubscription::m_startingAddress)
            .integer("Count", &TSubscription::m_count)
            .withDefault(1)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TSubscriptions::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscriptions>(QStringLiteral("TSubscriptions"), TCollection::staticClassInfo())
            .build();
    return info;
}

TSubscription* TSubscriptions::Add()
{
    // Ranges may be stored in any order, so one walk can push the candidate into a range it has
    // already passed; walk again until a pass leaves it where it is. The candidate only grows and
    // leaves each range at most once, so this ends after at most Count() + 1 passes.
    qint64 candidate = 1;
    for (bool moved = true; moved;) {
        moved = false;
        // Example: ranges stored as [2,3) then [1,2). The first pass moves 1 to 2, the second pass
        // moves 2 to 3, and the third pass moves nothing, so the new range starts at 3.
        for (int i = 0; i < TCollection::Count(); ++i) {
            const TSubscription* s = Items(i);
            // The sum is taken in 64 bits so that a range ending at the top of qint32 does not
            // overflow.
            const qint64 end = qint64(s->StartingAddress()) + s->Count();
            if (candidate >= s->StartingAddress() && candidate < end) {
                candidate = end;
                moved = true;
            }
        }
    }
    TSubscription* item = TCollectionOf::Add();
    // When every address up to the qint32 maximum is covered, the candidate lies beyond that
    // maximum and is clamped to it.
    item->SetStartingAddress(qint32(std::min<qint64>(candidate, std::numeric_limits<qint32>::max())));
    item->SetCount(1);
    return item;
}

const TClassInfo& TSubscriber::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscriber>(QStringLiteral("TSubscriber"), TCollectionItem::staticClassInfo())
            .string("Name", &TSubscriber::m_name)
            .string("IP", &TSubscriber::m_ip)
            .integer("Port", &TSubscriber::m_port)
            .integer("MaxCount", &TSubscriber::m_maxCount)
            .integer("MaxMerge", &TSubscriber::m_maxMerge)
            .object("Subscriptions", &TSubscriber::m_subscriptions)
            .boolean("Disabled", &TSubscriber::m_disabled)
            .withDefault(0)
            .boolean("SubscribeAll", &TSubscriber::m_subscribeAll)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TSubscribers::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TSubscribers>(QStringLiteral("TSubscribers"), TCollection::staticClassInfo())
            .build();
    return info;
}

TSubscriber* TSubscribers::Add()
{
    TSubscriber* item = TCollectionOf::Add();
    item->SetIP(QStringLiteral("0.0.0.0"));
    return item;
}

int TSubscribers::EnabledCount() const
{
    // The cast assumes that every item in this collection is a TSubscriber.
    return int(std::count_if(
        begin(), end(), [](const auto& item) { return !static_cast<const TSubscriber&>(*item).Disabled(); }));
}

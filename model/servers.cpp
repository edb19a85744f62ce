/*
 * Declares the property tables through which servers and their subscriptions are loaded, saved and
 * copied, and translates supplier addresses into local ones. A subscription's range fields and its
 * address map are each stored only while Kind selects them. Lookup tries the subscriptions in
 * collection order and stops at the first range or map that takes the address. TServers carries
 * TargetCount beside its items and copies it in Assign before the items are copied.
 */
#include "model/servers.h"

#include "model/proptable.h"
#include "model/sysutils.h"

namespace {
// Names in the order of the TCSKind values, so index 0 is CSKindRange and index 1 is CSKindMap.
const TEnumInfo kCSKindNames{{"CSKindRange", "CSKindMap"}};
} // namespace

const TClassInfo& TClientSubscr::staticClassInfo()
{
    // Each storedWhen applies to the property declared just before it; Kind has no condition, so
    // it is written whichever form is chosen.
    static const TClassInfo info =
        TClassInfoBuilder<TClientSubscr>(QStringLiteral("TClientSubscr"), TCollectionItem::staticClassInfo())
            .integer("StartingAddress", &TClientSubscr::m_startingAddress)
            .storedWhen(&TClientSubscr::isRange)
            .integer("Count", &TClientSubscr::m_count)
            .storedWhen(&TClientSubscr::isRange)
            .integer("TargetAddress", &TClientSubscr::m_targetAddress)
            .storedWhen(&TClientSubscr::isRange)
            .enumeration("Kind", &TClientSubscr::m_kind, kCSKindNames)
            .object("AddressMap", &TClientSubscr::m_addressMap)
            .storedWhen(&TClientSubscr::isMap)
            .integer("TargetLoc", &TClientSubscr::m_targetLoc)
            .integer("TargetElementSize", &TClientSubscr::m_targetElementSize)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TClientSubscrs::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TClientSubscrs>(QStringLiteral("TClientSubscrs"), TCollection::staticClassInfo())
            .build();
    return info;
}

bool TClientSubscrs::Lookup(quint16 address, quint8 bit, quint16& localAddress, quint8& localBit) const
{
    for (const auto& item : *this) {
        const auto& s = static_cast<const TClientSubscr&>(*item);
        switch (s.Kind()) {
        case CSKindRange:
            // The end is computed in full width: a range reaching past 65535 must not wrap to 0.
            if (address >= s.StartingAddress() && int(address) < int(s.StartingAddress()) + int(s.Count())) {
                // The offset inside the range is added to TargetAddress: with StartingAddress 100,
                // Count 10 and TargetAddress 500, address 105 gives 505 and the bit unchanged,
                // while 110 lies past the range.
                localAddress = quint16(address - s.StartingAddress() + s.TargetAddress());
                localBit = bit;
                return true;
            }
            break;
        case CSKindMap:
            // A map that does not take the address lets the loop go on to the next subscription.
            if (s.AddressMap().Lookup(address, bit, localAddress, localBit))
                return true;
            break;
        }
    }
    return false;
}

const TClassInfo& TServer::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TServer>(QStringLiteral("TServer"), TCollectionItem::staticClassInfo())
            .string("IP", &TServer::m_ip)
            .integer("Port", &TServer::m_port)
            .object("Subscrs", &TServer::m_subscrs)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TServers::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TServers>(QStringLiteral("TServers"), TCollection::staticClassInfo())
            .held("TargetCount", &TServers::m_targetCount)
            .build();
    return info;
}

TServer* TServers::FindByIP(const QString& ip) const
{
    for (const auto& item : *this) {
        auto* server = static_cast<TServer*>(item.get());
        if (SameText(server->IP(), ip))
            return server;
    }
    return nullptr;
}

void TServers::Assign(const TPersistent& source)
{
    // Only a TServers source carries TargetCount; any other source still goes to the base Assign,
    // which copies the items.
    if (const auto* other = dynamic_cast<const TServers*>(&source))
        m_targetCount = other->m_targetCount;
    TCollection::Assign(source);
}

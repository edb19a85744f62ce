/*
 * Registers the persistent properties of a controller and of the controller list, resets a
 * controller's debug settings, turns its model into the code it reports, and finds controllers in
 * a list. Both class infos are built once on first use and shared by every instance. The lookups
 * scan the list in order and compare text ignoring case.
 */
#include "model/tervix.h"

#include "model/proptable.h"
#include "model/sysutils.h"

namespace {
// One name per TTervixModel enumerator, listed in the enumeration's order.
const TEnumInfo kModelNames{{"TervixModel1", "TervixModel3", "TervixModel5", "TervixModel9", "TervixModelUnknown"}};
} // namespace

TTervix::TTervix(TCollection* collection) : TCollectionItem(collection)
{
    ClearDebug();
}

const TClassInfo& TTervix::staticClassInfo()
{
    // Built on the first call and shared by every controller; it extends TCollectionItem's info.
    // m_online is not registered, so it is never saved with the document.
    static const TClassInfo info =
        TClassInfoBuilder<TTervix>(QStringLiteral("TTervix"), TCollectionItem::staticClassInfo())
            .string("Name", &TTervix::m_name)
            .string("SourceIP", &TTervix::m_sourceIP)
            .object("Subscribers", &TTervix::m_subscribers)
            .object("IecAddressMap", &TTervix::m_iecAddressMap)
            .object("CommPort", &TTervix::m_commPort)
            .object("Modem", &TTervix::m_modem)
            .object("Kompas", &TTervix::m_kompas)
            .boolean("Debug", &TTervix::m_debug)
            .withDefault(0)
            .string("DebugIP", &TTervix::m_debugIP)
            .integer("DebugPort", &TTervix::m_debugPort)
            .object("Servers", &TTervix::m_servers)
            .string("ServersList", &TTervix::m_serversList)
            .object("Modbus", &TTervix::m_modbus)
            .enumeration("Model", &TTervix::m_model, kModelNames)
            .object("Aist", &TTervix::m_aist)
            .object("IecClients", &TTervix::m_iecClients)
            .object("GranitClients", &TTervix::m_granitClients)
            .object("TK113", &TTervix::m_tk113)
            .object("KonusDevices", &TTervix::m_konusDevices)
            .object("KonusPuPu", &TTervix::m_konusPuPu)
            .object("Tm800aDevices", &TTervix::m_tm800aDevices)
            .object("Tm512Devices", &TTervix::m_tm512Devices)
            .object("IcpDevices", &TTervix::m_icpDevices)
            .object("ModbusTCPDevices", &TTervix::m_modbusTCPDevices)
            .boolean("DynSyslogConfigured", &TTervix::m_dynSyslogConfigured)
            .string("DynDebugIP", &TTervix::m_dynDebugIP)
            .integer("DynDebugPort", &TTervix::m_dynDebugPort)
            .object("ServerChannelConv", &TTervix::m_serverChannelConv)
            .object("ServerConversions", &TTervix::m_serverConversions)
            .boolean("UseOldVersionParam", &TTervix::m_useOldVersionParam)
            .boolean("IgnoreAnswerIP", &TTervix::m_ignoreAnswerIP)
            .itemFactory()
            .build();
    return info;
}

void TTervix::ClearDebug()
{
    m_debug = false;
    m_debugIP.clear();
    m_debugPort = 0;
}

QString TTervix::GetModelCode() const
{
    // TervixModelUnknown, and any value outside the listed cases, gives an empty string.
    switch (m_model) {
    case TervixModel1:
        return QStringLiteral("X1");
    case TervixModel3:
        return QStringLiteral("X2");
    case TervixModel5:
        return QStringLiteral("X5");
    case TervixModel9:
        return QStringLiteral("X9");
    default:
        return QString();
    }
}

TTervixCollection* TTervix::Tervixs() const
{
    // A null collection stays null through the cast.
    return static_cast<TTervixCollection*>(Collection());
}

const TClassInfo& TTervixCollection::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTervixCollection>(QStringLiteral("TTervixCollection"), TCollection::staticClassInfo())
            .build();
    return info;
}

TTervix* TTervixCollection::FindByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        TTervix* t = Items(i);
        // An unnamed controller is matched by its source address, so FindByName with that address
        // finds it; a named one is never matched by its address here.
        const QString& key = t->Name().isEmpty() ? t->SourceIP() : t->Name();
        if (SameText(key, name))
            return t;
    }
    return nullptr;
}

TTervix* TTervixCollection::FindByIP(const QString& ip, int n) const
{
    for (int i = 0; i < Count(); ++i) {
        TTervix* t = Items(i);
        // Short-circuiting makes n count down only on matching addresses. With n = 1, the first
        // match takes n from 1 to 0 and is skipped, and the second returns. A negative n never
        // reaches zero, so the result is null.
        if (SameText(t->SourceIP(), ip) && n-- == 0)
            return t;
    }
    return nullptr;
}

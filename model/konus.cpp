/*
 * Builds the property tables of the Konus model classes and implements their defaults and the
 * boolean views over their options words. Each boolean setter goes through setFlag, so it changes
 * one bit of its class's Options word and leaves the rest; that word is also registered as Options
 * through held. TKonusGroups and TKonusPuPuGrp hold the same item type and differ only in the
 * class name their tables carry.
 */
#include "model/konus.h"

#include "model/proptable.h"

namespace {
void setFlag(quint32& word, quint32 mask, bool on)
{
    // Word 0x03 with mask 0x01 becomes 0x02 when off and stays 0x03 when on; if a mask has several
    // bits, they all change together.
    word = on ? word | mask : word & ~mask;
}
} // namespace

const TClassInfo& TKonusGroup::staticClassInfo()
{
    // GrpNum and IecAddr are the only properties an item adds to TCollectionItem's table.
    static const TClassInfo info =
        TClassInfoBuilder<TKonusGroup>(QStringLiteral("TKonusGroup"), TCollectionItem::staticClassInfo())
            .integer("GrpNum", &TKonusGroup::m_grpNum)
            .integer("IecAddr", &TKonusGroup::m_iecAddr)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TKonusGroups::staticClassInfo()
{
    // Adds no properties of its own; the table exists so that the collection is reported under its
    // own class name.
    static const TClassInfo info =
        TClassInfoBuilder<TKonusGroups>(QStringLiteral("TKonusGroups"), TCollection::staticClassInfo())
            .build();
    return info;
}

const TClassInfo& TKonusPuPuGrp::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKonusPuPuGrp>(QStringLiteral("TKonusPuPuGrp"), TCollection::staticClassInfo())
            .build();
    return info;
}

const TClassInfo& TKonus::staticClassInfo()
{
    // DisableModemProto is registered through its getter and setter, so it reads and writes the
    // OptDisableModemProto bit of the Options word.
    static const TClassInfo info =
        TClassInfoBuilder<TKonus>(QStringLiteral("TKonus"), TCollectionItem::staticClassInfo())
            .integer("KpAddr", &TKonus::m_kpAddr)
            .boolean("DisableModemProto", &TKonus::DisableModemProto, &TKonus::SetDisableModemProto)
            .object("TSGroups", &TKonus::m_tsGroups)
            .object("TITGroups", &TKonus::m_titGroups)
            .object("TUGroups", &TKonus::m_tuGroups)
            .integer("LinkTimeout", &TKonus::m_linkTimeout)
            .integer("ReceiveTimeout", &TKonus::m_receiveTimeout)
            .integer("DataTopicalTime", &TKonus::m_dataTopicalTime)
            .integer("LinkStateIecAddr", &TKonus::m_linkStateIecAddr)
            .integer("DgmCounterIecAddr", &TKonus::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &TKonus::m_errCounterIecAddr)
            .held("Options", &TKonus::m_options)
            .itemFactory()
            .build();
    return info;
}

void TKonus::SetDisableModemProto(bool v)
{
    setFlag(m_options, OptDisableModemProto, v);
}

const TClassInfo& TKonusDevices::staticClassInfo()
{
    // The shared settings are written before the devices.
    static const TClassInfo info =
        TClassInfoBuilder<TKonusDevices>(QStringLiteral("TKonusDevices"), TCollection::staticClassInfo())
            .integer("RTSPause", &TKonusDevices::m_rtsPause)
            .integer("RTSActiveValue", &TKonusDevices::m_rtsActiveValue)
            .boolean("UseRadio", &TKonusDevices::UseRadio, &TKonusDevices::SetUseRadio)
            .boolean("ListenOnIec104", &TKonusDevices::ListenOnIec104, &TKonusDevices::SetListenOnIec104)
            .boolean("TsRadioEnabled", &TKonusDevices::m_tsRadioEnabled)
            .integer("TsRadioAddr", &TKonusDevices::m_tsRadioAddr)
            .held("Options", &TKonusDevices::m_options)
            .build();
    return info;
}

void TKonusDevices::SetDefaults()
{
    // The constructor relies on this call for the first values, because these fields have no
    // initializers.
    m_options = 0;
    m_rtsPause = 100;
    m_rtsActiveValue = 1;
    m_tsRadioEnabled = false;
    m_tsRadioAddr = 9001;
}

void TKonusDevices::SetUseRadio(bool v)
{
    // UseRadio is bit 0x01 and ListenOnIec104 is bit 0x02 of the shared word, so each setter
    // leaves the other flag as it was.
    setFlag(m_options, OptUseRadio, v);
}

void TKonusDevices::SetListenOnIec104(bool v)
{
    setFlag(m_options, OptListenOnIec104, v);
}

const TClassInfo& TKonusPuPu::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKonusPuPu>(QStringLiteral("TKonusPuPu"), TPersistent::staticClassInfo())
            .boolean("ListenOnIec104", &TKonusPuPu::ListenOnIec104, &TKonusPuPu::SetListenOnIec104)
            .object("TSGroups", &TKonusPuPu::m_tsGroups)
            .object("TITGroups", &TKonusPuPu::m_titGroups)
            .integer("LinkTimeout", &TKonusPuPu::m_linkTimeout)
            .integer("ReceiveTimeout", &TKonusPuPu::m_receiveTimeout)
            .integer("LinkStateIecAddr", &TKonusPuPu::m_linkStateIecAddr)
            .integer("DgmCounterIecAddr", &TKonusPuPu::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &TKonusPuPu::m_errCounterIecAddr)
            .held("Options", &TKonusPuPu::m_options)
            .build();
    return info;
}

void TKonusPuPu::SetDefaults()
{
    m_options = 0;
    // Called from the constructor, so the lists are already empty at that point; on any later
    // call, every configured group is discarded.
    m_tsGroups.Clear();
    m_titGroups.Clear();
    m_linkTimeout = 300;
    m_receiveTimeout = 100;
    m_linkStateIecAddr = 0;
    m_dgmCounterIecAddr = 0;
    m_errCounterIecAddr = 0;
}

void TKonusPuPu::SetListenOnIec104(bool v)
{
    // Here ListenOnIec104 is bit 0x01, not the 0x02 that TKonusDevices uses.
    setFlag(m_options, OptListenOnIec104, v);
}

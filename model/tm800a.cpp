/*
 * Describes the TM800A S-cycle, its list, the TM800A device and its collection for the property
 * table. A cycle list can count its TS entries, and its TIT count is the rest. The device's three
 * Booleans are bits of m_options reached through setters. The reserve pair is kept exclusive by
 * its setters and by SetOptions, which strips both reserve bits and then applies them again in
 * order.
 */
#include "model/tm800a.h"

#include "model/proptable.h"

#include <algorithm>

namespace {
const char kDisplayName[] = "TM800A";

void setFlag(quint32& word, quint32 mask, bool on)
{
    word = on ? word | mask : word & ~mask;
}
} // namespace

const TClassInfo& TTM800ASCycle::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM800ASCycle>(QStringLiteral("TTM800ASCycle"), TCollectionItem::staticClassInfo())
            .boolean("TsType", &TTM800ASCycle::m_tsType)
            .integer("SCNumber", &TTM800ASCycle::m_scNumber)
            .integer("IecAddr", &TTM800ASCycle::m_iecAddr)
            .itemFactory()
            .build();
    return info;
}

// Called by the constructor, since the fields have no initializers: a new cycle is a TIT cycle,
// number 0, at address 1001.
void TTM800ASCycle::SetDefaults()
{
    m_tsType = false;
    m_scNumber = 0;
    m_iecAddr = 1001;
}

const TClassInfo& TTM800ASCycles::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM800ASCycles>(QStringLiteral("TTM800ASCycles"), TCollection::staticClassInfo())
            .build();
    return info;
}

int TTM800ASCycles::CountTS() const
{
    // Each item is cast to TTM800ASCycle and counted when TsType is true. For three cycles marked
    // true, false, true this gives 2, and CountTIT then gives 1. An empty list gives 0.
    return int(std::count_if(
        begin(), end(), [](const auto& item) { return static_cast<const TTM800ASCycle&>(*item).TsType(); }));
}

const TClassInfo& TTM800ADevice::staticClassInfo()
{
    using C = TTM800ADevice;
    static const TClassInfo info =
        TClassInfoBuilder<C>(QStringLiteral("TTM800ADevice"), TCollectionItem::staticClassInfo())
            .integer("PacketRecvTimeout", &C::m_packetRecvTimeout)
            .integer("LinkTimeout", &C::m_linkTimeout)
            .integer("PacketSendPeriod", &C::m_packetSendPeriod)
            .boolean("NoModemProto", &C::NoModemProto, &C::SetNoModemProto)
            .object("RecvSCycles", &C::m_recvSCycles)
            .object("SendSCycles", &C::m_sendSCycles)
            .integer("LinkStateIecAddr", &C::m_linkStateIecAddr)
            .integer("DgmCounterIecAddr", &C::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &C::m_errCounterIecAddr)
            .boolean("ReserveMaster", &C::ReserveMaster, &C::SetReserveMaster)
            .boolean("ReserveSlave", &C::ReserveSlave, &C::SetReserveSlave)
            .integer("ReserveEnablePause", &C::m_reserveEnablePause)
            .held("Options", &C::m_options)
            .itemFactory()
            .build();
    return info;
}

void TTM800ADevice::SetDefaults()
{
    // Assigning 0 clears all three flags at once, and an empty word cannot hold a reserve
    // conflict.
    m_options = 0;
    m_packetRecvTimeout = 5000;
    m_linkTimeout = 30;
    m_packetSendPeriod = 5000;
    m_recvSCycles.Clear();
    m_sendSCycles.Clear();
    m_linkStateIecAddr = 0;
    m_dgmCounterIecAddr = 0;
    m_errCounterIecAddr = 0;
    m_reserveEnablePause = 5000;
}

QString TTM800ADevice::DisplayName() const
{
    return QString::fromLatin1(kDisplayName);
}

void TTM800ADevice::SetNoModemProto(bool v)
{
    setFlag(m_options, OptNoModemProto, v);
}

void TTM800ADevice::SetOptions(quint32 v)
{
    // For v = 0x07 the word becomes 0x01, then 0x03 after master, then 0x05 after slave, which
    // clears master. Any bits outside the reserve pair are copied unchanged.
    m_options = v & ~quint32(OptReserveMaster | OptReserveSlave);
    SetReserveMaster(v & OptReserveMaster);
    SetReserveSlave(v & OptReserveSlave);
}

void TTM800ADevice::SetReserveMaster(bool v)
{
    setFlag(m_options, OptReserveMaster, v);
    if (v)
        setFlag(m_options, OptReserveSlave, false);
}

void TTM800ADevice::SetReserveSlave(bool v)
{
    setFlag(m_options, OptReserveSlave, v);
    if (v)
        setFlag(m_options, OptReserveMaster, false);
}

const TClassInfo& TTM800ADevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM800ADevices>(QStringLiteral("TTM800ADevices"), TCollection::staticClassInfo())
            .build();
    return info;
}

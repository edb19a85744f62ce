/*
 * Describes the TK113 block for the property table. Each class hands the builder its name, its
 * base's class info and one entry per stored key, and the result is built once into a
 * function-local static. Integer and string keys read and write the fields directly. The TTK113
 * Booleans have no fields of their own: they are bits of m_options, so they are registered through
 * getter and setter pairs. Those setters share one helper that sets or clears a mask, and the two
 * reserve setters, together with SetOptions, keep master and slave from both being set.
 */
#include "model/tk113.h"

#include "model/proptable.h"

namespace {
void setFlag(quint32& word, quint32 mask, bool on)
{
    // With word 0x05 and mask 0x04, on gives 0x05 and off gives 0x01; every other bit is left as
    // it was.
    word = on ? word | mask : word & ~mask;
}
} // namespace

const TClassInfo& TTK113Group::staticClassInfo()
{
    // The key strings are what a document stores, so renaming one changes which values are read
    // and written. The static is built on the first call and shared by every later one.
    static const TClassInfo info =
        TClassInfoBuilder<TTK113Group>(QStringLiteral("TTK113Group"), TCollectionItem::staticClassInfo())
            .integer("KPNum", &TTK113Group::m_kpNum)
            .integer("PortNum", &TTK113Group::m_portNum)
            .integer("IecAddr", &TTK113Group::m_iecAddr)
            .string("Desctription", &TTK113Group::m_desctription)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TTK113Groups::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTK113Groups>(QStringLiteral("TTK113Groups"), TCollection::staticClassInfo())
            .build();
    return info;
}

const TClassInfo& TTK113TuRecord::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TTK113TuRecord>(QStringLiteral("TTK113TuRecord"),
                                                                     TCollectionItem::staticClassInfo())
                                       .integer("IecAddr", &TTK113TuRecord::m_iecAddr)
                                       .integer("RecvNum", &TTK113TuRecord::m_recvNum)
                                       .integer("SendNum", &TTK113TuRecord::m_sendNum)
                                       .integer("PortNum", &TTK113TuRecord::m_portNum)
                                       .integer("ChannelNum", &TTK113TuRecord::m_channelNum)
                                       .integer("ExecTime", &TTK113TuRecord::m_execTime)
                                       .string("Desctription", &TTK113TuRecord::m_desctription)
                                       .integer("ChannelCount", &TTK113TuRecord::m_channelCount)
                                       .itemFactory()
                                       .build();
    return info;
}

const TClassInfo& TTK113TuTable::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTK113TuTable>(QStringLiteral("TTK113TuTable"), TCollection::staticClassInfo())
            .build();
    return info;
}

const TClassInfo& TTK113::staticClassInfo()
{
    // The Booleans go through their setters, so a copy or a loaded document
    // ends up with whichever of the reserve pair is true, never with both.
    static const TClassInfo info =
        TClassInfoBuilder<TTK113>(QStringLiteral("TTK113"), TPersistent::staticClassInfo())
            .integer("ReceiveTimeout", &TTK113::m_receiveTimeout)
            .integer("LinkStateIecAddr", &TTK113::m_linkStateIecAddr)
            .integer("LinkTimeout", &TTK113::m_linkTimeout)
            .integer("DgmCounterIecAddr", &TTK113::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &TTK113::m_errCounterIecAddr)
            .boolean("DisableModemProto", &TTK113::DisableModemProto, &TTK113::SetDisableModemProto)
            .boolean("UseDecontTu", &TTK113::UseDecontTu, &TTK113::SetUseDecontTu)
            .boolean("IgnoreDeviceTime", &TTK113::IgnoreDeviceTime, &TTK113::SetIgnoreDeviceTime)
            .object("TsGroups", &TTK113::m_tsGroups)
            .object("TITGroups", &TTK113::m_titGroups)
            .object("TIIGroups", &TTK113::m_tiiGroups)
            .object("TuTable", &TTK113::m_tuTable)
            .boolean("ReserveMaster", &TTK113::ReserveMaster, &TTK113::SetReserveMaster)
            .boolean("ReserveSlave", &TTK113::ReserveSlave, &TTK113::SetReserveSlave)
            .integer("ReserveEnablePause", &TTK113::m_reserveEnablePause)
            .held("Options", &TTK113::m_options)
            .build();
    return info;
}

// Called by the constructor, so every scalar field, none of which has an initializer, is set
// before first use. Writing 0 to m_options directly is enough here, since a word with no bits
// cannot hold both reserve roles.
void TTK113::SetDefaults()
{
    m_options = 0;
    // m_receiveTimeout is a quint16, so it holds at most 65535.
    m_receiveTimeout = 8000;
    m_linkStateIecAddr = 2001;
    m_linkTimeout = 60;
    m_dgmCounterIecAddr = 0;
    m_errCounterIecAddr = 0;
    m_tsGroups.Clear();
    m_titGroups.Clear();
    m_tiiGroups.Clear();
    m_tuTable.Clear();
    m_reserveEnablePause = 5000;
}

void TTK113::SetDisableModemProto(bool v)
{
    setFlag(m_options, OptDisableModemProto, v);
}

void TTK113::SetUseDecontTu(bool v)
{
    setFlag(m_options, OptUseDecontTu, v);
}

void TTK113::SetIgnoreDeviceTime(bool v)
{
    setFlag(m_options, OptIgnoreDeviceTime, v);
}

void TTK113::SetOptions(quint32 v)
{
    // The reserve bits are cut out first and put back through their setters, while every other bit
    // is copied as it is. For v = 0x1D the word becomes 0x05, then 0x0D after master, then 0x15
    // after slave, which clears master.
    m_options = v & ~quint32(OptReserveMaster | OptReserveSlave);
    SetReserveMaster(v & OptReserveMaster);
    SetReserveSlave(v & OptReserveSlave);
}

void TTK113::SetReserveMaster(bool v)
{
    setFlag(m_options, OptReserveMaster, v);
    if (v)
        setFlag(m_options, OptReserveSlave, false);
}

void TTK113::SetReserveSlave(bool v)
{
    setFlag(m_options, OptReserveSlave, v);
    if (v)
        setFlag(m_options, OptReserveMaster, false);
}

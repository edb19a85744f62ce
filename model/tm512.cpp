/*
 * Describes the TM512 device and its collection for the property table, and keeps the device's
 * options word in step with its Booleans. SlaveMode, StopOnIec104 and StopOnTsCondition are bits
 * of m_options. NoModemProtoTx and NoModemProtoRx are plain fields from which UpdateModemFlag
 * derives bit 0. Each setter that can change that bit calls UpdateModemFlag after storing its
 * value, and SetDefaults calls it last, after writing the fields directly.
 */
#include "model/tm512.h"

#include "model/proptable.h"

namespace {
const char kDisplayName[] = "TM512";

void setFlag(quint32& word, quint32 mask, bool on)
{
    word = on ? word | mask : word & ~mask;
}
} // namespace

const TClassInfo& TTM512Device::staticClassInfo()
{
    using C = TTM512Device;
    // Each of the three setters recomputes bit 0 from the state as it then is, so once all three
    // keys are applied the bit is the same whatever order they come in.
    static const TClassInfo info =
        TClassInfoBuilder<C>(QStringLiteral("TTM512Device"), TCollectionItem::staticClassInfo())
            .boolean("SlaveMode", &C::SlaveMode, &C::SetSlaveMode)
            .integer("PacketRecvTimeout", &C::m_packetRecvTimeout)
            .integer("LinkTimeout", &C::m_linkTimeout)
            .integer("PacketSendPeriod", &C::m_packetSendPeriod)
            .boolean("NoModemProtoTx", &C::NoModemProtoTx, &C::SetNoModemProtoTx)
            .boolean("NoModemProtoRx", &C::NoModemProtoRx, &C::SetNoModemProtoRx)
            .integer("LinkStateIecAddr", &C::m_linkStateIecAddr)
            .integer("DgmCounterIecAddr", &C::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &C::m_errCounterIecAddr)
            .boolean("TsGroupEnabled", &C::m_tsGroupEnabled)
            .integer("TsGroupCount", &C::m_tsGroupCount)
            .integer("TsGroupStartAddress", &C::m_tsGroupStartAddress)
            .boolean("TITGroupEnabled", &C::m_titGroupEnabled)
            .integer("TITGroupCount", &C::m_titGroupCount)
            .integer("TITGroupStartAddress", &C::m_titGroupStartAddress)
            .boolean("StopOnIec104", &C::StopOnIec104, &C::SetStopOnIec104)
            .integer("IecWait", &C::m_iecWait)
            .boolean("StopOnTsCondition", &C::StopOnTsCondition, &C::SetStopOnTsCondition)
            .integer("TsConditionAddress", &C::m_tsConditionAddress)
            .integer("TsConditionValue", &C::m_tsConditionValue)
            .held("Options", &C::m_options)
            .itemFactory()
            .build();
    return info;
}

void TTM512Device::SetDefaults()
{
    m_options = 0;
    m_packetRecvTimeout = 5000;
    m_linkTimeout = 30;
    m_packetSendPeriod = 5000;
    m_noModemProtoTx = false;
    m_noModemProtoRx = true;
    m_linkStateIecAddr = 3001;
    m_dgmCounterIecAddr = 0;
    m_errCounterIecAddr = 0;
    m_tsGroupEnabled = true;
    m_tsGroupCount = 60;
    m_tsGroupStartAddress = 1;
    m_titGroupEnabled = true;
    m_titGroupCount = 8;
    m_titGroupStartAddress = 1001;
    m_iecWait = 10000;
    m_tsConditionAddress = 401;
    m_tsConditionValue = 0;
    // Needed because the lines above bypass the setters: with options 0 (master mode) and
    // NoModemProtoRx true, the word ends as 0x01.
    UpdateModemFlag();
}

QString TTM512Device::DisplayName() const
{
    return QString::fromLatin1(kDisplayName);
}

// The device sends in slave mode and receives in master mode, so only one of
// the two switches counts at a time.
void TTM512Device::UpdateModemFlag()
{
    // In slave mode with Tx false and Rx true, off is false and bit 0 is cleared, even though Rx
    // is still set.
    const bool off = SlaveMode() ? m_noModemProtoTx : m_noModemProtoRx;
    setFlag(m_options, OptNoModemProto, off);
}

void TTM512Device::SetSlaveMode(bool v)
{
    setFlag(m_options, OptSlaveMode, v);
    // Switching mode changes which switch counts: from the defaults (0x01), setting slave mode
    // first gives 0x03, and the update then clears bit 0, leaving 0x02.
    UpdateModemFlag();
}

void TTM512Device::SetNoModemProtoTx(bool v)
{
    m_noModemProtoTx = v;
    UpdateModemFlag();
}

void TTM512Device::SetNoModemProtoRx(bool v)
{
    m_noModemProtoRx = v;
    UpdateModemFlag();
}

void TTM512Device::SetStopOnIec104(bool v)
{
    setFlag(m_options, OptStopOnIec104, v);
}

void TTM512Device::SetStopOnTsCondition(bool v)
{
    setFlag(m_options, OptStopOnTsCondition, v);
}

const TClassInfo& TTM512Devices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTM512Devices>(QStringLiteral("TTM512Devices"), TCollection::staticClassInfo())
            .build();
    return info;
}

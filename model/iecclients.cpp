/*
 * Defines the property tables for queue parameters, IEC peers and the peer collection, and the
 * peer behaviour built on them: the default queue list, a copy that skips per-device settings, the
 * display name, the packing of four field sizes into one byte, and the flag-bit setters. Most
 * TIecClient Booleans are registered through getter/setter pairs, so each reads or writes one bit
 * of m_flagsA, m_flagsB or m_flagsC through setFlag; the words also have rows of their own. Assign
 * copies through a filtered client table, then takes the three words whole.
 */
#include "model/iecclients.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <algorithm>

namespace {
// Names are in enum order with QUEUE_SERVICE at 0, so each value's position matches its name.
const TEnumInfo kQueueTypeNames{
    {"QUEUE_SERVICE", "QUEUE_TS", "QUEUE_TIT", "QUEUE_TII", "QUEUE_GPOLL", "QUEUE_CPOLL"}};

// DisplayName picks ПУ when Slave is true and КП otherwise.
const char kRoleControlling[] = "ПУ";
const char kRoleControlled[] = "КП";
// Format fills the placeholders in order: the LAN controlling name takes role, IP and port; the
// LAN controlled name takes role and port; the serial name takes role and Addr.
const char kLanControllingName[] = "IEC-104 %s: %s:%d";
const char kLanControlledName[] = "IEC-104 %s: порт %d";
const char kSerialName[] = "IEC-101 %s: %d";

// The reserve peer belongs to each device and the pages rebuild the queue
// parameters, so a copy leaves them alone.
const char* const kNotCopied[] = {"IPReserve", "PortReserve", "UseIPReserve", "QueueParams"};

// Sets or clears only the bits of mask and leaves the rest: word 0x0003 with mask 0x0002 and on
// false gives 0x0001.
void setFlag(quint16& word, quint16 mask, bool on)
{
    word = on ? word | mask : word & ~mask;
}

// Two bits per size: 1..4 is stored as 0..3; anything else is cut to its two
// low bits rather than spilling into the neighbouring field.
quint8 fieldBits(qint32 size, int shift)
{
    // Example: size 2 at shift 4 gives (1 & 3) << 4 = 0x10. Size 0 gives 3, which unpacks as 4,
    // and size 5 gives 0, which unpacks as 1.
    return quint8(((size - 1) & 0x03) << shift);
}
} // namespace

const TClassInfo& TQueueParam::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TQueueParam>(QStringLiteral("TQueueParam"), TCollectionItem::staticClassInfo())
            .integer("Size", &TQueueParam::m_size)
            .integer("Priority", &TQueueParam::m_priority)
            .integer("Flags", &TQueueParam::m_flags)
            .integer("DataClass", &TQueueParam::m_dataClass)
            .integer("MaxPopCount", &TQueueParam::m_maxPopCount)
            .enumeration("QueueType", &TQueueParam::m_queueType, kQueueTypeNames)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TQueueParams::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TQueueParams>(QStringLiteral("TQueueParams"), TCollection::staticClassInfo())
            .build();
    return info;
}

void TQueueParams::setDefaults(bool slave)
{
    struct Defaults
    {
        TQueueType type;
        qint16 maxPopCount; // -1: no limit
        qint16 dataClass;
    };
    // QUEUE_SERVICE has no row, so the list ends with five entries. Priority and Flags keep the
    // item defaults of 0.
    static constexpr Defaults kDefaults[] = {
        {QUEUE_TS, -1, 1}, {QUEUE_TIT, 5, 1}, {QUEUE_TII, 5, 1}, {QUEUE_GPOLL, -1, 2}, {QUEUE_CPOLL, -1, 2},
    };
    // Clearing first makes a repeated call rebuild the list instead of appending five more
    // entries.
    Clear();
    for (const Defaults& d : kDefaults) {
        TQueueParam& p = *Add();
        p.SetQueueType(d.type);
        p.SetMaxPopCount(d.maxPopCount);
        p.SetDataClass(d.dataClass);
        // CPOLL is always 256 and GPOLL always 512. TS, TIT and TII get 512 when slave and
        // otherwise keep the item default of 0. With slave false the sizes run 0, 0, 0, 512, 256.
        if (d.type == QUEUE_CPOLL)
            p.SetSize(256);
        else if (d.type == QUEUE_GPOLL || slave)
            p.SetSize(512);
    }
}

// Booleans bound with a getter and setter, such as Slave, read and write their bit through those
// accessors; the flag words are also listed whole as FlagWordA to FlagWordC. Assign filters this
// table by property name, so renaming IPReserve, PortReserve, UseIPReserve or QueueParams here
// must be matched in kNotCopied.
const TClassInfo& TIecClient::staticClassInfo()
{
    using C = TIecClient;
    static const TClassInfo info =
        TClassInfoBuilder<C>(QStringLiteral("TIecClient"), TCollectionItem::staticClassInfo())
            .boolean("Slave", &C::Slave, &C::SetSlave)
            .boolean("Lan", &C::m_lan)
            .integer("Addr", &C::m_addr)
            .integer("IO", &C::m_io)
            .integer("Timeo", &C::m_timeo)
            .integer("Retries", &C::m_retries)
            .string("IP", &C::m_ip)
            .integer("Port", &C::m_port)
            .string("IPReserve", &C::m_ipReserve)
            .integer("PortReserve", &C::m_portReserve)
            .boolean("UseIPReserve", &C::m_useIPReserve)
            .object("Map", &C::m_map)
            .integer("FldCmn", &C::m_fldCmn)
            .integer("FldObj", &C::m_fldObj)
            .integer("FldCot", &C::m_fldCot)
            .integer("FldLnk", &C::m_fldLnk)
            .integer("PerRefr", &C::m_perRefr)
            .integer("PerRefrCounter", &C::m_perRefrCounter)
            .integer("TimeFmt", &C::m_timeFmt)
            .integer("AddrState", &C::m_addrState)
            .integer("AddrDgm", &C::m_addrDgm)
            .integer("AddrErr", &C::m_addrErr)
            .boolean("PeriodicalyPoll", &C::m_periodicalyPoll)
            .boolean("CounterPeriodicalyPoll", &C::m_counterPeriodicalyPoll)
            .boolean("SuspendwoReply", &C::m_suspendwoReply)
            .integer("SuspendTime", &C::m_suspendTime)
            .object("QueueParams", &C::m_queueParams)
            .boolean("EnableMasterData", &C::EnableMasterData, &C::SetEnableMasterData)
            .object("MapMasterOut", &C::m_mapMasterOut)
            .integer("IecMaxSendK", &C::m_iecMaxSendK)
            .integer("IecMaxReceiveW", &C::m_iecMaxReceiveW)
            .integer("IecConnectionWait", &C::m_iecConnectionWait)
            .integer("IecTestTime", &C::m_iecTestTime)
            .integer("IecAckReceiveTimeout", &C::m_iecAckReceiveTimeout)
            .integer("IecAckSendTime", &C::m_iecAckSendTime)
            .boolean("UseStopIec101", &C::UseStopIec101, &C::SetUseStopIec101)
            .boolean("Iec104ForceSendAck", &C::Iec104ForceSendAck, &C::SetIec104ForceSendAck)
            .boolean("StopIec104ByAIST", &C::StopIec104ByAIST, &C::SetStopIec104ByAIST)
            .boolean("StopOn104Offline", &C::StopOn104Offline, &C::SetStopOn104Offline)
            .boolean("StopIec104ByTK113", &C::StopIec104ByTK113, &C::SetStopIec104ByTK113)
            .boolean("StopIec104ByTM800A", &C::StopIec104ByTM800A, &C::SetStopIec104ByTM800A)
            .boolean("GenerateTS", &C::GenerateTS, &C::SetGenerateTS)
            .integer("GenTSAddr", &C::m_genTSAddr)
            .integer("GenTSVal", &C::m_genTSVal)
            .integer("GenTSPause", &C::m_genTSPause)
            .boolean("GenerateReserveTS", &C::GenerateReserveTS, &C::SetGenerateReserveTS)
            .integer("GenReserveTSAddr", &C::m_genReserveTSAddr)
            .integer("GenReserveTSVal", &C::m_genReserveTSVal)
            .integer("GenReserveTSPause", &C::m_genReserveTSPause)
            .boolean("PollOnControllerStart", &C::PollOnControllerStart, &C::SetPollOnControllerStart)
            .boolean("PollOnConnect", &C::PollOnConnect, &C::SetPollOnConnect)
            .boolean("TransparentPoll", &C::TransparentPoll, &C::SetTransparentPoll)
            .boolean("GeneratePoll", &C::GeneratePoll, &C::SetGeneratePoll)
            .boolean("GenerateEIOnReset", &C::GenerateEIOnReset, &C::SetGenerateEIOnReset)
            .boolean("TSInversion", &C::TSInversion, &C::SetTSInversion)
            .boolean("RetransmitEI", &C::RetransmitEI, &C::SetRetransmitEI)
            .held("FlagWordA", &C::m_flagsA)
            .held("FlagWordB", &C::m_flagsB)
            .held("FlagWordC", &C::m_flagsC)
            .itemFactory()
            .build();
    return info;
}

void TIecClient::Assign(const TPersistent& source)
{
    // Self-assignment returns at once. A source that is not a TIecClient goes to
    // TCollectionItem::Assign instead, and none of the steps below run.
    if (&source == this)
        return;
    const auto* other = dynamic_cast<const TIecClient*>(&source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // The same table without the properties a copy keeps.
    static const TClassInfo copied = [] {
        // Built once: it has the same name and parent as the full table, with every own property
        // except the kNotCopied names, in their original order.
        TClassInfo info;
        info.name = staticClassInfo().name;
        info.parent = staticClassInfo().parent;
        for (const TPropInfo& p : staticClassInfo().ownProperties)
            if (std::none_of(std::begin(kNotCopied), std::end(kNotCopied),
                             [&](const char* name) { return p.name == QLatin1String(name); }))
                info.ownProperties.push_back(p);
        return info;
    }();
    // The bit-backed Booleans are in this table too. The whole-word copy below runs after it, so
    // its values are the ones kept.
    assignProperties(source, copied);
    // The words go whole, with the bits that have no property of their own.
    m_flagsA = other->m_flagsA;
    m_flagsB = other->m_flagsB;
    m_flagsC = other->m_flagsC;
}

QString TIecClient::DisplayName() const
{
    // A serial link uses the serial name whatever Slave is and shows Addr. Only a LAN link picks
    // between the two LAN names by Slave, and only the controlling one shows IP.
    const QString role = QString::fromUtf8(Slave() ? kRoleControlling : kRoleControlled);
    if (!m_lan)
        return Format(QString::fromUtf8(kSerialName), role, m_addr);
    if (Slave())
        return Format(QString::fromUtf8(kLanControllingName), role, m_ip, m_port);
    return Format(QString::fromUtf8(kLanControlledName), role, m_port);
}

quint8 TIecClient::PackFieldSizes() const
{
    // With the defaults FldCmn 1, FldCot 1, FldObj 2 and FldLnk 1, this gives 0 | 0 | 0x10 | 0 =
    // 0x10.
    return fieldBits(m_fldCmn, 0) | fieldBits(m_fldCot, 2) | fieldBits(m_fldObj, 4) | fieldBits(m_fldLnk, 6);
}

void TIecClient::UnpackFieldSizes(quint8 packed)
{
    // Inverse of PackFieldSizes for sizes 1 to 4. Every byte yields sizes in 1..4, so 0x10 gives
    // FldCmn 1, FldCot 1, FldObj 2, FldLnk 1.
    m_fldCmn = (packed & 0x03) + 1;
    m_fldCot = ((packed >> 2) & 0x03) + 1;
    m_fldObj = ((packed >> 4) & 0x03) + 1;
    m_fldLnk = ((packed >> 6) & 0x03) + 1;
}

void TIecClient::SetSlave(bool v)
{
    // Both bits are written on every call, which keeps them opposite: true sets bit 1 and clears
    // bit 0, and false does the reverse.
    setFlag(m_flagsA, FlagASlave, v);
    setFlag(m_flagsA, FlagANotSlave, !v);
}

void TIecClient::SetEnableMasterData(bool v)
{
    // Each word A setter touches only its own bit; the Slave bits and any unnamed bits are kept.
    setFlag(m_flagsA, FlagAEnableMasterData, v);
}

void TIecClient::SetUseStopIec101(bool v)
{
    setFlag(m_flagsA, FlagAUseStopIec101, v);
}

void TIecClient::SetStopIec104ByAIST(bool v)
{
    setFlag(m_flagsA, FlagAStopIec104ByAIST, v);
}

void TIecClient::SetStopOn104Offline(bool v)
{
    setFlag(m_flagsA, FlagAStopOn104Offline, v);
}

// Word B holds bits 0x01 to 0x10. Setting one leaves the rest of m_flagsB, named or not, as it
// was.
void TIecClient::SetIec104ForceSendAck(bool v)
{
    setFlag(m_flagsB, FlagBIec104ForceSendAck, v);
}

void TIecClient::SetStopIec104ByTK113(bool v)
{
    setFlag(m_flagsB, FlagBStopIec104ByTK113, v);
}

void TIecClient::SetStopIec104ByTM800A(bool v)
{
    setFlag(m_flagsB, FlagBStopIec104ByTM800A, v);
}

void TIecClient::SetGenerateTS(bool v)
{
    setFlag(m_flagsB, FlagBGenerateTS, v);
}

void TIecClient::SetGenerateReserveTS(bool v)
{
    setFlag(m_flagsB, FlagBGenerateReserveTS, v);
}

// The member defaults start m_flagsC with PollOnControllerStart and TransparentPoll set, so a new
// client reports both as true until they are cleared here.
void TIecClient::SetPollOnControllerStart(bool v)
{
    setFlag(m_flagsC, FlagCPollOnControllerStart, v);
}

void TIecClient::SetPollOnConnect(bool v)
{
    setFlag(m_flagsC, FlagCPollOnConnect, v);
}

void TIecClient::SetTransparentPoll(bool v)
{
    setFlag(m_flagsC, FlagCTransparentPoll, v);
}

void TIecClient::SetGeneratePoll(bool v)
{
    setFlag(m_flagsC, FlagCGeneratePoll, v);
}

void TIecClient::SetGenerateEIOnReset(bool v)
{
    setFlag(m_flagsC, FlagCGenerateEIOnReset, v);
}

void TIecClient::SetTSInversion(bool v)
{
    setFlag(m_flagsC, FlagCTSInversion, v);
}

void TIecClient::SetRetransmitEI(bool v)
{
    setFlag(m_flagsC, FlagCRetransmitEI, v);
}

// The table lists only the five shared settings; no per-client field appears at this level.
const TClassInfo& TIecClients::staticClassInfo()
{
    // The shared settings are written before the clients.
    static const TClassInfo info =
        TClassInfoBuilder<TIecClients>(QStringLiteral("TIecClients"), TCollection::staticClassInfo())
            .boolean("SimpleMode", &TIecClients::m_simpleMode)
            .integer("ActivePeriod", &TIecClients::m_activePeriod)
            .integer("PassivePeriod", &TIecClients::m_passivePeriod)
            .integer("PauseTime", &TIecClients::m_pauseTime)
            .integer("TuWorkTime", &TIecClients::m_tuWorkTime)
            .build();
    return info;
}

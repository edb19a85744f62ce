#pragma once

#include "model/addressmap.h"
#include "model/persistent.h"

class TBinaryWriter;
class TDataFile;

enum TQueueType : quint8 { QUEUE_SERVICE, QUEUE_TS, QUEUE_TIT, QUEUE_TII, QUEUE_GPOLL, QUEUE_CPOLL };

// Parameters of one transmit queue of an IEC link.
class TQueueParam : public TCollectionItem
{
public:
    explicit TQueueParam(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint32 Size() const { return m_size; }
    void SetSize(quint32 v) { m_size = v; }
    quint16 Priority() const { return m_priority; }
    void SetPriority(quint16 v) { m_priority = v; }
    quint32 Flags() const { return m_flags; }
    void SetFlags(quint32 v) { m_flags = v; }
    qint16 DataClass() const { return m_dataClass; }
    void SetDataClass(qint16 v) { m_dataClass = v; }
    // Signed: the pages store -1 for "no limit".
    qint16 MaxPopCount() const { return m_maxPopCount; }
    void SetMaxPopCount(qint16 v) { m_maxPopCount = v; }
    TQueueType QueueType() const { return m_queueType; }
    void SetQueueType(TQueueType v) { m_queueType = v; }

private:
    quint32 m_size = 0;
    quint16 m_priority = 0;
    quint32 m_flags = 0;
    qint16 m_dataClass = 1;
    qint16 m_maxPopCount = 5;
    TQueueType m_queueType = QUEUE_TS;
};

class TQueueParams : public TCollectionOf<TQueueParam>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Replaces the list by the queues a link starts with: one per type QUEUE_TS .. QUEUE_CPOLL, in that
    // order; the TS, TIT and TII queues are sized only where the controller polls the peer (slave).
    void setDefaults(bool slave);
};

// One IEC 60870-5 peer: a 104 link on the LAN or a 101 link on a serial
// channel. Most Booleans are bits of three 16-bit flag words that iec104.dat
// and iec101.dat carry whole, including bits the model has no name for.
class TIecClient : public TCollectionItem
{
public:
    // Word A. Bits 0 and 1 are always opposite: bit 0 is set exactly when the
    // peer is not Slave.
    enum : quint16 {
        FlagANotSlave = 0x0001,
        FlagASlave = 0x0002,
        FlagAEnableMasterData = 0x1000,
        FlagAUseStopIec101 = 0x2000,
        FlagAStopIec104ByAIST = 0x4000,
        FlagAStopOn104Offline = 0x8000,
    };
    // Word B.
    enum : quint16 {
        FlagBIec104ForceSendAck = 0x01,
        FlagBStopIec104ByTK113 = 0x02,
        FlagBStopIec104ByTM800A = 0x04,
        FlagBGenerateTS = 0x08,
        FlagBGenerateReserveTS = 0x10,
    };
    // Word C.
    enum : quint16 {
        FlagCPollOnControllerStart = 0x01,
        FlagCPollOnConnect = 0x02,
        FlagCTransparentPoll = 0x04,
        FlagCGeneratePoll = 0x08,
        FlagCRetransmitEI = 0x10,
        FlagCGenerateEIOnReset = 0x20,
        FlagCTSInversion = 0x40,
    };

    explicit TIecClient(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Copies everything but the reserve peer (UseIPReserve, IPReserve,
    // PortReserve) and the queue parameters, which stay the target's own.
    void Assign(const TPersistent& source) override;

    // "IEC-104 ПУ: 10.0.0.1:2404", "IEC-104 КП: порт 2404" or "IEC-101 КП: 3".
    QString DisplayName() const override;

    // The field-size byte of the client block: FldCmn - 1 in bits 0-1,
    // FldCot - 1 in bits 2-3, FldObj - 1 in bits 4-5, FldLnk - 1 in bits 6-7.
    quint8 PackFieldSizes() const;
    void UnpackFieldSizes(quint8 packed);

    quint16 FlagWordA() const { return m_flagsA; }
    void SetFlagWordA(quint16 v) { m_flagsA = v; }
    quint16 FlagWordB() const { return m_flagsB; }
    void SetFlagWordB(quint16 v) { m_flagsB = v; }
    quint16 FlagWordC() const { return m_flagsC; }
    void SetFlagWordC(quint16 v) { m_flagsC = v; }

    // True: the peer is the controlled station and the controller is the
    // controlling station (ПУ) that connects to IP:Port and polls it.
    bool Slave() const { return m_flagsA & FlagASlave; }
    void SetSlave(bool v);
    bool Lan() const { return m_lan; }
    void SetLan(bool v) { m_lan = v; }
    qint32 Addr() const { return m_addr; }
    void SetAddr(qint32 v) { m_addr = v; }
    qint32 IO() const { return m_io; }
    void SetIO(qint32 v) { m_io = v; }
    qint32 Timeo() const { return m_timeo; }
    void SetTimeo(qint32 v) { m_timeo = v; }
    qint32 Retries() const { return m_retries; }
    void SetRetries(qint32 v) { m_retries = v; }
    const QString& IP() const { return m_ip; }
    void SetIP(const QString& v) { m_ip = v; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 v) { m_port = v; }
    const QString& IPReserve() const { return m_ipReserve; }
    void SetIPReserve(const QString& v) { m_ipReserve = v; }
    quint16 PortReserve() const { return m_portReserve; }
    void SetPortReserve(quint16 v) { m_portReserve = v; }
    bool UseIPReserve() const { return m_useIPReserve; }
    void SetUseIPReserve(bool v) { m_useIPReserve = v; }
    TAddressMap& Map() { return m_map; }
    const TAddressMap& Map() const { return m_map; }
    void SetMap(const TAddressMap& v) { m_map.Assign(v); }
    qint32 FldCmn() const { return m_fldCmn; }
    void SetFldCmn(qint32 v) { m_fldCmn = v; }
    qint32 FldObj() const { return m_fldObj; }
    void SetFldObj(qint32 v) { m_fldObj = v; }
    qint32 FldCot() const { return m_fldCot; }
    void SetFldCot(qint32 v) { m_fldCot = v; }
    qint32 FldLnk() const { return m_fldLnk; }
    void SetFldLnk(qint32 v) { m_fldLnk = v; }
    quint32 PerRefr() const { return m_perRefr; }
    void SetPerRefr(quint32 v) { m_perRefr = v; }
    quint32 PerRefrCounter() const { return m_perRefrCounter; }
    void SetPerRefrCounter(quint32 v) { m_perRefrCounter = v; }
    qint32 TimeFmt() const { return m_timeFmt; }
    void SetTimeFmt(qint32 v) { m_timeFmt = v; }
    quint32 AddrState() const { return m_addrState; }
    void SetAddrState(quint32 v) { m_addrState = v; }
    quint32 AddrDgm() const { return m_addrDgm; }
    void SetAddrDgm(quint32 v) { m_addrDgm = v; }
    quint32 AddrErr() const { return m_addrErr; }
    void SetAddrErr(quint32 v) { m_addrErr = v; }
    bool PeriodicalyPoll() const { return m_periodicalyPoll; }
    void SetPeriodicalyPoll(bool v) { m_periodicalyPoll = v; }
    bool CounterPeriodicalyPoll() const { return m_counterPeriodicalyPoll; }
    void SetCounterPeriodicalyPoll(bool v) { m_counterPeriodicalyPoll = v; }
    bool SuspendwoReply() const { return m_suspendwoReply; }
    void SetSuspendwoReply(bool v) { m_suspendwoReply = v; }
    quint32 SuspendTime() const { return m_suspendTime; }
    void SetSuspendTime(quint32 v) { m_suspendTime = v; }
    TQueueParams& QueueParams() { return m_queueParams; }
    const TQueueParams& QueueParams() const { return m_queueParams; }
    void SetQueueParams(const TQueueParams& v) { m_queueParams.Assign(v); }
    bool EnableMasterData() const { return m_flagsA & FlagAEnableMasterData; }
    void SetEnableMasterData(bool v);
    TAddressMap& MapMasterOut() { return m_mapMasterOut; }
    const TAddressMap& MapMasterOut() const { return m_mapMasterOut; }
    void SetMapMasterOut(const TAddressMap& v) { m_mapMasterOut.Assign(v); }
    quint8 IecMaxSendK() const { return m_iecMaxSendK; }
    void SetIecMaxSendK(quint8 v) { m_iecMaxSendK = v; }
    quint8 IecMaxReceiveW() const { return m_iecMaxReceiveW; }
    void SetIecMaxReceiveW(quint8 v) { m_iecMaxReceiveW = v; }
    quint8 IecConnectionWait() const { return m_iecConnectionWait; }
    void SetIecConnectionWait(quint8 v) { m_iecConnectionWait = v; }
    quint8 IecTestTime() const { return m_iecTestTime; }
    void SetIecTestTime(quint8 v) { m_iecTestTime = v; }
    quint8 IecAckReceiveTimeout() const { return m_iecAckReceiveTimeout; }
    void SetIecAckReceiveTimeout(quint8 v) { m_iecAckReceiveTimeout = v; }
    quint32 IecAckSendTime() const { return m_iecAckSendTime; }
    void SetIecAckSendTime(quint32 v) { m_iecAckSendTime = v; }
    bool UseStopIec101() const { return m_flagsA & FlagAUseStopIec101; }
    void SetUseStopIec101(bool v);
    bool Iec104ForceSendAck() const { return m_flagsB & FlagBIec104ForceSendAck; }
    void SetIec104ForceSendAck(bool v);
    bool StopIec104ByAIST() const { return m_flagsA & FlagAStopIec104ByAIST; }
    void SetStopIec104ByAIST(bool v);
    bool StopOn104Offline() const { return m_flagsA & FlagAStopOn104Offline; }
    void SetStopOn104Offline(bool v);
    bool StopIec104ByTK113() const { return m_flagsB & FlagBStopIec104ByTK113; }
    void SetStopIec104ByTK113(bool v);
    bool StopIec104ByTM800A() const { return m_flagsB & FlagBStopIec104ByTM800A; }
    void SetStopIec104ByTM800A(bool v);
    bool GenerateTS() const { return m_flagsB & FlagBGenerateTS; }
    void SetGenerateTS(bool v);
    quint32 GenTSAddr() const { return m_genTSAddr; }
    void SetGenTSAddr(quint32 v) { m_genTSAddr = v; }
    quint8 GenTSVal() const { return m_genTSVal; }
    void SetGenTSVal(quint8 v) { m_genTSVal = v; }
    quint32 GenTSPause() const { return m_genTSPause; }
    void SetGenTSPause(quint32 v) { m_genTSPause = v; }
    bool GenerateReserveTS() const { return m_flagsB & FlagBGenerateReserveTS; }
    void SetGenerateReserveTS(bool v);
    quint32 GenReserveTSAddr() const { return m_genReserveTSAddr; }
    void SetGenReserveTSAddr(quint32 v) { m_genReserveTSAddr = v; }
    quint8 GenReserveTSVal() const { return m_genReserveTSVal; }
    void SetGenReserveTSVal(quint8 v) { m_genReserveTSVal = v; }
    quint32 GenReserveTSPause() const { return m_genReserveTSPause; }
    void SetGenReserveTSPause(quint32 v) { m_genReserveTSPause = v; }
    bool PollOnControllerStart() const { return m_flagsC & FlagCPollOnControllerStart; }
    void SetPollOnControllerStart(bool v);
    bool PollOnConnect() const { return m_flagsC & FlagCPollOnConnect; }
    void SetPollOnConnect(bool v);
    bool TransparentPoll() const { return m_flagsC & FlagCTransparentPoll; }
    void SetTransparentPoll(bool v);
    bool GeneratePoll() const { return m_flagsC & FlagCGeneratePoll; }
    void SetGeneratePoll(bool v);
    bool GenerateEIOnReset() const { return m_flagsC & FlagCGenerateEIOnReset; }
    void SetGenerateEIOnReset(bool v);
    bool TSInversion() const { return m_flagsC & FlagCTSInversion; }
    void SetTSInversion(bool v);
    bool RetransmitEI() const { return m_flagsC & FlagCRetransmitEI; }
    void SetRetransmitEI(bool v);

private:
    quint16 m_flagsA = FlagANotSlave;
    quint16 m_flagsB = 0;
    quint16 m_flagsC = FlagCPollOnControllerStart | FlagCTransparentPoll;

    bool m_lan = true;
    qint32 m_addr = 1;
    qint32 m_io = 0;
    qint32 m_timeo = 5000;
    qint32 m_retries = 3;
    QString m_ip = QStringLiteral("255.255.255.255");
    quint16 m_port = 2404;
    QString m_ipReserve;
    quint16 m_portReserve = 0;
    bool m_useIPReserve = false;
    TAddressMap m_map;
    qint32 m_fldCmn = 1;
    qint32 m_fldObj = 2;
    qint32 m_fldCot = 1;
    qint32 m_fldLnk = 1;
    quint32 m_perRefr = 300000;
    quint32 m_perRefrCounter = 3600000;
    qint32 m_timeFmt = 0;
    quint32 m_addrState = 0;
    quint32 m_addrDgm = 0;
    quint32 m_addrErr = 0;
    bool m_periodicalyPoll = false;
    bool m_counterPeriodicalyPoll = false;
    bool m_suspendwoReply = false;
    quint32 m_suspendTime = 0;
    TQueueParams m_queueParams;
    TAddressMap m_mapMasterOut;
    quint8 m_iecMaxSendK = 12;
    quint8 m_iecMaxReceiveW = 8;
    quint8 m_iecConnectionWait = 10;
    quint8 m_iecTestTime = 15;
    quint8 m_iecAckReceiveTimeout = 30;
    quint32 m_iecAckSendTime = 10000;
    quint32 m_genTSAddr = 7002;
    quint8 m_genTSVal = 1;
    quint32 m_genTSPause = 20000;
    quint32 m_genReserveTSAddr = 7003;
    quint8 m_genReserveTSVal = 1;
    quint32 m_genReserveTSPause = 20000;
};

// The IEC 60870-5 peers of a controller and the settings they share.
class TIecClients : public TCollectionOf<TIecClient>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    bool SimpleMode() const { return m_simpleMode; }
    void SetSimpleMode(bool v) { m_simpleMode = v; }
    quint32 ActivePeriod() const { return m_activePeriod; }
    void SetActivePeriod(quint32 v) { m_activePeriod = v; }
    quint32 PassivePeriod() const { return m_passivePeriod; }
    void SetPassivePeriod(quint32 v) { m_passivePeriod = v; }
    quint32 PauseTime() const { return m_pauseTime; }
    void SetPauseTime(quint32 v) { m_pauseTime = v; }
    quint32 TuWorkTime() const { return m_tuWorkTime; }
    void SetTuWorkTime(quint32 v) { m_tuWorkTime = v; }

    // iec104.dat carries the LAN peers, iec101.dat the serial ones: a list of peers, each with its client
    // block, then numbered sections that hold one field group per peer of the file, in collection order.
    static quint16 GetIec104Version() { return 12; }
    static quint16 GetIec101Version() { return 9; }
    void WriteIec104Dat(TBinaryWriter& stream) const;
    void WriteIec101Dat(TBinaryWriter& stream) const;
    // Each reader replaces the peers of its own side only and reads the sections its file's version has.
    void ReadIec104Dat(TDataFile& file);
    void ReadIec101Dat(TDataFile& file);

    static void WriteClientBlock(const TIecClient& client, TBinaryWriter& stream);
    static void ReadClientBlock(TIecClient& client, TDataFile& file);
    // A section number outside the file's table raises "Unknown iec 104 version - <n>" (or 101).
    void WriteIec104Section(int section, TBinaryWriter& stream) const;
    void WriteIec101Section(int section, TBinaryWriter& stream) const;
    void ReadIec104Section(int section, TDataFile& file);
    void ReadIec101Section(int section, TDataFile& file);

private:
    bool m_simpleMode = false;
    quint32 m_activePeriod = 0;
    quint32 m_passivePeriod = 0;
    quint32 m_pauseTime = 0;
    quint32 m_tuWorkTime = 3000;
};

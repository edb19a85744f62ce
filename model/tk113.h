#pragma once

#include "model/persistent.h"

// One TS, TIT or TII group polled from a TK113 KP.
class TTK113Group : public TCollectionItem
{
public:
    explicit TTK113Group(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint8 KPNum() const { return m_kpNum; }
    void SetKPNum(quint8 v) { m_kpNum = v; }
    quint16 PortNum() const { return m_portNum; }
    void SetPortNum(quint16 v) { m_portNum = v; }
    quint32 IecAddr() const { return m_iecAddr; }
    void SetIecAddr(quint32 v) { m_iecAddr = v; }
    // The document key is spelt "Desctription".
    const QString& Desctription() const { return m_desctription; }
    void SetDesctription(const QString& v) { m_desctription = v; }

private:
    quint8 m_kpNum = 1;
    quint16 m_portNum = 1;
    quint32 m_iecAddr = 1;
    QString m_desctription;
};

class TTK113Groups : public TCollectionOf<TTK113Group>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// One TU command: the IEC address it is received on and where it goes.
class TTK113TuRecord : public TCollectionItem
{
public:
    explicit TTK113TuRecord(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint32 IecAddr() const { return m_iecAddr; }
    void SetIecAddr(quint32 v) { m_iecAddr = v; }
    quint8 RecvNum() const { return m_recvNum; }
    void SetRecvNum(quint8 v) { m_recvNum = v; }
    quint8 SendNum() const { return m_sendNum; }
    void SetSendNum(quint8 v) { m_sendNum = v; }
    quint16 PortNum() const { return m_portNum; }
    void SetPortNum(quint16 v) { m_portNum = v; }
    quint16 ChannelNum() const { return m_channelNum; }
    void SetChannelNum(quint16 v) { m_channelNum = v; }
    // TU execution time, ms.
    quint16 ExecTime() const { return m_execTime; }
    void SetExecTime(quint16 v) { m_execTime = v; }
    const QString& Desctription() const { return m_desctription; }
    void SetDesctription(const QString& v) { m_desctription = v; }
    quint16 ChannelCount() const { return m_channelCount; }
    void SetChannelCount(quint16 v) { m_channelCount = v; }

private:
    quint32 m_iecAddr = 5001;
    quint8 m_recvNum = 1;
    quint8 m_sendNum = 1;
    quint16 m_portNum = 1;
    quint16 m_channelNum = 1;
    quint16 m_execTime = 1000;
    QString m_desctription;
    quint16 m_channelCount = 1;
};

class TTK113TuTable : public TCollectionOf<TTK113TuRecord>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The TK113 block of a controller. Its Booleans are bits of one options word,
// which tk113.dat carries as it is.
class TTK113 : public TPersistent
{
public:
    enum : quint32 {
        OptDisableModemProto = 0x01,
        OptUseDecontTu = 0x02,
        OptIgnoreDeviceTime = 0x04,
        OptReserveMaster = 0x08,
        OptReserveSlave = 0x10,
    };

    TTK113() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Factory values, with every list emptied and the options word 0.
    void SetDefaults();

    quint32 Options() const { return m_options; }
    // The word as a file carries it; the two reserve roles exclude each other here too, as the document
    // applies them: master first, then slave, so a word with both is a slave.
    void SetOptions(quint32 v);

    quint16 ReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(quint16 v) { m_receiveTimeout = v; }
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    // Seconds.
    quint32 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint32 v) { m_linkTimeout = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }
    bool DisableModemProto() const { return m_options & OptDisableModemProto; }
    void SetDisableModemProto(bool v);
    bool UseDecontTu() const { return m_options & OptUseDecontTu; }
    void SetUseDecontTu(bool v);
    bool IgnoreDeviceTime() const { return m_options & OptIgnoreDeviceTime; }
    void SetIgnoreDeviceTime(bool v);

    TTK113Groups& TsGroups() { return m_tsGroups; }
    const TTK113Groups& TsGroups() const { return m_tsGroups; }
    void SetTsGroups(const TTK113Groups& v) { m_tsGroups.Assign(v); }
    TTK113Groups& TITGroups() { return m_titGroups; }
    const TTK113Groups& TITGroups() const { return m_titGroups; }
    void SetTITGroups(const TTK113Groups& v) { m_titGroups.Assign(v); }
    TTK113Groups& TIIGroups() { return m_tiiGroups; }
    const TTK113Groups& TIIGroups() const { return m_tiiGroups; }
    void SetTIIGroups(const TTK113Groups& v) { m_tiiGroups.Assign(v); }
    TTK113TuTable& TuTable() { return m_tuTable; }
    const TTK113TuTable& TuTable() const { return m_tuTable; }
    void SetTuTable(const TTK113TuTable& v) { m_tuTable.Assign(v); }

    // Master and slave exclude each other: setting one true clears the other,
    // setting one false touches only its own bit.
    bool ReserveMaster() const { return m_options & OptReserveMaster; }
    void SetReserveMaster(bool v);
    bool ReserveSlave() const { return m_options & OptReserveSlave; }
    void SetReserveSlave(bool v);
    quint32 ReserveEnablePause() const { return m_reserveEnablePause; }
    void SetReserveEnablePause(quint32 v) { m_reserveEnablePause = v; }

private:
    quint32 m_options;
    quint16 m_receiveTimeout;
    quint32 m_linkStateIecAddr;
    quint32 m_linkTimeout;
    quint32 m_dgmCounterIecAddr;
    quint32 m_errCounterIecAddr;
    TTK113Groups m_tsGroups;
    TTK113Groups m_titGroups;
    TTK113Groups m_tiiGroups;
    TTK113TuTable m_tuTable;
    quint32 m_reserveEnablePause;
};

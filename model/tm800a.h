#pragma once

#include "model/persistent.h"

// One S-cycle exchanged with the TM800A: a TS or a TIT cycle and the IEC
// address its values start at.
class TTM800ASCycle : public TCollectionItem
{
public:
    explicit TTM800ASCycle(TCollection* collection) : TCollectionItem(collection) { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void SetDefaults();

    // True for a TS cycle, false for a TIT cycle.
    bool TsType() const { return m_tsType; }
    void SetTsType(bool v) { m_tsType = v; }
    quint8 SCNumber() const { return m_scNumber; }
    void SetSCNumber(quint8 v) { m_scNumber = v; }
    quint32 IecAddr() const { return m_iecAddr; }
    void SetIecAddr(quint32 v) { m_iecAddr = v; }

private:
    bool m_tsType;
    quint8 m_scNumber;
    quint32 m_iecAddr;
};

class TTM800ASCycles : public TCollectionOf<TTM800ASCycle>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    int CountTS() const;
    int CountTIT() const { return Count() - CountTS(); }
};

// The TM800A device. Its Booleans are bits of one options word, which
// tm800a.dat carries as it is.
class TTM800ADevice : public TCollectionItem
{
public:
    enum : quint32 { OptNoModemProto = 0x01, OptReserveMaster = 0x02, OptReserveSlave = 0x04 };

    explicit TTM800ADevice(TCollection* collection) : TCollectionItem(collection) { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Factory values, both S-cycle lists emptied and the options word 0.
    void SetDefaults();
    QString DisplayName() const override;

    quint32 Options() const { return m_options; }
    // The word as a file carries it; the two reserve roles exclude each other here too, as the document
    // applies them: master first, then slave, so a word with both is a slave.
    void SetOptions(quint32 v);

    quint32 PacketRecvTimeout() const { return m_packetRecvTimeout; }
    void SetPacketRecvTimeout(quint32 v) { m_packetRecvTimeout = v; }
    // Seconds.
    quint32 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint32 v) { m_linkTimeout = v; }
    quint32 PacketSendPeriod() const { return m_packetSendPeriod; }
    void SetPacketSendPeriod(quint32 v) { m_packetSendPeriod = v; }
    bool NoModemProto() const { return m_options & OptNoModemProto; }
    void SetNoModemProto(bool v);
    TTM800ASCycles& RecvSCycles() { return m_recvSCycles; }
    const TTM800ASCycles& RecvSCycles() const { return m_recvSCycles; }
    void SetRecvSCycles(const TTM800ASCycles& v) { m_recvSCycles.Assign(v); }
    TTM800ASCycles& SendSCycles() { return m_sendSCycles; }
    const TTM800ASCycles& SendSCycles() const { return m_sendSCycles; }
    void SetSendSCycles(const TTM800ASCycles& v) { m_sendSCycles.Assign(v); }
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }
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
    quint32 m_packetRecvTimeout;
    quint32 m_linkTimeout;
    quint32 m_packetSendPeriod;
    TTM800ASCycles m_recvSCycles;
    TTM800ASCycles m_sendSCycles;
    quint32 m_linkStateIecAddr;
    quint32 m_dgmCounterIecAddr;
    quint32 m_errCounterIecAddr;
    quint32 m_reserveEnablePause;
};

// tm800a.dat carries only the first device.
class TTM800ADevices : public TCollectionOf<TTM800ADevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

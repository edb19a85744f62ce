/*
 * Declares the TM512 device item, with accessors for its scalar settings and flags kept partly in
 * one options word, and the collection that holds such items. Bit 0 of the word is derived from
 * the two modem switches and the mode bit. For that reason the switches are kept as separate
 * fields, while the mode and stop flags are read directly from the word.
 */
#pragma once

#include "model/persistent.h"

// The TM512 device. Bit 0 of its options word says whether the modem
// protocol is off in the direction that matters for the current mode; the
// setters of SlaveMode, NoModemProtoTx and NoModemProtoRx keep it up to date.
class TTM512Device : public TCollectionItem
{
public:
    // Masks of the options word. OptNoModemProto has no setter of its own and changes only through
    // UpdateModemFlag or SetOptions.
    enum : quint32 {
        OptNoModemProto = 0x01,
        OptSlaveMode = 0x02,
        OptStopOnIec104 = 0x04,
        OptStopOnTsCondition = 0x08,
    };

    // None of the scalar fields has an initializer, so SetDefaults must run here before any getter
    // is used.
    explicit TTM512Device(TCollection* collection) : TCollectionItem(collection) { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Factory values: master mode without the modem protocol when receiving.
    void SetDefaults();
    QString DisplayName() const override;

    quint32 Options() const { return m_options; }
    // Stores the word as given: bit 0 is taken as it stands, and m_noModemProtoTx and
    // m_noModemProtoRx are left unchanged.
    void SetOptions(quint32 v) { m_options = v; }

    bool SlaveMode() const { return m_options & OptSlaveMode; }
    void SetSlaveMode(bool v);
    quint32 PacketRecvTimeout() const { return m_packetRecvTimeout; }
    void SetPacketRecvTimeout(quint32 v) { m_packetRecvTimeout = v; }
    // Seconds.
    quint32 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint32 v) { m_linkTimeout = v; }
    quint32 PacketSendPeriod() const { return m_packetSendPeriod; }
    void SetPacketSendPeriod(quint32 v) { m_packetSendPeriod = v; }
    // Applies in slave mode.
    bool NoModemProtoTx() const { return m_noModemProtoTx; }
    void SetNoModemProtoTx(bool v);
    // Applies in master mode.
    bool NoModemProtoRx() const { return m_noModemProtoRx; }
    void SetNoModemProtoRx(bool v);
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }
    bool TsGroupEnabled() const { return m_tsGroupEnabled; }
    void SetTsGroupEnabled(bool v) { m_tsGroupEnabled = v; }
    // A quint8, so counts run from 0 to 255.
    quint8 TsGroupCount() const { return m_tsGroupCount; }
    void SetTsGroupCount(quint8 v) { m_tsGroupCount = v; }
    quint32 TsGroupStartAddress() const { return m_tsGroupStartAddress; }
    void SetTsGroupStartAddress(quint32 v) { m_tsGroupStartAddress = v; }
    bool TITGroupEnabled() const { return m_titGroupEnabled; }
    void SetTITGroupEnabled(bool v) { m_titGroupEnabled = v; }
    quint8 TITGroupCount() const { return m_titGroupCount; }
    void SetTITGroupCount(quint8 v) { m_titGroupCount = v; }
    quint32 TITGroupStartAddress() const { return m_titGroupStartAddress; }
    void SetTITGroupStartAddress(quint32 v) { m_titGroupStartAddress = v; }
    bool StopOnIec104() const { return m_options & OptStopOnIec104; }
    void SetStopOnIec104(bool v);
    quint32 IecWait() const { return m_iecWait; }
    void SetIecWait(quint32 v) { m_iecWait = v; }
    bool StopOnTsCondition() const { return m_options & OptStopOnTsCondition; }
    void SetStopOnTsCondition(bool v);
    quint32 TsConditionAddress() const { return m_tsConditionAddress; }
    void SetTsConditionAddress(quint32 v) { m_tsConditionAddress = v; }
    quint8 TsConditionValue() const { return m_tsConditionValue; }
    void SetTsConditionValue(quint8 v) { m_tsConditionValue = v; }

private:
    // Called only by SetDefaults and by the three setters that can change bit 0.
    void UpdateModemFlag();

    quint32 m_options;
    quint32 m_packetRecvTimeout;
    quint32 m_linkTimeout;
    quint32 m_packetSendPeriod;
    // Kept apart from the word so that neither switch is lost when the mode changes; only the one
    // for the current mode reaches bit 0.
    bool m_noModemProtoTx;
    bool m_noModemProtoRx;
    quint32 m_linkStateIecAddr;
    quint32 m_dgmCounterIecAddr;
    quint32 m_errCounterIecAddr;
    bool m_tsGroupEnabled;
    quint8 m_tsGroupCount;
    quint32 m_tsGroupStartAddress;
    bool m_titGroupEnabled;
    quint8 m_titGroupCount;
    quint32 m_titGroupStartAddress;
    quint32 m_iecWait;
    quint32 m_tsConditionAddress;
    // A quint8, so it holds 0 to 255.
    quint8 m_tsConditionValue;
};

// tm512.dat carries only the first device.
class TTM512Devices : public TCollectionOf<TTM512Device>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

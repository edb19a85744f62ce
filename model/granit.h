#pragma once

#include "model/addressmap.h"
#include "model/intcollection.h"
#include "model/persistent.h"

// Protocol numbers and names of the master side; a number without a name of
// its own shows as the plain Гранит protocol, an unknown name reads as 3.
QString GranitProtoName(int proto);
int GranitProtoFromName(const QString& name);
// The same for the KP side, where everything unknown is protocol 0.
QString GranitKPProtoName(int proto);
int GranitKPProtoFromName(const QString& name);

// The fields of a Granit device as its pages name them: the pages and the controller files refuse a value
// under these names.
inline const QString kGranitMeandrInLabel = QStringLiteral("Меандр входящий (Hex)");
inline const QString kGranitMeandrOutLabel = QStringLiteral("Меандр исходящий (Hex)");
inline const QString kGranitPreambleLabel = QStringLiteral("Преамбула сообщения (Hex)");
inline const QString kGranitLinkTimeoutLabel = QStringLiteral("Таймаут связи");
// The TS group of an AFB: "Группа АФБ <afb>".
QString GranitAfbTSGroupLabel(int afb);
// What is said of a framing text too long for the one byte that counts its bytes in the controller file.
QString GranitHexTooLongMessage(const QString& label);

// A Granit device: polled by the controller (master side) or served by it as
// a KP (Slave). Times are in milliseconds unless noted.
class TGranitClient : public TCollectionItem
{
public:
    explicit TGranitClient(TCollection* collection);

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Resets every value to a new device's, the protocol by the side the device
    // is on; Slave and both AFB maps stay.
    void SetDefaults();
    QString GetDisplayName() const;
    QString DisplayName() const override { return GetDisplayName(); }

    // Option bits of Flags.
    static constexpr quint32 kNoModemProto = 0x01;
    static constexpr quint32 kQueryMeandr = 0x02;
    static constexpr quint32 kDisableQuery = 0x04;
    static constexpr quint32 kListen = 0x08;
    static constexpr quint32 kBytesRevers = 0x10;
    static constexpr quint32 kRetranslation = 0x20;
    static constexpr quint32 kTuTwoStage = 0x40;
    static constexpr quint32 kTuCode91 = 0x80;
    static constexpr quint32 kTSInversion = 0x100;
    static constexpr quint32 kAfbMapTSEnabled = 0x200;
    static constexpr quint32 kAfbMapTIEnabled = 0x400;
    static constexpr quint32 kAllowOfflineTU = 0x800;
    static constexpr quint32 kSporadicGranit = 0x1000;
    // The protocol whose number the Proto setter mirrors in kRetranslation.
    static constexpr quint8 kRetranslationProto = 4;

    bool GetNoModemProto() const { return flag(kNoModemProto); }
    void SetNoModemProto(bool v) { setFlag(kNoModemProto, v); }
    bool GetQueryMeandr() const { return flag(kQueryMeandr); }
    void SetQueryMeandr(bool v) { setFlag(kQueryMeandr, v); }
    bool GetDisableQuery() const { return flag(kDisableQuery); }
    void SetDisableQuery(bool v) { setFlag(kDisableQuery, v); }
    bool GetListen() const { return flag(kListen); }
    void SetListen(bool v) { setFlag(kListen, v); }
    bool GetBytesRevers() const { return flag(kBytesRevers); }
    void SetBytesRevers(bool v) { setFlag(kBytesRevers, v); }
    // TU modes: at most one of the two bits is set by these operations.
    bool IsTuTwoStage() const { return (m_flags & (kTuTwoStage | kTuCode91)) == kTuTwoStage; }
    void SetTuTwoStage() { m_flags = (m_flags & ~kTuCode91) | kTuTwoStage; }
    bool IsTuCode91() const { return (m_flags & (kTuTwoStage | kTuCode91)) == kTuCode91; }
    void SetTuCode91() { m_flags = (m_flags & ~kTuTwoStage) | kTuCode91; }
    void SetTuOneStage() { m_flags &= ~(kTuTwoStage | kTuCode91); }
    bool GetTSInversion() const { return flag(kTSInversion); }
    void SetTSInversion(bool v) { setFlag(kTSInversion, v); }
    bool GetAfbMapTSEnabled() const { return flag(kAfbMapTSEnabled); }
    void SetAfbMapTSEnabled(bool v) { setFlag(kAfbMapTSEnabled, v); }
    bool GetAfbMapTIEnabled() const { return flag(kAfbMapTIEnabled); }
    void SetAfbMapTIEnabled(bool v) { setFlag(kAfbMapTIEnabled, v); }
    bool GetSporadicGranit() const { return flag(kSporadicGranit); }
    void SetSporadicGranit(bool v) { setFlag(kSporadicGranit, v); }

    quint32 Flags() const { return m_flags; }
    void SetFlags(quint32 v) { m_flags = v; }
    quint8 Address() const { return m_address; }
    void SetAddress(quint8 v) { m_address = v; }
    quint8 Proto() const { return m_proto; }
    void SetProto(quint8 v);
    quint32 ResponseTimeout() const { return m_responseTimeout; }
    void SetResponseTimeout(quint32 v) { m_responseTimeout = v; }
    quint8 RetryCount() const { return m_retryCount; }
    void SetRetryCount(quint8 v) { m_retryCount = v; }
    quint32 TSIecAddr() const { return m_tsIecAddr; }
    void SetTSIecAddr(quint32 v) { m_tsIecAddr = v; }
    quint32 TITIecAddr() const { return m_titIecAddr; }
    void SetTITIecAddr(quint32 v) { m_titIecAddr = v; }
    quint32 TUIecAddr() const { return m_tuIecAddr; }
    void SetTUIecAddr(quint32 v) { m_tuIecAddr = v; }
    quint32 OnlineIecAddr() const { return m_onlineIecAddr; }
    void SetOnlineIecAddr(quint32 v) { m_onlineIecAddr = v; }
    bool DisableTsPoll() const { return m_disableTsPoll; }
    void SetDisableTsPoll(bool v) { m_disableTsPoll = v; }
    quint32 TSPollPeriod() const { return m_tsPollPeriod; }
    void SetTSPollPeriod(quint32 v) { m_tsPollPeriod = v; }
    bool DisableTITPoll() const { return m_disableTITPoll; }
    void SetDisableTITPoll(bool v) { m_disableTITPoll = v; }
    quint32 TITPollPeriod() const { return m_titPollPeriod; }
    void SetTITPollPeriod(quint32 v) { m_titPollPeriod = v; }
    // Meanders and the preamble are hexadecimal texts, two digits per byte.
    const QString& MeandrIn() const { return m_meandrIn; }
    void SetMeandrIn(const QString& v) { m_meandrIn = v; }
    bool MeandrInEmpty() const { return m_meandrInEmpty; }
    void SetMeandrInEmpty(bool v) { m_meandrInEmpty = v; }
    const QString& MeandrOut() const { return m_meandrOut; }
    void SetMeandrOut(const QString& v) { m_meandrOut = v; }
    bool MeandrOutEmpty() const { return m_meandrOutEmpty; }
    void SetMeandrOutEmpty(bool v) { m_meandrOutEmpty = v; }
    const QString& MessPreamble() const { return m_messPreamble; }
    void SetMessPreamble(const QString& v) { m_messPreamble = v; }
    bool MessPreambleEmpty() const { return m_messPreambleEmpty; }
    void SetMessPreambleEmpty(bool v) { m_messPreambleEmpty = v; }
    // Seconds.
    quint32 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint32 v) { m_linkTimeout = v; }
    bool Slave() const { return m_slave; }
    void SetSlave(bool v) { m_slave = v; }
    TIntCollection& AfbMapTS() { return m_afbMapTS; }
    const TIntCollection& AfbMapTS() const { return m_afbMapTS; }
    void SetAfbMapTS(const TIntCollection& v) { m_afbMapTS.Assign(v); }
    TAddressMap& AfbMapTI() { return m_afbMapTI; }
    const TAddressMap& AfbMapTI() const { return m_afbMapTI; }
    void SetAfbMapTI(const TAddressMap& v) { m_afbMapTI.Assign(v); }
    bool AllowOfflineTU() const { return flag(kAllowOfflineTU); }
    void SetAllowOfflineTU(bool v) { setFlag(kAllowOfflineTU, v); }

private:
    bool flag(quint32 bit) const { return m_flags & bit; }
    void setFlag(quint32 bit, bool v)
    {
        if (v)
            m_flags |= bit;
        else
            m_flags &= ~bit;
    }

    quint32 m_flags;
    quint8 m_address;
    quint8 m_proto;
    quint32 m_responseTimeout;
    quint8 m_retryCount;
    quint32 m_tsIecAddr;
    quint32 m_titIecAddr;
    quint32 m_tuIecAddr;
    quint32 m_onlineIecAddr;
    bool m_disableTsPoll;
    quint32 m_tsPollPeriod;
    bool m_disableTITPoll;
    quint32 m_titPollPeriod;
    QString m_meandrIn;
    bool m_meandrInEmpty;
    QString m_meandrOut;
    bool m_meandrOutEmpty;
    QString m_messPreamble;
    bool m_messPreambleEmpty;
    quint32 m_linkTimeout;
    bool m_slave = false;
    TIntCollection m_afbMapTS;
    TAddressMap m_afbMapTI;
};

// The Granit devices of a controller, both sides in one list, with the
// settings they share.
class TGranitClients : public TCollectionOf<TGranitClient>
{
public:
    TGranitClients() = default;

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    int MasterCount() const;
    int KPCount() const;
    bool UsesCommonPoll() const;

    // Remove one side's devices and reset the shared settings that side's
    // parameter file carries, before that file is read.
    void RemoveMasterClients();
    void RemoveKPClients();

    bool IsPauseAfterTxEnabled() const { return m_isPauseAfterTxEnabled; }
    void SetIsPauseAfterTxEnabled(bool v) { m_isPauseAfterTxEnabled = v; }
    // Milliseconds.
    quint32 PauseAfterTx() const { return m_pauseAfterTx; }
    void SetPauseAfterTx(quint32 v) { m_pauseAfterTx = v; }
    bool MasterEmptyCommonPoll() const { return m_masterEmptyCommonPoll; }
    void SetMasterEmptyCommonPoll(bool v) { m_masterEmptyCommonPoll = v; }
    bool MasterCommonPollTS() const { return setting(kCommonPollTS); }
    void SetMasterCommonPollTS(bool v) { setSetting(kCommonPollTS, v); }
    bool MasterCommonPollTIT() const { return setting(kCommonPollTIT); }
    void SetMasterCommonPollTIT(bool v) { setSetting(kCommonPollTIT, v); }
    quint32 MasterCommonPollPeriod() const { return m_masterCommonPollPeriod; }
    void SetMasterCommonPollPeriod(quint32 v) { m_masterCommonPollPeriod = v; }
    bool WaitModemAck() const { return setting(kWaitModemAck); }
    void SetWaitModemAck(bool v) { setSetting(kWaitModemAck, v); }

    // The settings word as granit.dat and grankp.dat carry it: bit 0
    // MasterCommonPollTS, bit 1 MasterCommonPollTIT, bit 2 WaitModemAck.
    quint16 SettingsWord() const { return m_settings; }
    void SetSettingsWord(quint16 v) { m_settings = v; }

private:
    static constexpr quint16 kCommonPollTS = 0x01;
    static constexpr quint16 kCommonPollTIT = 0x02;
    static constexpr quint16 kWaitModemAck = 0x04;

    bool setting(quint16 bit) const { return m_settings & bit; }
    void setSetting(quint16 bit, bool v)
    {
        if (v)
            m_settings |= bit;
        else
            m_settings &= quint16(~bit);
    }
    void removeClients(bool slave);

    bool m_isPauseAfterTxEnabled = false;
    quint32 m_pauseAfterTx = 2000;
    bool m_masterEmptyCommonPoll = false;
    quint16 m_settings = 0;
    quint32 m_masterCommonPollPeriod = 0;
};

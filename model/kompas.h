#pragma once

#include "model/integerlist.h"
#include "model/persistent.h"

enum TKompasMode : quint8 { KompasModePoll, KompasModeListen, KompasModeSimulate };
enum TKompasFlag : quint8 { KompasFlagNoTsArray, KompasFlagPunu, KompasFlagKpPuNu };
// Set of TKompasFlag: bit i stands for element i (kompas.dat codes them differently).
using TKompasFlags = quint8;

class TKompasProps;

// A driver-level control: a TU channel bound to a bit of a signal address.
class TKompasControl : public TCollectionItem
{
public:
    explicit TKompasControl(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint16 Address() const { return m_address; }
    void SetAddress(quint16 v) { m_address = v; }
    quint8 Bit() const { return m_bit; }
    void SetBit(quint8 v) { m_bit = v; }
    quint16 TU() const { return m_tu; }
    void SetTU(quint16 v) { m_tu = v; }

private:
    quint16 m_address = 0;
    quint8 m_bit = 0;
    quint16 m_tu = 0;
};

class TKompasControls : public TCollectionOf<TKompasControl>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// One TU record of a device working in PU-NU mode.
class TKompasKPNUInfoItem : public TCollectionItem
{
public:
    explicit TKompasKPNUInfoItem(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint16 TUChannel() const { return m_tuChannel; }
    void SetTUChannel(quint16 v) { m_tuChannel = v; }
    quint16 ChannelCount() const { return m_channelCount; }
    void SetChannelCount(quint16 v) { m_channelCount = v; }
    qint16 Host1() const { return m_host1; }
    void SetHost1(qint16 v) { m_host1 = v; }
    qint16 Host2() const { return m_host2; }
    void SetHost2(qint16 v) { m_host2 = v; }
    qint16 Host3() const { return m_host3; }
    void SetHost3(qint16 v) { m_host3 = v; }
    quint8 Dir1() const { return m_dir1; }
    void SetDir1(quint8 v) { m_dir1 = v; }
    quint8 Dir2() const { return m_dir2; }
    void SetDir2(quint8 v) { m_dir2 = v; }
    quint8 Dir3() const { return m_dir3; }
    void SetDir3(quint8 v) { m_dir3 = v; }
    quint8 KPAddress() const { return m_kpAddress; }
    void SetKPAddress(quint8 v) { m_kpAddress = v; }
    quint16 KPTUChannel() const { return m_kpTuChannel; }
    void SetKPTUChannel(quint16 v) { m_kpTuChannel = v; }

private:
    quint16 m_tuChannel = 0;
    quint16 m_channelCount = 0;
    qint16 m_host1 = 0;
    qint16 m_host2 = 0;
    qint16 m_host3 = 0;
    quint8 m_dir1 = 0;
    quint8 m_dir2 = 0;
    quint8 m_dir3 = 0;
    quint8 m_kpAddress = 0;
    quint16 m_kpTuChannel = 0;
};

class TKompasKPNUInfo : public TCollectionOf<TKompasKPNUInfoItem>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // A record ready for editing: one channel on KP address 1. The document
    // reader and Assign use the plain TCollection::Add instead.
    TKompasKPNUInfoItem* Add();
};

// A remote KOMPAS TM 1.1 station polled by the controller. Times are in
// milliseconds.
class TKompasDevice : public TCollectionItem
{
public:
    explicit TKompasDevice(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Blocks of the controller's KOMPAS address space the device's groups need;
    // 0 for a disabled device.
    int GetRequiredBlockCount() const;
    // Blocks from Block on that the device takes: the count it holds, or more where its groups reach
    // further (a count read back below what the groups need is kept, yet the groups still fill the blocks).
    qint32 ReachedBlockCount() const;

    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    quint8 Address() const { return m_address; }
    void SetAddress(quint8 v) { m_address = v; }
    quint16 NumGroupTS() const { return m_numGroupTS; }
    void SetNumGroupTS(quint16 v) { m_numGroupTS = v; }
    quint16 NumGroupTIT() const { return m_numGroupTIT; }
    void SetNumGroupTIT(quint16 v) { m_numGroupTIT = v; }
    quint16 NumGroupTII() const { return m_numGroupTII; }
    void SetNumGroupTII(quint16 v) { m_numGroupTII = v; }
    quint16 NumGroupsTu() const { return m_numGroupsTu; }
    void SetNumGroupsTu(quint16 v) { m_numGroupsTu = v; }
    quint16 StartingAddressTS() const { return m_startingAddressTS; }
    void SetStartingAddressTS(quint16 v) { m_startingAddressTS = v; }
    quint16 StartingAddressTIT() const { return m_startingAddressTIT; }
    void SetStartingAddressTIT(quint16 v) { m_startingAddressTIT = v; }
    quint16 StartingAddressTII() const { return m_startingAddressTII; }
    void SetStartingAddressTII(quint16 v) { m_startingAddressTII = v; }
    quint32 TimeoutTS() const { return m_timeoutTS; }
    void SetTimeoutTS(quint32 v) { m_timeoutTS = v; }
    quint32 TimeoutTIT() const { return m_timeoutTIT; }
    void SetTimeoutTIT(quint32 v) { m_timeoutTIT = v; }
    quint32 TimeoutTII() const { return m_timeoutTII; }
    void SetTimeoutTII(quint32 v) { m_timeoutTII = v; }
    quint8 SuspendCount() const { return m_suspendCount; }
    void SetSuspendCount(quint8 v) { m_suspendCount = v; }
    quint32 SuspendPeriod() const { return m_suspendPeriod; }
    void SetSuspendPeriod(quint32 v) { m_suspendPeriod = v; }
    quint16 ConnectAddress() const { return m_connectAddress; }
    void SetConnectAddress(quint16 v) { m_connectAddress = v; }
    quint16 SuccessAddress() const { return m_successAddress; }
    void SetSuccessAddress(quint16 v) { m_successAddress = v; }
    quint16 FailAddress() const { return m_failAddress; }
    void SetFailAddress(quint16 v) { m_failAddress = v; }
    bool Disabled() const { return m_disabled; }
    void SetDisabled(bool v) { m_disabled = v; }
    quint32 DiagPeriod() const { return m_diagPeriod; }
    void SetDiagPeriod(quint32 v) { m_diagPeriod = v; }
    quint16 DiagAddress() const { return m_diagAddress; }
    void SetDiagAddress(quint16 v) { m_diagAddress = v; }
    TIntegerList& TSInversions() { return m_tsInversions; }
    const TIntegerList& TSInversions() const { return m_tsInversions; }
    void SetTSInversions(const TIntegerList& v) { m_tsInversions.Assign(v); }
    // Entry j is the TS number linked to TU channel j (from 1; 0 for none).
    TIntegerList& Controls() { return m_controls; }
    const TIntegerList& Controls() const { return m_controls; }
    void SetControls(const TIntegerList& v) { m_controls.Assign(v); }
    quint16 Deadband() const { return m_deadband; }
    void SetDeadband(quint16 v) { m_deadband = v; }
    quint32 OnlineTime() const { return m_onlineTime; }
    void SetOnlineTime(quint32 v) { m_onlineTime = v; }
    quint16 WriteTimeout() const { return m_writeTimeout; }
    void SetWriteTimeout(quint16 v) { m_writeTimeout = v; }
    TKompasFlags Flags() const { return m_flags; }
    void SetFlags(TKompasFlags v) { m_flags = v; }
    bool HasFlag(TKompasFlag flag) const { return m_flags & (1u << flag); }
    qint32 Block() const { return m_block; }
    void SetBlock(qint32 v) { m_block = v; }
    qint32 BlockCount() const { return m_blockCount; }
    void SetBlockCount(qint32 v) { m_blockCount = v; }
    TKompasKPNUInfo& KPNUInfo() { return m_kpnuInfo; }
    const TKompasKPNUInfo& KPNUInfo() const { return m_kpnuInfo; }
    void SetKPNUInfo(const TKompasKPNUInfo& v) { m_kpnuInfo.Assign(v); }
    bool EnableMtsAfterTu() const { return m_enableMtsAfterTu; }
    void SetEnableMtsAfterTu(bool v) { m_enableMtsAfterTu = v; }
    quint32 MtsAfterTuPause() const { return m_mtsAfterTuPause; }
    void SetMtsAfterTuPause(quint32 v) { m_mtsAfterTuPause = v; }

private:
    QString m_name = QStringLiteral("D1");
    quint8 m_address = 1;
    quint16 m_numGroupTS = 8;
    quint16 m_numGroupTIT = 4;
    quint16 m_numGroupTII = 0;
    quint16 m_numGroupsTu = 0;
    quint16 m_startingAddressTS = 2000;
    quint16 m_startingAddressTIT = 200;
    quint16 m_startingAddressTII = 1500;
    quint32 m_timeoutTS = 600000;
    quint32 m_timeoutTIT = 600000;
    quint32 m_timeoutTII = 600000;
    quint8 m_suspendCount = 3;
    quint32 m_suspendPeriod = 10000;
    quint16 m_connectAddress = 0;
    quint16 m_successAddress = 0;
    quint16 m_failAddress = 0;
    bool m_disabled = false;
    quint32 m_diagPeriod = 0;
    quint16 m_diagAddress = 0;
    TIntegerList m_tsInversions;
    TIntegerList m_controls;
    quint16 m_deadband = 3;
    quint32 m_onlineTime = 600000;
    quint16 m_writeTimeout = 5000;
    TKompasFlags m_flags = 0;
    qint32 m_block = 0;
    qint32 m_blockCount = 1;
    TKompasKPNUInfo m_kpnuInfo;
    bool m_enableMtsAfterTu = false;
    quint32 m_mtsAfterTuPause = 4000;
};

class TKompasDevices : public TCollectionOf<TKompasDevice>
{
public:
    explicit TKompasDevices(TKompasProps* owner) : m_owner(owner) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // A new device with a name no other device has ("D2", "D3", ...) on the
    // first free block from 1 to 8 (block 0 when none is free). The document
    // reader and Assign use the plain TCollection::Add instead.
    TKompasDevice* Add();
    // The first device whose name equals the text ignoring case, or nullptr.
    TKompasDevice* FindByName(const QString& name) const;
    int EnabledCount() const;

    TKompasProps* Owner() const { return m_owner; }

private:
    TKompasProps* m_owner;
};

// The KOMPAS TM 1.1 driver of a controller.
class TKompasProps : public TPersistent
{
public:
    TKompasProps() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Resets the driver settings; the devices and the controls stay.
    void SetDefaults();

    // A view of Mode kept for documents of older versions: never written.
    bool ListenMode() const { return m_mode == KompasModeListen; }
    void SetListenMode(bool v);
    TKompasMode Mode() const { return m_mode; }
    void SetMode(TKompasMode v) { m_mode = v; }
    TKompasDevices& Devices() { return m_devices; }
    const TKompasDevices& Devices() const { return m_devices; }
    void SetDevices(const TKompasDevices& v) { m_devices.Assign(v); }
    bool Diagnostic() const { return m_diagnostic; }
    void SetDiagnostic(bool v) { m_diagnostic = v; }
    quint32 DiagnosticPeriod() const { return m_diagnosticPeriod; }
    void SetDiagnosticPeriod(quint32 v) { m_diagnosticPeriod = v; }
    quint16 NumGroupTS() const { return m_numGroupTS; }
    void SetNumGroupTS(quint16 v) { m_numGroupTS = v; }
    quint16 NumGroupTIT() const { return m_numGroupTIT; }
    void SetNumGroupTIT(quint16 v) { m_numGroupTIT = v; }
    quint16 NumGroupTII() const { return m_numGroupTII; }
    void SetNumGroupTII(quint16 v) { m_numGroupTII = v; }
    TKompasControls& Controls() { return m_controls; }
    const TKompasControls& Controls() const { return m_controls; }
    void SetControls(const TKompasControls& v) { m_controls.Assign(v); }
    // Milliseconds; 0 = not set.
    quint32 QueryStatePeriod() const { return m_queryStatePeriod; }
    void SetQueryStatePeriod(quint32 v) { m_queryStatePeriod = v; }
    bool ListenOnIec104() const { return m_options & kListenOnIec104; }
    void SetListenOnIec104(bool v);

    // The options word as kompas.dat carries it; the document keeps only ListenOnIec104.
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 v) { m_options = v; }

private:
    static constexpr quint32 kListenOnIec104 = 0x01;

    TKompasMode m_mode;
    TKompasDevices m_devices{this};
    bool m_diagnostic;
    quint32 m_diagnosticPeriod;
    quint16 m_numGroupTS;
    quint16 m_numGroupTIT;
    quint16 m_numGroupTII;
    TKompasControls m_controls;
    quint32 m_queryStatePeriod;
    quint32 m_options;
};

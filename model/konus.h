/*
 * Konus driver model: a group item (group number and IEC address) reused by two collection
 * classes, a KP device with TS, TIT and TU group lists, a device collection carrying the settings
 * all KPs share, and the standalone PU-PU link with its own TS and TIT lists. Boolean settings
 * such as DisableModemProto, UseRadio and ListenOnIec104 are bits of a per-class Options word,
 * read through inline getters and written through setters in the source file. Classes whose fields
 * lack initializers get their first values from SetDefaults, which their constructors call.
 */
#pragma once

#include "model/persistent.h"

// One group of a Konus KP or of the Konus PU-PU link.
class TKonusGroup : public TCollectionItem
{
public:
    explicit TKonusGroup(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    // Virtual, so code holding a TCollectionItem pointer gets this class's table; a subclass must
    // override it again to be reported as itself.
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint16 GrpNum() const { return m_grpNum; }
    void SetGrpNum(quint16 v) { m_grpNum = v; }
    quint32 IecAddr() const { return m_iecAddr; }
    void SetIecAddr(quint32 v) { m_iecAddr = v; }

private:
    quint16 m_grpNum = 1;
    quint32 m_iecAddr = 1;
};

class TKonusGroups : public TCollectionOf<TKonusGroup>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The groups of the PU-PU link: the same items under a class name of their own.
class TKonusPuPuGrp : public TCollectionOf<TKonusGroup>
{
public:
    // Items and accessors come from the same TCollectionOf<TKonusGroup> base as TKonusGroups; only
    // the registered class name differs.
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// One Konus KP polled by the controller.
class TKonus : public TCollectionItem
{
public:
    // Bit masks of Options. They are local to this class; the Konus collection and the PU-PU link
    // number their own flags separately.
    enum : quint32 { OptDisableModemProto = 0x01 };

    explicit TKonus(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Raw access to the whole word, including bits that have no boolean view; SetOptions replaces
    // every bit at once, DisableModemProto included.
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 v) { m_options = v; }

    quint8 KpAddr() const { return m_kpAddr; }
    void SetKpAddr(quint8 v) { m_kpAddr = v; }
    bool DisableModemProto() const { return m_options & OptDisableModemProto; }
    void SetDisableModemProto(bool v);
    TKonusGroups& TSGroups() { return m_tsGroups; }
    const TKonusGroups& TSGroups() const { return m_tsGroups; }
    void SetTSGroups(const TKonusGroups& v) { m_tsGroups.Assign(v); }
    TKonusGroups& TITGroups() { return m_titGroups; }
    const TKonusGroups& TITGroups() const { return m_titGroups; }
    void SetTITGroups(const TKonusGroups& v) { m_titGroups.Assign(v); }
    TKonusGroups& TUGroups() { return m_tuGroups; }
    const TKonusGroups& TUGroups() const { return m_tuGroups; }
    void SetTUGroups(const TKonusGroups& v) { m_tuGroups.Assign(v); }
    // Seconds.
    quint16 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint16 v) { m_linkTimeout = v; }
    quint16 ReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(quint16 v) { m_receiveTimeout = v; }
    // Seconds.
    quint32 DataTopicalTime() const { return m_dataTopicalTime; }
    void SetDataTopicalTime(quint32 v) { m_dataTopicalTime = v; }
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }

private:
    quint32 m_options = 0;
    quint8 m_kpAddr = 1;
    TKonusGroups m_tsGroups;
    TKonusGroups m_titGroups;
    TKonusGroups m_tuGroups;
    quint16 m_linkTimeout = 300;
    quint16 m_receiveTimeout = 1000;
    quint32 m_dataTopicalTime = 300;
    quint32 m_linkStateIecAddr = 0;
    quint32 m_dgmCounterIecAddr = 0;
    quint32 m_errCounterIecAddr = 0;
};

// The Konus KPs of a controller and the settings they share.
class TKonusDevices : public TCollectionOf<TKonus>
{
public:
    // ListenOnIec104 is 0x02 here but 0x01 in TKonusPuPu, so masks must not be mixed between the
    // two classes.
    enum : quint32 { OptUseRadio = 0x01, OptListenOnIec104 = 0x02 };

    // The scalar fields below have no initializers; this call gives them their first values.
    TKonusDevices() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Factory values of the shared settings; the devices stay.
    void SetDefaults();

    // The whole shared word, with both the UseRadio and ListenOnIec104 bits; SetOptions overwrites
    // both.
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 v) { m_options = v; }

    quint32 RTSPause() const { return m_rtsPause; }
    void SetRTSPause(quint32 v) { m_rtsPause = v; }
    quint8 RTSActiveValue() const { return m_rtsActiveValue; }
    void SetRTSActiveValue(quint8 v) { m_rtsActiveValue = v; }
    // True when bit 0x01 is set; with Options 0x03, UseRadio and ListenOnIec104 are both true.
    bool UseRadio() const { return m_options & OptUseRadio; }
    void SetUseRadio(bool v);
    bool ListenOnIec104() const { return m_options & OptListenOnIec104; }
    void SetListenOnIec104(bool v);
    bool TsRadioEnabled() const { return m_tsRadioEnabled; }
    void SetTsRadioEnabled(bool v) { m_tsRadioEnabled = v; }
    quint32 TsRadioAddr() const { return m_tsRadioAddr; }
    void SetTsRadioAddr(quint32 v) { m_tsRadioAddr = v; }

private:
    quint32 m_options;
    quint32 m_rtsPause;
    quint8 m_rtsActiveValue;
    bool m_tsRadioEnabled;
    quint32 m_tsRadioAddr;
};

// The Konus PU-PU link of a controller.
class TKonusPuPu : public TPersistent
{
public:
    // Only one flag bit is defined for this class.
    enum : quint32 { OptListenOnIec104 = 0x01 };

    // As in TKonusDevices, SetDefaults supplies the first values of the scalar fields, which have
    // no initializers.
    TKonusPuPu() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Factory values, with both group lists emptied and the options word 0.
    void SetDefaults();

    // SetOptions replaces the whole word; ListenOnIec104 then follows bit 0x01 of whatever was
    // set.
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 v) { m_options = v; }

    bool ListenOnIec104() const { return m_options & OptListenOnIec104; }
    void SetListenOnIec104(bool v);
    TKonusPuPuGrp& TSGroups() { return m_tsGroups; }
    const TKonusPuPuGrp& TSGroups() const { return m_tsGroups; }
    void SetTSGroups(const TKonusPuPuGrp& v) { m_tsGroups.Assign(v); }
    TKonusPuPuGrp& TITGroups() { return m_titGroups; }
    const TKonusPuPuGrp& TITGroups() const { return m_titGroups; }
    void SetTITGroups(const TKonusPuPuGrp& v) { m_titGroups.Assign(v); }
    // Seconds.
    quint16 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint16 v) { m_linkTimeout = v; }
    quint16 ReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(quint16 v) { m_receiveTimeout = v; }
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }

private:
    quint32 m_options;
    // Both lists use TKonusPuPuGrp rather than TKonusGroups, so they carry their own class name
    // while holding TKonusGroup items.
    TKonusPuPuGrp m_tsGroups;
    TKonusPuPuGrp m_titGroups;
    // LinkTimeout is in seconds according to its accessor; SetDefaults puts 300 here and 100 in
    // ReceiveTimeout.
    quint16 m_linkTimeout;
    quint16 m_receiveTimeout;
    quint32 m_linkStateIecAddr;
    quint32 m_dgmCounterIecAddr;
    quint32 m_errCounterIecAddr;
};

/*
 * Declares the modem settings object: plain getters and setters over fields whose widths match the
 * published integer kinds. Every starting value is set by SetDefaults rather than in the
 * declarations, so the constructor's call is what makes a new object complete.
 */
#pragma once

#include "model/persistent.h"

// Modem settings of a controller. Times are in milliseconds unless noted.
class TModemProps : public TPersistent
{
public:
    // Without this call the fields would hold no defined values.
    TModemProps() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void SetDefaults();

    quint8 Address() const { return m_address; }
    void SetAddress(quint8 v) { m_address = v; }
    quint16 ReadTimeout() const { return m_readTimeout; }
    void SetReadTimeout(quint16 v) { m_readTimeout = v; }
    // Only 16 bits, so the largest timeout this can hold is 65535 ms, about 65.5 seconds; the Fn2
    // timeout below is 32-bit.
    quint16 ActivityTimeout() const { return m_activityTimeout; }
    void SetActivityTimeout(quint16 v) { m_activityTimeout = v; }
    quint32 ActivityTimeoutFn2() const { return m_activityTimeoutFn2; }
    void SetActivityTimeoutFn2(quint32 v) { m_activityTimeoutFn2 = v; }
    // A 32-bit boolean: zero is false, any other value true (pages store -1).
    qint32 UseTimeoutFn2() const { return m_useTimeoutFn2; }
    void SetUseTimeoutFn2(qint32 v) { m_useTimeoutFn2 = v; }
    quint16 TraceFlags() const { return m_traceFlags; }
    void SetTraceFlags(quint16 v) { m_traceFlags = v; }
    bool LevelQueryEnabled() const { return m_levelQueryEnabled; }
    void SetLevelQueryEnabled(bool v) { m_levelQueryEnabled = v; }
    quint32 IecAddrLevel() const { return m_iecAddrLevel; }
    void SetIecAddrLevel(quint32 v) { m_iecAddrLevel = v; }
    // Seconds.
    quint16 LevelQueryPeriod() const { return m_levelQueryPeriod; }
    void SetLevelQueryPeriod(quint16 v) { m_levelQueryPeriod = v; }

private:
    quint8 m_address;
    quint16 m_readTimeout;
    quint16 m_activityTimeout;
    quint32 m_activityTimeoutFn2;
    qint32 m_useTimeoutFn2;
    quint16 m_traceFlags;
    bool m_levelQueryEnabled;
    quint32 m_iecAddrLevel;
    quint16 m_levelQueryPeriod;
};

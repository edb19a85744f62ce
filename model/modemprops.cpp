/*
 * Publishes the controller's modem settings under their document names and supplies their starting
 * values. UseTimeoutFn2 alone is registered through bool32 as a 32-bit flag, while
 * LevelQueryEnabled uses the one-byte boolean kind.
 */
#include "model/modemprops.h"

#include "model/proptable.h"

const TClassInfo& TModemProps::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModemProps>(QStringLiteral("TModemProps"), TPersistent::staticClassInfo())
            .integer("Address", &TModemProps::m_address)
            .integer("ReadTimeout", &TModemProps::m_readTimeout)
            .integer("ActivityTimeout", &TModemProps::m_activityTimeout)
            .integer("ActivityTimeoutFn2", &TModemProps::m_activityTimeoutFn2)
            .bool32("UseTimeoutFn2", &TModemProps::m_useTimeoutFn2)
            .integer("TraceFlags", &TModemProps::m_traceFlags)
            .boolean("LevelQueryEnabled", &TModemProps::m_levelQueryEnabled)
            .integer("IecAddrLevel", &TModemProps::m_iecAddrLevel)
            .integer("LevelQueryPeriod", &TModemProps::m_levelQueryPeriod)
            .build();
    return info;
}

// Called from the constructor, since the members have no initializers; 60000 ms, one minute, still
// fits the 16-bit ActivityTimeout.
void TModemProps::SetDefaults()
{
    m_address = 1;
    m_readTimeout = 1000;
    m_activityTimeout = 60000;
    m_activityTimeoutFn2 = 30000;
    m_useTimeoutFn2 = 0;
    m_traceFlags = 0;
    m_levelQueryEnabled = false;
    m_iecAddrLevel = 4001;
    m_levelQueryPeriod = 1;
}

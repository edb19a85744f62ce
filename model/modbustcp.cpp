/*
 * Publishes the Modbus TCP peer's settings under their document names, gives a new peer its
 * starting values and builds the short label shown for it in lists. The constructor calls
 * SetDefaults, so every field has a value before anything reads it.
 */
#include "model/modbustcp.h"

#include "model/proptable.h"

const TClassInfo& TModbusTCPDevice::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TModbusTCPDevice>(QStringLiteral("TModbusTCPDevice"),
                                                                       TCollectionItem::staticClassInfo())
                                       .boolean("Slave", &TModbusTCPDevice::m_slave)
                                       .string("IP", &TModbusTCPDevice::m_ip)
                                       .integer("Port", &TModbusTCPDevice::m_port)
                                       .integer("DeviceAddress", &TModbusTCPDevice::m_deviceAddress)
                                       .integer("ReqPeriod", &TModbusTCPDevice::m_reqPeriod)
                                       .integer("AnsTimeout", &TModbusTCPDevice::m_ansTimeout)
                                       .integer("TSCount", &TModbusTCPDevice::m_tsCount)
                                       .integer("VAK_LinkUP", &TModbusTCPDevice::m_vakLinkUp)
                                       .integer("TS_Address", &TModbusTCPDevice::m_tsAddress)
                                       .itemFactory()
                                       .build();
    return info;
}

// The members have no in-class initializers, so the constructor relies on this call to give each
// one a value: for example, a 1500 ms reply timeout and a request period of 0.
void TModbusTCPDevice::SetDefaults()
{
    m_slave = false;
    m_ip = QStringLiteral("192.168.0.101");
    m_port = 502;
    m_deviceAddress = 1;
    m_reqPeriod = 0;
    m_ansTimeout = 1500;
    m_tsCount = 1;
    m_vakLinkUp = 0;
    m_tsAddress = 0;
}

// With the defaults this gives "M;", then the IP, then ":502;1"; a slave starts with "S;" instead.
QString TModbusTCPDevice::GetDisplayName() const
{
    // Concatenated rather than QString::arg: an address typed as "%2" must not be substituted.
    return QLatin1String(m_slave ? "S;" : "M;") + m_ip + QLatin1Char(':') + QString::number(m_port) +
           QLatin1Char(';') + QString::number(m_deviceAddress);
}

const TClassInfo& TModbusTCPDevices::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TModbusTCPDevices>(QStringLiteral("TModbusTCPDevices"),
                                                                        TCollection::staticClassInfo())
                                       .build();
    return info;
}

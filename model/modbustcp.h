#pragma once

#include "model/persistent.h"

class TBinaryWriter;
class TDataFile;

// A Modbus TCP peer of the controller.
class TModbusTCPDevice : public TCollectionItem
{
public:
    explicit TModbusTCPDevice(TCollection* collection) : TCollectionItem(collection) { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void SetDefaults();
    // "M" or "S", then ";IP:Port;DeviceAddress", e.g. M;192.168.0.101:502;1.
    QString GetDisplayName() const;
    QString DisplayName() const override { return GetDisplayName(); }

    // The controller is the slave rather than the master.
    bool Slave() const { return m_slave; }
    void SetSlave(bool v) { m_slave = v; }
    const QString& IP() const { return m_ip; }
    void SetIP(const QString& v) { m_ip = v; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 v) { m_port = v; }
    // Modbus unit address.
    quint8 DeviceAddress() const { return m_deviceAddress; }
    void SetDeviceAddress(quint8 v) { m_deviceAddress = v; }
    // Milliseconds.
    quint32 ReqPeriod() const { return m_reqPeriod; }
    void SetReqPeriod(quint32 v) { m_reqPeriod = v; }
    // Milliseconds.
    quint32 AnsTimeout() const { return m_ansTimeout; }
    void SetAnsTimeout(quint32 v) { m_ansTimeout = v; }
    quint16 TSCount() const { return m_tsCount; }
    void SetTSCount(quint16 v) { m_tsCount = v; }
    // IEC address of the link state.
    quint32 VAK_LinkUP() const { return m_vakLinkUp; }
    void SetVAK_LinkUP(quint32 v) { m_vakLinkUp = v; }
    // IEC address of the first TS value.
    quint32 TS_Address() const { return m_tsAddress; }
    void SetTS_Address(quint32 v) { m_tsAddress = v; }

private:
    bool m_slave;
    QString m_ip;
    quint16 m_port;
    quint8 m_deviceAddress;
    quint32 m_reqPeriod;
    quint32 m_ansTimeout;
    quint16 m_tsCount;
    quint32 m_vakLinkUp;
    quint32 m_tsAddress;
};

class TModbusTCPDevices : public TCollectionOf<TModbusTCPDevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // modbustcp.dat: every device of the list.
    void WriteModbusTcpDat(TBinaryWriter& stream) const;
    void ReadModbusTcpDat(TDataFile& file);
};

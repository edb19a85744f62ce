#pragma once

#include "model/persistent.h"

// Where a Modbus object lives in the device; the document writes the bare identifiers.
enum class TModbusLocationType : quint8 { Coil, HoldingRegister };

// Count objects from StartingAddress in the device, read into local memory from SourceAddress.
class TModbusSubscription : public TCollectionItem
{
public:
    explicit TModbusSubscription(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TModbusLocationType LocationType() const { return m_locationType; }
    void SetLocationType(TModbusLocationType v) { m_locationType = v; }
    quint16 SourceAddress() const { return m_sourceAddress; }
    void SetSourceAddress(quint16 v) { m_sourceAddress = v; }
    quint16 StartingAddress() const { return m_startingAddress; }
    void SetStartingAddress(quint16 v) { m_startingAddress = v; }
    quint16 Count() const { return m_count; }
    void SetCount(quint16 v) { m_count = v; }

private:
    TModbusLocationType m_locationType = TModbusLocationType::Coil;
    quint16 m_sourceAddress = 1;
    quint16 m_startingAddress = 1;
    quint16 m_count = 1;
};

class TModbusSubscriptions : public TCollectionOf<TModbusSubscription>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// A Modbus RTU device polled by the controller.
class TModbusDevice : public TCollectionItem
{
public:
    explicit TModbusDevice(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint8 Address() const { return m_address; }
    void SetAddress(quint8 v) { m_address = v; }
    // Largest message length.
    quint16 MaxCount() const { return m_maxCount; }
    void SetMaxCount(quint16 v) { m_maxCount = v; }
    TModbusSubscriptions& Subscrs() { return m_subscrs; }
    const TModbusSubscriptions& Subscrs() const { return m_subscrs; }
    void SetSubscrs(const TModbusSubscriptions& v) { m_subscrs.Assign(v); }
    // A disabled device stays in the document but is left out of the controller's files.
    bool Disabled() const { return m_disabled; }
    void SetDisabled(bool v) { m_disabled = v; }

private:
    quint8 m_address = 1;
    quint16 m_maxCount = 128;
    TModbusSubscriptions m_subscrs;
    bool m_disabled = false;
};

class TModbusDevices : public TCollectionOf<TModbusDevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // The devices that are written to the controller.
    int EnabledCount() const;
};

// The Modbus RTU block of a controller.
class TModbus : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TModbusDevices& Devices() { return m_devices; }
    const TModbusDevices& Devices() const { return m_devices; }
    void SetDevices(const TModbusDevices& v) { m_devices.Assign(v); }

private:
    TModbusDevices m_devices;
};

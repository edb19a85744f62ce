// modbus.dat: the Modbus RTU devices the controller polls. Disabled devices are left out.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

namespace {
// The field name under which a device count above 255 is refused.
const QString kDeviceCountField = QStringLiteral("Число устройств MODBUS");
// Formatted with the device's address, so the message points at the device whose subscription list
// is too long.
const QString kSubscriptionCountField = QStringLiteral("Число подписок устройства MODBUS с адресом %d");

constexpr quint16 kModbusDatVersion = 1;

struct TLocationCode
{
    TModbusLocationType value;
    quint8 code;
};
// One code per location type; writeDevice maps type to code and readDevice maps code back, so both
// directions use this table.
constexpr TLocationCode kLocationCodes[] = {
    {TModbusLocationType::Coil, 0},
    {TModbusLocationType::HoldingRegister, 1},
};

quint8 locationCode(TModbusLocationType value)
{
    // A linear scan over the table's entries; the first match wins.
    for (const TLocationCode& entry : kLocationCodes) {
        if (entry.value == value)
            return entry.code;
    }
    return kLocationCodes[0].code; // the enumeration has no other values
}

void writeDevice(TBinaryWriter& stream, const TModbusDevice& device)
{
    // Record: address byte, MaxCount word, subscription count byte, then seven bytes per
    // subscription, so two subscriptions make 4 + 14 = 18 bytes.
    stream.writeU8(device.Address());
    stream.writeU16(device.MaxCount());
    const TModbusSubscriptions& subscrs = device.Subscrs();
    requireFieldRange(subscrs.Count(), 0, kMaxUInt8, Format(kSubscriptionCountField, device.Address()));
    stream.writeU8(quint8(subscrs.Count()));
    for (int i = 0; i < subscrs.Count(); ++i) {
        const TModbusSubscription& subscr = *subscrs.Items(i);
        // The firmware's order, not the document's: the local address comes last.
        stream.writeU8(locationCode(subscr.LocationType()));
        stream.writeU16(subscr.StartingAddress());
        stream.writeU16(subscr.Count());
        stream.writeU16(subscr.SourceAddress());
    }
}

// Each record is read whole before its item is made, so a file that ends early leaves no half-read item.
void readDevice(TDataFile& file, TModbusDevices& devices)
{
    const quint8 address = quint8(file.ReadByte());
    const quint16 maxCount = quint16(file.ReadWord());
    const quint32 subscrCount = file.ReadByte();

    TModbusDevice& device = *devices.Add();
    device.SetAddress(address);
    device.SetMaxCount(maxCount);
    for (quint32 i = 0; i < subscrCount; ++i) {
        const quint8 code = quint8(file.ReadByte());
        const quint16 startingAddress = quint16(file.ReadWord());
        const quint16 count = quint16(file.ReadWord());
        const quint16 sourceAddress = quint16(file.ReadWord());

        // Each subscription's fields are likewise read whole before its item is added.
        TModbusSubscription& subscr = *device.Subscrs().Add();
        // An unknown code keeps the new subscription's location.
        for (const TLocationCode& entry : kLocationCodes) {
            if (entry.code == code)
                subscr.SetLocationType(entry.value);
        }
        subscr.SetStartingAddress(startingAddress);
        subscr.SetCount(count);
        subscr.SetSourceAddress(sourceAddress);
    }
}
} // namespace

void TTervix::WriteModbusDat(TBinaryWriter& stream) const
{
    const TModbusDevices& devices = m_modbus.Devices();
    stream.writeU16(kModbusDatVersion);
    // The count written is of enabled devices only and must equal the records the loop below
    // writes, since that loop skips Disabled() devices.
    const int count = devices.EnabledCount();
    requireFieldRange(count, 0, kMaxUInt8, kDeviceCountField);
    stream.writeU8(quint8(count));
    for (int i = 0; i < devices.Count(); ++i) {
        const TModbusDevice& device = *devices.Items(i);
        if (!device.Disabled())
            writeDevice(stream, device);
    }
}

void TTervix::ReadModbusDat(TDataFile& file)
{
    TModbusDevices& devices = m_modbus.Devices();
    // Cleared before the version check, so a file refused for its version leaves no devices.
    devices.Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kModbusDatVersion);

    const quint32 count = file.ReadByte();
    for (quint32 i = 0; i < count; ++i)
        readDevice(file, devices);

    // After the body, so a newer file's devices are still read before the error is raised.
    requireMaxVersion(version, kModbusDatVersion);
}

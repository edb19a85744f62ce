// modbustcp.dat: the Modbus TCP peers of the controller, every one of them.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/modbustcp.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"

namespace {
const QString kDeviceCountField = QStringLiteral("Число устройств MODBUS TCP");

constexpr quint16 kModbusTcpDatVersion = 1;
} // namespace

void TModbusTCPDevices::WriteModbusTcpDat(TBinaryWriter& stream) const
{
    stream.writeU16(kModbusTcpDatVersion);
    requireFieldRange(Count(), 0, kMaxUInt8, kDeviceCountField);
    stream.writeU8(quint8(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TModbusTCPDevice& device = *Items(i);
        stream.writeU8(device.Slave() ? 1 : 0);
        stream.writeIP(device.IP());
        stream.writeU16(device.Port());
        stream.writeU8(device.DeviceAddress());
        stream.writeU32(device.ReqPeriod());
        stream.writeU32(device.AnsTimeout());
        stream.writeU16(device.TSCount());
        stream.writeU32(device.VAK_LinkUP());
        stream.writeU32(device.TS_Address());
    }
}

void TModbusTCPDevices::ReadModbusTcpDat(TDataFile& file)
{
    Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kModbusTcpDatVersion);
    // Unlike the other files, a newer one is not read at all, so there is nothing of it to take.
    refuseNewerVersion(version, kModbusTcpDatVersion);

    const quint32 count = file.ReadByte();
    for (quint32 i = 0; i < count; ++i) {
        // Read whole before the device is made, so a file that ends early leaves no half-read device.
        const bool slave = file.ReadByte() == 1;
        const QString ip = file.readIP();
        const quint16 port = quint16(file.ReadWord());
        const quint8 deviceAddress = quint8(file.ReadByte());
        const quint32 reqPeriod = file.ReadDWord();
        const quint32 ansTimeout = file.ReadDWord();
        const quint16 tsCount = quint16(file.ReadWord());
        const quint32 vakLinkUp = file.ReadDWord();
        const quint32 tsAddress = file.ReadDWord();

        TModbusTCPDevice& device = *Add();
        device.SetSlave(slave);
        device.SetIP(ip);
        device.SetPort(port);
        device.SetDeviceAddress(deviceAddress);
        device.SetReqPeriod(reqPeriod);
        device.SetAnsTimeout(ansTimeout);
        device.SetTSCount(tsCount);
        device.SetVAK_LinkUP(vakLinkUp);
        device.SetTS_Address(tsAddress);
    }
}

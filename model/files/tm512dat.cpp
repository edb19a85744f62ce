// tm512.dat: the TM512 link, first device only. Of the two modem-protocol switches the file carries only
// the one of the current direction, as bit 0 of the options word.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
// Versions 1 to 3 are read and each write uses version 3. Version 2 added the TS condition value
// and address, and version 3 added the IEC wait.
constexpr quint16 kTm512DatVersion = 3;
constexpr quint16 kTm512DatVersionMin = 1;
// The versions that brought the stop condition and the IEC wait.
constexpr quint16 kTm512DatConditionVersion = 2;
constexpr quint16 kTm512DatIecWaitVersion = 3;
// Fails to compile if the written version moves past the newest field ReadTm512Dat reads.
static_assert(kTm512DatVersion == kTm512DatIecWaitVersion);

// A group is either in use with both values set or written as two zeros.
void writeGroup(bool enabled, quint8 count, quint32 startAddress, TBinaryWriter& stream)
{
    // E.g. an enabled group with count 8 and start address 0 is written as 0 and 0, so it reads
    // back disabled. The count, 8 bits in the model, takes 16 bits in the file.
    const bool used = enabled && count > 0 && startAddress > 0;
    stream.writeU16(used ? count : 0);
    stream.writeU32(used ? startAddress : 0);
}

struct TGroup
{
    bool enabled = false;
    quint8 count = 0;
    quint32 startAddress = 0;
};

// If either value is zero the group is off and the other value is dropped. A count above 255 is
// refused under the given field name, since the model keeps it in 8 bits.
TGroup readGroup(TDataFile& file, const char* field)
{
    const quint32 count = file.ReadWord();
    const quint32 startAddress = file.ReadDWord();
    if (count == 0 || startAddress == 0)
        return TGroup{};
    requireFieldRange(count, 0, kMaxUInt8, field);
    return TGroup{true, quint8(count), startAddress};
}
} // namespace

// The word after the version is the device count, 1 or 0. With no device the file ends there, and
// a model with several devices sends only the first.
void TTervix::WriteTm512Dat(TBinaryWriter& stream) const
{
    stream.writeU16(kTm512DatVersion);
    stream.writeU16(m_tm512Devices.Count() > 0 ? 1 : 0);
    if (m_tm512Devices.Count() == 0)
        return;
    const TTM512Device& device = *m_tm512Devices.Items(0);
    // The send period is checked and written only for a slave sending without the modem protocol;
    // otherwise 0 goes in its place.
    const bool sendsWithoutModem = device.SlaveMode() && device.NoModemProtoTx();
    requireFieldRange(device.PacketRecvTimeout(), kRecvTimeoutRange, "PacketRecvTimeout");
    const quint32 linkTimeout = secondsToMs(device.LinkTimeout(), "LinkTimeout");
    if (sendsWithoutModem)
        requireFieldRange(device.PacketSendPeriod(), kPacketSendPeriodRange, "PacketSendPeriod");

    // Bit 0 is derived from the switches here rather than trusted from the word.
    const bool noModem = device.SlaveMode() ? device.NoModemProtoTx() : device.NoModemProtoRx();
    quint32 options = device.Options() & ~quint32(TTM512Device::OptNoModemProto);
    if (noModem)
        options |= TTM512Device::OptNoModemProto;
    stream.writeU32(options);
    stream.writeU16(quint16(device.PacketRecvTimeout()));
    stream.writeU32(linkTimeout);
    stream.writeU16(sendsWithoutModem ? quint16(device.PacketSendPeriod()) : 0);
    writeGroup(device.TsGroupEnabled(), device.TsGroupCount(), device.TsGroupStartAddress(), stream);
    writeGroup(device.TITGroupEnabled(), device.TITGroupCount(), device.TITGroupStartAddress(), stream);
    stream.writeU32(device.LinkStateIecAddr());
    stream.writeU32(device.DgmCounterIecAddr());
    stream.writeU32(device.ErrCounterIecAddr());
    stream.writeU8(device.TsConditionValue());
    stream.writeU32(device.TsConditionAddress());
    stream.writeU32(device.IecWait());
}

void TTervix::ReadTm512Dat(TDataFile& file)
{
    m_tm512Devices.Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kTm512DatVersionMin);

    // Any nonzero device word makes exactly one device, and the writer never puts more than one in
    // the file.
    if (file.ReadWord() > 0) {
        TTM512Device& device = *m_tm512Devices.Add();
        device.SetOptions(file.ReadDWord());
        // The word says only whether the current direction runs without the modem protocol.
        const bool noModem = device.Options() & TTM512Device::OptNoModemProto;
        device.SetNoModemProtoRx(false);
        device.SetNoModemProtoTx(false);
        if (noModem) {
            if (device.SlaveMode())
                device.SetNoModemProtoTx(true);
            else
                device.SetNoModemProtoRx(true);
        }
        device.SetPacketRecvTimeout(file.ReadWord());
        device.SetLinkTimeout(file.ReadDWord() / kMillisecondsPerSecond);
        const quint16 sendPeriod = quint16(file.ReadWord());
        // The stored period is dropped unless the device is a slave sending without the modem
        // protocol, the same case in which the writer puts a real period there.
        if (device.SlaveMode() && device.NoModemProtoTx())
            device.SetPacketSendPeriod(sendPeriod);
        const TGroup ts = readGroup(file, "TsGroupCount");
        device.SetTsGroupEnabled(ts.enabled);
        if (ts.enabled) {
            device.SetTsGroupCount(ts.count);
            device.SetTsGroupStartAddress(ts.startAddress);
        }
        const TGroup tit = readGroup(file, "TITGroupCount");
        device.SetTITGroupEnabled(tit.enabled);
        if (tit.enabled) {
            device.SetTITGroupCount(tit.count);
            device.SetTITGroupStartAddress(tit.startAddress);
        }
        device.SetLinkStateIecAddr(file.ReadDWord());
        device.SetDgmCounterIecAddr(file.ReadDWord());
        device.SetErrCounterIecAddr(file.ReadDWord());
        // A version 1 file ends after the counter addresses, and a version 2 file ends after the
        // TS condition.
        if (version >= kTm512DatConditionVersion) {
            device.SetTsConditionValue(quint8(file.ReadByte()));
            device.SetTsConditionAddress(file.ReadDWord());
        }
        if (version >= kTm512DatIecWaitVersion)
            device.SetIecWait(file.ReadDWord());
    }

    requireMaxVersion(version, kTm512DatVersion);
}

// tm800a.dat: the TM800A link, first device only. The firmware wants the S-cycles grouped by kind, TS
// before TIT, whatever their order in the model.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
// The only version, so the minimum and maximum are equal: a newer file is still read whole and
// then reported as newer.
constexpr quint16 kTm800aDatVersion = 1;

// Walks all cycles once per kind and writes only those of the requested kind after their count.
// E.g. cycles TIT 3, TS 1, TIT 4 give count 1 and cycle 1, then count 2 and cycles 3 and 4. Each
// cycle takes five bytes: number (8 bits) and IEC address (32 bits).
void writeCycles(const TTM800ASCycles& cycles, bool tsType, TBinaryWriter& stream)
{
    const int count = tsType ? cycles.CountTS() : cycles.CountTIT();
    requireFieldRange(count, 0, kMaxUInt16, tsType ? "Число циклов ТС" : "Число циклов ТИТ");
    stream.writeU16(quint16(count));
    for (int i = 0; i < cycles.Count(); ++i) {
        const TTM800ASCycle* cycle = cycles.Items(i);
        if (cycle->TsType() != tsType)
            continue;
        stream.writeU8(cycle->SCNumber());
        stream.writeU32(cycle->IecAddr());
    }
}

// Appends each cycle with the given kind, so after a read the TS cycles of each list come before
// its TIT cycles.
void readCycles(TDataFile& file, bool tsType, TTM800ASCycles& cycles)
{
    const quint32 count = file.ReadWord();
    for (quint32 i = 0; i < count; ++i) {
        const quint8 number = quint8(file.ReadByte());
        const quint32 address = file.ReadDWord();
        TTM800ASCycle* cycle = cycles.Add();
        cycle->SetTsType(tsType);
        cycle->SetSCNumber(number);
        cycle->SetIecAddr(address);
    }
}
} // namespace

// With no device only the version word is written, which the reader detects by reaching the end of
// the file; otherwise only the first device is sent.
void TTervix::WriteTm800aDat(TBinaryWriter& stream) const
{
    stream.writeU16(kTm800aDatVersion);
    if (m_tm800aDevices.Count() == 0)
        return;
    const TTM800ADevice& device = *m_tm800aDevices.Items(0);
    requireFieldRange(device.PacketRecvTimeout(), kRecvTimeoutRange, "PacketRecvTimeout");
    requireFieldRange(device.PacketSendPeriod(), kPacketSendPeriodRange, "PacketSendPeriod");
    const quint32 linkTimeout = secondsToMs(device.LinkTimeout(), "LinkTimeout");

    stream.writeU32(device.Options());
    stream.writeU16(quint16(device.PacketRecvTimeout()));
    stream.writeU16(quint16(device.PacketSendPeriod()));
    stream.writeU32(linkTimeout);
    stream.writeU32(device.LinkStateIecAddr());
    stream.writeU32(device.DgmCounterIecAddr());
    stream.writeU32(device.ErrCounterIecAddr());
    // The four lists go in a fixed order, which ReadTm800aDat follows: received TS, received TIT,
    // sent TS, sent TIT.
    for (const TTM800ASCycles* cycles : {&device.RecvSCycles(), &device.SendSCycles()}) {
        writeCycles(*cycles, true, stream);
        writeCycles(*cycles, false, stream);
    }
    stream.writeU32(device.ReserveEnablePause());
}

void TTervix::ReadTm800aDat(TDataFile& file)
{
    m_tm800aDevices.Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kTm800aDatVersion);

    // A controller without a TM800A writes the version word alone.
    if (!file.atEnd()) {
        TTM800ADevice& device = *m_tm800aDevices.Add();
        device.SetOptions(file.ReadDWord());
        device.SetPacketRecvTimeout(file.ReadWord());
        device.SetPacketSendPeriod(file.ReadWord());
        // The file holds milliseconds and the model whole seconds, so any remainder is dropped.
        device.SetLinkTimeout(file.ReadDWord() / kMillisecondsPerSecond);
        device.SetLinkStateIecAddr(file.ReadDWord());
        device.SetDgmCounterIecAddr(file.ReadDWord());
        device.SetErrCounterIecAddr(file.ReadDWord());
        for (TTM800ASCycles* cycles : {&device.RecvSCycles(), &device.SendSCycles()}) {
            readCycles(file, true, *cycles);
            readCycles(file, false, *cycles);
        }
        device.SetReserveEnablePause(file.ReadDWord());
    }

    requireMaxVersion(version, kTm800aDatVersion);
}

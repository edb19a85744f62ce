// konus.dat: the Konus KPs the controller polls and the settings they share. konpu.dat: the Konus PU-PU
// link. The groups' descriptions stay in the document.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
// The writer always writes kKonusDatVersion; the reader takes 1 to 3, and a version 1 file ends
// after its devices.
constexpr quint16 kKonusDatVersion = 3;
constexpr quint16 kKonusDatVersionMin = 1;
// The versions that brought the common settings and the radio TS address.
constexpr quint16 kKonusDatCommonVersion = 2;
constexpr quint16 kKonusDatRadioVersion = 3;
// Raising kKonusDatVersion without a matching version gate in ReadKonusDat stops the build here.
static_assert(kKonusDatVersion == kKonusDatRadioVersion);

// ReadKonPuDat requires at least this version and, after reading the body, at most it.
constexpr quint16 kKonPuDatVersion = 1;
// The firmware reads a list of links; the controller has one.
constexpr quint8 kKonPuBlockCount = 1;

// A KP's groups carry a one-byte block number.
void writeKonusGroups(TBinaryWriter& stream, const TKonusGroups& groups, const char* list)
{
    // More than 255 groups, or a group number above 255, throws before that byte is written rather
    // than being cut to 8 bits.
    writeCount8(stream, groups.Count(), list);
    for (int i = 0; i < groups.Count(); ++i) {
        const TKonusGroup& group = *groups.Items(i);
        requireFieldRange(group.GrpNum(), 0, kMaxUInt8, "GrpNum");
        stream.writeU8(quint8(group.GrpNum()));
        stream.writeU32(group.IecAddr());
    }
}

void readKonusGroups(TDataFile& file, TKonusGroups& groups)
{
    // The count byte caps a list at 255; each entry is five bytes, so 3 groups take 1 + 15 = 16
    // bytes.
    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TKonusGroup& group = *groups.Add();
        group.SetGrpNum(quint16(file.ReadByte()));
        group.SetIecAddr(file.ReadDWord());
    }
}

// The PU-PU link's groups keep the whole number: first word and word count in its two bytes.
void writePuPuGroups(TBinaryWriter& stream, const TKonusPuPuGrp& groups, const char* list)
{
    writeCount8(stream, groups.Count(), list);
    for (int i = 0; i < groups.Count(); ++i) {
        const TKonusGroup& group = *groups.Items(i);
        stream.writeU16(group.GrpNum());
        stream.writeU32(group.IecAddr());
    }
}

void readPuPuGroups(TDataFile& file, TKonusPuPuGrp& groups)
{
    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TKonusGroup& group = *groups.Add();
        // The 16-bit word is kept as it is, unlike readKonusGroups, which widens a single byte.
        group.SetGrpNum(quint16(file.ReadWord()));
        group.SetIecAddr(file.ReadDWord());
    }
}

// Field order must match readKonus exactly: address byte, options, receive time-out word, four
// 32-bit fields, three group lists, then the topical time.
void writeKonus(TBinaryWriter& stream, const TKonus& device)
{
    stream.writeU8(device.KpAddr());
    stream.writeU32(device.Options());
    stream.writeU16(device.ReceiveTimeout());
    // Seconds go out as milliseconds: 30 s is written as 30000 and comes back as 30 through
    // msToSeconds16.
    stream.writeU32(quint32(device.LinkTimeout()) * kMillisecondsPerSecond);
    stream.writeU32(device.LinkStateIecAddr());
    stream.writeU32(device.DgmCounterIecAddr());
    stream.writeU32(device.ErrCounterIecAddr());
    writeKonusGroups(stream, device.TSGroups(), "TSGroups");
    writeKonusGroups(stream, device.TITGroups(), "TITGroups");
    writeKonusGroups(stream, device.TUGroups(), "TUGroups");
    // secondsToMs refuses a time outside kSecondsAsMsRange under the name DataTopicalTime.
    stream.writeU32(secondsToMs(device.DataTopicalTime(), "DataTopicalTime"));
}

void readKonus(TDataFile& file, TKonus& device)
{
    device.SetKpAddr(quint8(file.ReadByte()));
    device.SetOptions(file.ReadDWord());
    device.SetReceiveTimeout(quint16(file.ReadWord()));
    // Whole seconds only: 1500 ms reads as 1 s, and more than 65535 s throws.
    device.SetLinkTimeout(msToSeconds16(file.ReadDWord(), "LinkTimeout"));
    device.SetLinkStateIecAddr(file.ReadDWord());
    device.SetDgmCounterIecAddr(file.ReadDWord());
    device.SetErrCounterIecAddr(file.ReadDWord());
    readKonusGroups(file, device.TSGroups());
    readKonusGroups(file, device.TITGroups());
    readKonusGroups(file, device.TUGroups());
    // Plain division with no range check: 2500 ms becomes 2 s.
    device.SetDataTopicalTime(file.ReadDWord() / kMillisecondsPerSecond);
}
} // namespace

void TTervix::WriteKonusDat(TBinaryWriter& stream) const
{
    const TKonusDevices& devices = m_konusDevices;
    // Layout: version word, device count byte, the device records, then the common settings and
    // the radio address.
    stream.writeU16(kKonusDatVersion);
    writeCount8(stream, devices.Count(), "KonusDevices");
    for (int i = 0; i < devices.Count(); ++i)
        writeKonus(stream, *devices.Items(i));
    stream.writeU32(devices.Options());
    stream.writeU8(devices.RTSActiveValue());
    stream.writeU32(devices.RTSPause());
    // A disabled radio TS goes out as 0, which ReadKonusDat takes as disabled.
    stream.writeU32(devices.TsRadioEnabled() ? devices.TsRadioAddr() : 0);
}

void TTervix::ReadKonusDat(TDataFile& file)
{
    TKonusDevices& devices = m_konusDevices;
    // Cleared and reset first, so the fields an older version lacks keep their defaults.
    devices.Clear();
    devices.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kKonusDatVersionMin);

    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i)
        readKonus(file, *devices.Add());
    if (version >= kKonusDatCommonVersion) {
        devices.SetOptions(file.ReadDWord());
        devices.SetRTSActiveValue(quint8(file.ReadByte()));
        devices.SetRTSPause(file.ReadDWord());
    }
    if (version >= kKonusDatRadioVersion) {
        // Zero means no radio TS; the address then stays at its default.
        const quint32 radioAddr = file.ReadDWord();
        devices.SetTsRadioEnabled(radioAddr != 0);
        if (radioAddr != 0)
            devices.SetTsRadioAddr(radioAddr);
    }

    // Checked last: a newer file is taken as far as the known fields reach, then ENewerVersion is
    // thrown.
    requireMaxVersion(version, kKonusDatVersion);
}

void TTervix::WriteKonPuDat(TBinaryWriter& stream) const
{
    const TKonusPuPu& link = m_konusPuPu;
    stream.writeU16(kKonPuDatVersion);
    stream.writeU8(kKonPuBlockCount);
    stream.writeU32(link.Options());
    stream.writeU16(link.ReceiveTimeout());
    stream.writeU32(quint32(link.LinkTimeout()) * kMillisecondsPerSecond);
    writePuPuGroups(stream, link.TSGroups(), "TSGroups");
    writePuPuGroups(stream, link.TITGroups(), "TITGroups");
    stream.writeU32(link.LinkStateIecAddr());
    stream.writeU32(link.DgmCounterIecAddr());
    stream.writeU32(link.ErrCounterIecAddr());
}

void TTervix::ReadKonPuDat(TDataFile& file)
{
    TKonusPuPu& link = m_konusPuPu;
    // A file with zero blocks leaves the link at its defaults.
    link.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kKonPuDatVersion);

    // Should a file hold several links, the last one is the one kept.
    const int blocks = int(file.ReadByte());
    for (int block = 0; block < blocks; ++block) {
        link.SetDefaults();
        link.SetOptions(file.ReadDWord());
        link.SetReceiveTimeout(quint16(file.ReadWord()));
        link.SetLinkTimeout(msToSeconds16(file.ReadDWord(), "LinkTimeout"));
        readPuPuGroups(file, link.TSGroups());
        readPuPuGroups(file, link.TITGroups());
        link.SetLinkStateIecAddr(file.ReadDWord());
        link.SetDgmCounterIecAddr(file.ReadDWord());
        link.SetErrCounterIecAddr(file.ReadDWord());
    }

    // As in ReadKonusDat, the max check comes after the body is read.
    requireMaxVersion(version, kKonPuDatVersion);
}

// tk113.dat: the TK113 block. Version 1 had a layout of its own, which is still read.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

namespace {
// Filled with the 1-based record number and the execution time as it would go into the file, in
// milliseconds or as a decont code.
const QString kInvalidExecTime = QStringLiteral("Неверное \"время выполнения ТУ\" в ТК113 (# %u): %u");

// Files of versions 1 to 3 are read, and each write uses version 3.
constexpr quint16 kTk113DatVersion = 3;
constexpr quint16 kTk113DatVersionMin = 1;
// The version that brought the current layout (with the TU channel count) and the one that brought the
// reserve pause.
constexpr quint16 kTk113DatLayoutVersion = 2;
constexpr quint16 kTk113DatReservePauseVersion = 3;
// Ties the written version to the newest layout the reader handles, so raising kTk113DatVersion
// without a matching step in ReadTk113Dat fails to compile.
static_assert(kTk113DatVersion == kTk113DatReservePauseVersion);

// The firmware takes the execution time as a signed 16-bit number.
constexpr quint32 kMaxExecTime = 32767;

// Deconts take the TU execution time as a code, not in milliseconds.
struct TDecontCode
{
    quint16 execTime;
    quint16 code;
};
// Only these three times have a code of their own. Any other time goes out as code 4, and code 4
// or any unknown code comes back as 8000 ms, so a decont record with 5000 ms reads back as 8000.
constexpr TDecontCode kDecontCodes[] = {{2000, 1}, {4000, 2}, {6000, 3}};
constexpr quint16 kDecontOtherCode = 4;
constexpr quint16 kDecontOtherExecTime = 8000;

// Without deconts the time goes to the file unchanged in milliseconds, e.g. 2500 stays 2500; with
// deconts it becomes a code, e.g. 4000 becomes 2.
quint32 execTimeToFile(quint16 execTime, bool decont)
{
    if (!decont)
        return execTime;
    for (const TDecontCode& entry : kDecontCodes) {
        if (entry.execTime == execTime)
            return entry.code;
    }
    return kDecontOtherCode;
}

quint16 execTimeFromFile(quint16 value, bool decont)
{
    if (!decont)
        return value;
    for (const TDecontCode& entry : kDecontCodes) {
        if (entry.code == value)
            return entry.execTime;
    }
    return kDecontOtherExecTime;
}

// After the count byte, each group takes seven bytes: KP number (8 bits), port (16 bits) and IEC
// address (32 bits).
void writeGroups(TBinaryWriter& stream, const TTK113Groups& groups, const char* list)
{
    writeCount8(stream, groups.Count(), list);
    for (int i = 0; i < groups.Count(); ++i) {
        const TTK113Group& group = *groups.Items(i);
        stream.writeU8(group.KPNum());
        stream.writeU16(group.PortNum());
        stream.writeU32(group.IecAddr());
    }
}

void readGroups(TDataFile& file, TTK113Groups& groups)
{
    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TTK113Group& group = *groups.Add();
        group.SetKPNum(quint8(file.ReadByte()));
        group.SetPortNum(quint16(file.ReadWord()));
        group.SetIecAddr(file.ReadDWord());
    }
}

// Each record takes fourteen bytes: IEC address (32 bits), receive and send numbers (8 bits each),
// then port, channel, channel count and execution time (16 bits each).
void writeTuTable(TBinaryWriter& stream, const TTK113TuTable& table, bool decont)
{
    writeCount8(stream, table.Count(), "TuTable");
    for (int i = 0; i < table.Count(); ++i) {
        const TTK113TuRecord& record = *table.Items(i);
        // Checked before the record, so the stream ends with the whole records before it.
        const quint32 execTime = execTimeToFile(record.ExecTime(), decont);
        // Only a time kept in milliseconds can pass the limit, since decont codes are 1 to 4; e.g.
        // 40000 ms in the third record is refused and the message names record 3.
        if (execTime > kMaxExecTime)
            throw Exception(Format(kInvalidExecTime, quint32(i + 1), execTime));
        stream.writeU32(record.IecAddr());
        stream.writeU8(record.RecvNum());
        stream.writeU8(record.SendNum());
        stream.writeU16(record.PortNum());
        stream.writeU16(record.ChannelNum());
        stream.writeU16(record.ChannelCount());
        stream.writeU16(quint16(execTime));
    }
}

// withChannelCount: the current layout; version 1 records have no channel count.
void readTuTable(TDataFile& file, TTK113TuTable& table, bool decont, bool withChannelCount)
{
    // A version 1 record is twelve bytes with no channel count, so ChannelCount keeps whatever the
    // record held when it was added.
    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TTK113TuRecord& record = *table.Add();
        record.SetIecAddr(file.ReadDWord());
        record.SetRecvNum(quint8(file.ReadByte()));
        record.SetSendNum(quint8(file.ReadByte()));
        record.SetPortNum(quint16(file.ReadWord()));
        record.SetChannelNum(quint16(file.ReadWord()));
        if (withChannelCount)
            record.SetChannelCount(quint16(file.ReadWord()));
        record.SetExecTime(execTimeFromFile(quint16(file.ReadWord()), decont));
    }
}

// Version 1 holds the receive timeout as a 32-bit millisecond count, turned into seconds by
// msToSeconds16. It has no link timeout and puts the TU table before the TII groups.
void readVersion1(TDataFile& file, TTK113& tk)
{
    tk.SetOptions(file.ReadDWord());
    tk.SetReceiveTimeout(msToSeconds16(file.ReadDWord(), "ReceiveTimeout"));
    tk.SetLinkStateIecAddr(file.ReadDWord());
    tk.SetDgmCounterIecAddr(file.ReadDWord());
    tk.SetErrCounterIecAddr(file.ReadDWord());
    readGroups(file, tk.TsGroups());
    readGroups(file, tk.TITGroups());
    // The decont flag is taken from tk after the file's options word has been stored.
    readTuTable(file, tk.TuTable(), tk.UseDecontTu(), false);
    readGroups(file, tk.TIIGroups());
}

// The receive timeout is a 16-bit word stored as read. The link timeout is a 32-bit millisecond
// count cut to whole seconds by integer division, and the TII groups come before the TU table.
void readCurrentLayout(TDataFile& file, TTK113& tk)
{
    tk.SetOptions(file.ReadDWord());
    tk.SetReceiveTimeout(quint16(file.ReadWord()));
    tk.SetLinkTimeout(file.ReadDWord() / kMillisecondsPerSecond);
    tk.SetLinkStateIecAddr(file.ReadDWord());
    tk.SetDgmCounterIecAddr(file.ReadDWord());
    tk.SetErrCounterIecAddr(file.ReadDWord());
    readGroups(file, tk.TsGroups());
    readGroups(file, tk.TITGroups());
    readGroups(file, tk.TIIGroups());
    readTuTable(file, tk.TuTable(), tk.UseDecontTu(), true);
}
} // namespace

// Always writes the version 3 layout, in the order readCurrentLayout reads it, followed by the
// reserve pause.
void TTervix::WriteTk113Dat(TBinaryWriter& stream) const
{
    const TTK113& tk = m_tk113;
    stream.writeU16(kTk113DatVersion);
    stream.writeU32(tk.Options());
    stream.writeU16(tk.ReceiveTimeout());
    stream.writeU32(secondsToMs(tk.LinkTimeout(), "LinkTimeout"));
    stream.writeU32(tk.LinkStateIecAddr());
    stream.writeU32(tk.DgmCounterIecAddr());
    stream.writeU32(tk.ErrCounterIecAddr());
    writeGroups(stream, tk.TsGroups(), "TsGroups");
    writeGroups(stream, tk.TITGroups(), "TITGroups");
    writeGroups(stream, tk.TIIGroups(), "TIIGroups");
    writeTuTable(stream, tk.TuTable(), tk.UseDecontTu());
    stream.writeU32(tk.ReserveEnablePause());
}

void TTervix::ReadTk113Dat(TDataFile& file)
{
    TTK113& tk = m_tk113;
    // Defaults are set first so that a field an older version lacks keeps its default: the link
    // timeout in version 1, or the reserve pause before version 3.
    tk.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kTk113DatVersionMin);

    if (version < kTk113DatLayoutVersion) {
        readVersion1(file, tk);
    } else {
        readCurrentLayout(file, tk);
        if (version >= kTk113DatReservePauseVersion)
            tk.SetReserveEnablePause(file.ReadDWord());
    }

    requireMaxVersion(version, kTk113DatVersion);
}

// modem.dat: the modem settings. Old firmware reads version 2 of the same body and ignores the later
// fields.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
constexpr quint16 kModemDatVersionMin = 2;
// The version that brought the restart time-out and the one that brought the level query.
constexpr quint16 kModemDatFn2Version = 3;
constexpr quint16 kModemDatLevelVersion = 4;
static_assert(kModemDatVersion == kModemDatLevelVersion);
// Fixed values the firmware expects between the time-outs.
constexpr quint16 kModemDatFixedWords[] = {2, 6, 10};
// How a read restart time-out sets the 32-bit flag: the value pages store for true.
constexpr qint32 kBool32True = -1;
} // namespace

void TTervix::WriteModemDat(TBinaryWriter& stream, quint16 version) const
{
    const TModemProps& modem = m_modem;
    stream.writeU16(version);
    stream.writeU8(modem.Address());
    stream.writeU16(modem.ReadTimeout());
    for (const quint16 word : kModemDatFixedWords)
        stream.writeU16(word);
    stream.writeU16(modem.ActivityTimeout());
    stream.writeU16(modem.TraceFlags());
    stream.writeU32(modem.UseTimeoutFn2() ? modem.ActivityTimeoutFn2() : 0);
    if (modem.LevelQueryEnabled()) {
        // Zeros here would turn the query off.
        requireFieldRange(modem.LevelQueryPeriod(), kModemLevelQueryPeriodRange, "LevelQueryPeriod");
        requireFieldRange(modem.IecAddrLevel(), kModemIecAddrLevelRange, "IecAddrLevel");
        stream.writeU32(quint32(modem.LevelQueryPeriod()) * kMillisecondsPerSecond);
        stream.writeU32(modem.IecAddrLevel());
    } else {
        stream.writeZeros(4 + 4);
    }
}

void TTervix::ReadModemDat(TDataFile& file)
{
    TModemProps& modem = m_modem;
    modem.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kModemDatVersionMin);

    const quint8 address = quint8(file.ReadByte());
    const quint16 readTimeout = quint16(file.ReadWord());
    file.skip(int(sizeof kModemDatFixedWords));
    const quint16 activityTimeout = quint16(file.ReadWord());
    const quint16 traceFlags = quint16(file.ReadWord());
    const quint32 activityTimeoutFn2 = file.ReadDWord();
    const quint32 levelQueryPeriodMs = file.ReadDWord();
    const quint32 iecAddrLevel = file.ReadDWord();
    // Both zero means "off". The period is kept in whole seconds, in 16 bits; one below a second reads as
    // 0, which the writer refuses until the user sets a period.
    const bool levelQuery = version >= kModemDatLevelVersion && levelQueryPeriodMs != 0 && iecAddrLevel != 0;
    const quint32 levelQueryPeriod = levelQueryPeriodMs / kMillisecondsPerSecond;
    if (levelQuery)
        requireFieldRange(levelQueryPeriod, kWordRange, "LevelQueryPeriod");

    modem.SetAddress(address);
    modem.SetReadTimeout(readTimeout);
    modem.SetActivityTimeout(activityTimeout);
    modem.SetTraceFlags(traceFlags);
    if (version >= kModemDatFn2Version) {
        modem.SetActivityTimeoutFn2(activityTimeoutFn2);
        modem.SetUseTimeoutFn2(activityTimeoutFn2 != 0 ? kBool32True : 0);
    }
    if (version >= kModemDatLevelVersion) {
        modem.SetLevelQueryEnabled(levelQuery);
        if (levelQuery) {
            modem.SetLevelQueryPeriod(quint16(levelQueryPeriod));
            modem.SetIecAddrLevel(iecAddrLevel);
        }
    }

    requireMaxVersion(version, kModemDatVersion);
}

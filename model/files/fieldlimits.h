#pragma once

#include <QtGlobal>

#include <limits>

// The ranges the parameter-file writers accept for the fields they check. The writers refuse a value
// outside them; the pages read the same ranges, so that a value a page stored can always be written.

struct TFieldRange
{
    qint64 Min = 0;
    qint64 Max = 0;

    constexpr bool Contains(qint64 value) const { return value >= Min && value <= Max; }
};

// The range of a model field's own type.
template <class T> constexpr TFieldRange RangeOf()
{
    return {qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())};
}

inline constexpr TFieldRange kByteRange = RangeOf<quint8>();
inline constexpr TFieldRange kWordRange = RangeOf<quint16>();
inline constexpr TFieldRange kDWordRange = RangeOf<quint32>();
// A time the model keeps in seconds and the file in 32-bit milliseconds.
inline constexpr TFieldRange kSecondsAsMsRange{0, qint64(std::numeric_limits<quint32>::max() / 1000)};
// The largest magnitude of a 4-byte IEEE 754 single that a file carries for a real number.
inline constexpr double kSingleMax = double(std::numeric_limits<float>::max());
// Whether a real number goes into such a single without turning into an infinity: rounded to the nearest
// single, anything short of half a step above the largest one still gives the largest one. Texts of the
// largest single cut to fewer digits ("3.40282346638529E38") lie just above it.
constexpr bool FitsSingle(double value)
{
    constexpr double halfStepAboveMax = kSingleMax + 0x1p103;
    return value > -halfStepAboveMax && value < halfStepAboveMax;
}

// granit.dat: the AFB TI table has a cell for each of a device's 16 AFBs; a pair of a cell holds an input
// group (17 is "any") and an output group, each in a byte that the controller reads only up to these. 0 is
// no group: such a pair is an empty one, which the next pair of the AFB takes.
inline constexpr TFieldRange kGranitAfbRange{0, 15};
inline constexpr TFieldRange kGranitAfbLocalAddressRange{1, 17};
inline constexpr TFieldRange kGranitAfbCountRange{1, 16};

// kompas.dat. The controller builds a device's tables in buffers of 32 groups of 8 objects.
inline constexpr TFieldRange kKompasGroupsRange{0, 32};
inline constexpr TFieldRange kKompasNumGroupTSRange = kKompasGroupsRange;
inline constexpr TFieldRange kKompasNumGroupsTuRange = kKompasGroupsRange;
inline constexpr TFieldRange kKompasNumGroupTITRange = kByteRange;
inline constexpr TFieldRange kKompasNumGroupTIIRange = kByteRange;
inline constexpr TFieldRange kKompasBlockRange = kByteRange;
inline constexpr TFieldRange kKompasBlockCountRange = kByteRange;
inline constexpr TFieldRange kKompasKPTUChannelRange = kByteRange;

// iec101.dat and iec104.dat.
inline constexpr TFieldRange kIecAddrRange = kWordRange;
inline constexpr TFieldRange kIecRetriesRange = kByteRange;
inline constexpr TFieldRange kIecTimeoRange = kWordRange;
inline constexpr TFieldRange kIecIORange = kByteRange;
inline constexpr TFieldRange kIecTimeFmtRange = kByteRange;
// A field size in bytes, two bits each in the file.
inline constexpr TFieldRange kIecFieldSizeRange{1, 4};

// subscr.dat: a subscriber's port and each of its ranges in 16 bits.
inline constexpr TFieldRange kSubscrPortRange = kWordRange;
inline constexpr TFieldRange kSubscrRangeStartRange = kWordRange;
inline constexpr TFieldRange kSubscrRangeCountRange = kWordRange;

// client.dat and client.map.
inline constexpr TFieldRange kClientLocalAddressRange = kWordRange;
inline constexpr TFieldRange kClientChannelCountRange = kWordRange;
// A conversion index counted from 0; -1 is "no conversion".
inline constexpr TFieldRange kClientConvIndexRange{-1, 65535};

// modem.dat: the level query period in whole seconds, written as milliseconds; an enabled query needs at
// least one second and a channel (zeros mean "off" to the controller).
inline constexpr TFieldRange kModemLevelQueryPeriodRange{1, 65535};
inline constexpr TFieldRange kModemIecAddrLevelRange{1, qint64(std::numeric_limits<quint32>::max())};

// icp.dat, tm800a.dat, tm512.dat: times the files hold in 16 bits.
inline constexpr TFieldRange kRecvTimeoutRange = kWordRange;
inline constexpr TFieldRange kPacketSendPeriodRange = kWordRange;

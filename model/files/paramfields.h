#pragma once

#include "model/files/fieldlimits.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <utility>

class TBinaryWriter;

// Field checks and conversions every parameter-file writer and reader shares. A value that does not fit the
// field it goes into is refused with a message naming the field and its range; it is never cut to its low
// bits, since the controller would then work with a value nobody entered.

inline constexpr qint64 kMaxUInt8 = 255;
inline constexpr qint64 kMaxUInt16 = 65535;
inline constexpr quint32 kMillisecondsPerSecond = 1000;

// Raises Exception "<field> (<value>) вне диапазона от <minimum> до <maximum>".
[[noreturn]] void throwFieldOutOfRange(qint64 value, qint64 minimum, qint64 maximum, const QString& field);

// Raises the message above unless minimum <= value <= maximum.
void requireFieldRange(qint64 value, qint64 minimum, qint64 maximum, const QString& field);
void requireFieldRange(qint64 value, qint64 minimum, qint64 maximum, const char* field);
// For a field whose name takes work to build (it names a device or a peer): `fieldName()` runs only when
// the value is refused, so checking every entry of a long table costs no text.
template <std::invocable FieldName>
void requireFieldRange(qint64 value, qint64 minimum, qint64 maximum, FieldName&& fieldName)
{
    if (value < minimum || value > maximum)
        throwFieldOutOfRange(value, minimum, maximum, std::forward<FieldName>(fieldName)());
}

// The same with a range the pages read too.
template <class FieldName> void requireFieldRange(qint64 value, TFieldRange range, FieldName&& field)
{
    requireFieldRange(value, range.Min, range.Max, std::forward<FieldName>(field));
}

// How the messages name the length of a list: "Число элементов <list>".
QString countField(const QString& list);
// A list's length against the count field in front of it.
void requireCount(qint64 count, qint64 maximum, const char* list);
// The one-byte count in front of a list.
void writeCount8(TBinaryWriter& stream, qsizetype count, const char* list);

// A time kept in seconds as the milliseconds a 32-bit field carries.
quint32 secondsToMs(quint32 seconds, const char* field);
// Milliseconds from a file as the seconds a 16-bit property keeps.
quint16 msToSeconds16(quint32 ms, const char* field);

// The bits of a 4-byte IEEE 754 single nearest to `value`. A finite value beyond the single's range would
// turn into an infinity on the controller, so it is refused under the field's name.
quint32 singleBits(double value, const QString& field);
double fromSingleBits(quint32 bits);
// A single from a file as the model keeps it. A NaN or an infinity is refused under the field's name with
// the single's range: the model would keep it, but the document cannot, so it would be 0 after reopening.
[[noreturn]] void throwSingleNotFinite(double value, const QString& field);
template <std::invocable FieldName> double finiteFromSingleBits(quint32 bits, FieldName&& fieldName)
{
    const double value = fromSingleBits(bits);
    if (!std::isfinite(value))
        throwSingleNotFinite(value, std::forward<FieldName>(fieldName)());
    return value;
}

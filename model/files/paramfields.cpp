/*
 * Implements the shared field checks: each range check compares a qint64 with its bounds and
 * throws Exception through throwFieldOutOfRange, and the overloads taking a C string wrap it in a
 * lambda so the name is converted only on failure. The count, time and single-precision helpers
 * are built on these checks, so every refusal carries the field's name and range.
 */
#include "model/files/paramfields.h"

#include "model/binarystream.h"
#include "model/sysutils.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
const QString kFieldOutOfRange = QStringLiteral("%s (%d) вне диапазона от %d до %d");
const QString kCountField = QStringLiteral("Число элементов %s");
const QString kSingleOutOfRange =
    QStringLiteral("%1 (%2) не помещается в 4-байтовое число с плавающей точкой");
const QString kSingleNotFinite = QStringLiteral("%1 (%2) вне диапазона от %3 до %4");
} // namespace

void throwFieldOutOfRange(qint64 value, qint64 minimum, qint64 maximum, const QString& field)
{
    // Arguments go in the order of the placeholders: name, value, minimum, maximum.
    throw Exception(Format(kFieldOutOfRange, field, value, minimum, maximum));
}

void requireFieldRange(qint64 value, qint64 minimum, qint64 maximum, const QString& field)
{
    if (value < minimum || value > maximum)
        throwFieldOutOfRange(value, minimum, maximum, field);
}

void requireFieldRange(qint64 value, qint64 minimum, qint64 maximum, const char* field)
{
    requireFieldRange(value, minimum, maximum, [field] { return QString::fromUtf8(field); });
}

QString countField(const QString& list)
{
    return Format(kCountField, list);
}

void requireCount(qint64 count, qint64 maximum, const char* list)
{
    requireFieldRange(count, 0, maximum, [list] { return countField(QString::fromUtf8(list)); });
}

void writeCount8(TBinaryWriter& stream, qsizetype count, const char* list)
{
    requireCount(count, kMaxUInt8, list);
    stream.writeU8(quint8(count));
}

quint32 secondsToMs(quint32 seconds, const char* field)
{
    requireFieldRange(seconds, kSecondsAsMsRange, field);
    // Multiplied only after the range check: 5 s returns 5000.
    return seconds * kMillisecondsPerSecond;
}

quint16 msToSeconds16(quint32 ms, const char* field)
{
    // Truncates before the check: 65535999 ms gives 65535 and passes, while 65536000 ms throws.
    const quint32 seconds = ms / kMillisecondsPerSecond;
    requireFieldRange(seconds, 0, kMaxUInt16, field);
    return quint16(seconds);
}

quint32 singleBits(double value, const QString& field)
{
    // NaN and infinities skip the check and are converted as they are; only a finite value
    // FitsSingle rejects throws.
    if (std::isfinite(value) && !FitsSingle(value))
        throw Exception(
            kSingleOutOfRange.arg(field, QString::number(value, 'g', QLocale::FloatingPointShortest)));
    const float single = float(value);
    quint32 bits;
    static_assert(sizeof bits == sizeof single);
    // memcpy copies the float's bit pattern into the integer without converting it.
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

void throwSingleNotFinite(double value, const QString& field)
{
    // The largest single to the eight digits it is usually quoted with: 3.4028235e+38.
    const double largest = double(std::numeric_limits<float>::max());
    throw Exception(kSingleNotFinite.arg(field, QString::number(value), QString::number(-largest, 'g', 8),
                                         QString::number(largest, 'g', 8)));
}

double fromSingleBits(quint32 bits)
{
    float single;
    std::memcpy(&single, &bits, sizeof single);
    return double(single);
}

/*
 * Implements the shared range checks. Each one compares the value with its limit and throws an
 * Exception with a formatted message before anything is written or converted.
 */
#include "model/paramfields.h"

#include "model/binarystream.h"
#include "model/sysutils.h"

#include <limits>

namespace {
const QString kCountOutOfRange = QStringLiteral("Число элементов %s (%d) вне диапазона от 0 до %d");
const QString kValueOutOfRange = QStringLiteral("Значение %s (%u) вне диапазона от 0 до %u");

constexpr qsizetype kMaxCount8 = 255;
} // namespace

void writeCount8(TBinaryWriter& stream, qsizetype count, const char* list)
{
    if (count < 0 || count > kMaxCount8)
        throw Exception(Format(kCountOutOfRange, list, qint64(count), qint64(kMaxCount8)));
    stream.writeU8(quint8(count));
}

quint32 requireAtMost(quint64 value, quint32 maximum, const char* field)
{
    if (value > maximum)
        throw Exception(Format(kValueOutOfRange, field, value, maximum));
    return quint32(value);
}

quint32 secondsToMs(quint32 seconds, const char* field)
{
    // Integer division gives 4294967, so 4294967 s becomes 4294967000 ms, while 4294968 s is
    // refused instead of wrapping.
    constexpr quint32 kMaxSeconds = std::numeric_limits<quint32>::max() / kMillisecondsPerSecond;
    return requireAtMost(seconds, kMaxSeconds, field) * kMillisecondsPerSecond;
}

#pragma once

#include "model/sysutils.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

// Fields of the parameter files that the model holds wider than the file does. A value is refused rather
// than cut to the field: the controller would otherwise run with a different number than the one shown.

// Raises Exception "<field> (<value>) вне диапазона от <minimum> до <maximum>".
inline void checkFieldRange(qint64 value, qint64 minimum, qint64 maximum, const QString& field)
{
    if (value < minimum || value > maximum)
        throw Exception(
            Format(QStringLiteral("%s (%d) вне диапазона от %d до %d"), field, value, minimum, maximum));
}

inline void checkFieldRange(qint64 value, qint64 minimum, qint64 maximum, const char* field)
{
    checkFieldRange(value, minimum, maximum, QString::fromUtf8(field));
}

// The bits of a 4-byte IEEE 754 single nearest to `value`. A finite value beyond the single's range
// would turn into an infinity on the controller, so it is refused under the field's name.
inline quint32 singleBits(double value, const QString& field)
{
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw Exception(QStringLiteral("%1 (%2) не помещается в 4-байтовое число с плавающей точкой")
                            .arg(field, QString::number(value, 'g', QLocale::FloatingPointShortest)));
    const float single = float(value);
    quint32 bits;
    static_assert(sizeof bits == sizeof single);
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

inline double fromSingleBits(quint32 bits)
{
    float single;
    std::memcpy(&single, &bits, sizeof single);
    return double(single);
}

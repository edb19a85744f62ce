#include "pages/floattext.h"

#include "model/files/fieldlimits.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kGeneralDigits = 15;

QString withLocaleSeparator(QString text)
{
    return text.replace(u'.', QLocale().decimalPoint());
}

QString dropTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Whether value is a 4-byte single: converting it to one and back changes nothing.
bool isSingle(double value)
{
    return std::fabs(value) <= kSingleMax && double(float(value)) == value;
}

// The fewest significant digits whose text reads back as value, or as the same single when value is one.
int exactDigits(double value)
{
    const bool single = isSingle(value);
    for (int digits = 1; digits < 17; ++digits) {
        const double back = QString::number(value, 'e', digits - 1).toDouble();
        if (single ? FitsSingle(back) && float(back) == float(value) : back == value)
            return digits;
    }
    return 17;
}

// value rounded to digits significant ones, d.ddde±x: its decimal exponent, and the text with the exponent
// ("1,5E-7") where the number is too small or too large for fixed notation; empty otherwise.
QString exponentForm(double value, int digits, int& exponent)
{
    const QString scientific = QString::number(value, 'e', digits - 1);
    const qsizetype e = scientific.indexOf(u'e');
    exponent = scientific.mid(e + 1).toInt();
    if (exponent >= -5 && exponent < kGeneralDigits)
        return QString();
    return withLocaleSeparator(dropTrailingZeros(scientific.left(e)) + u'E' + QString::number(exponent));
}

} // namespace

QString FloatToStrGeneral(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    // The digits rounded to 15 significant ones.
    int exponent = 0;
    if (const QString text = exponentForm(value, kGeneralDigits, exponent); !text.isEmpty())
        return text;
    // Fixed notation with as many decimals as the 15 significant digits leave.
    const int decimals = std::max(0, kGeneralDigits - 1 - exponent);
    QString fixed = dropTrailingZeros(QString::number(value, 'f', decimals));
    if (fixed == QStringLiteral("-0"))
        fixed = QStringLiteral("0");
    return withLocaleSeparator(fixed);
}

QString FloatToStrFixed(double value, int decimals)
{
    return withLocaleSeparator(QString::number(value, 'f', decimals));
}

QString FloatToStrUpTo3(double value)
{
    QString text = dropTrailingZeros(QString::number(value, 'f', 3));
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return withLocaleSeparator(text);
}

QString FloatToStrExact(double value, int minDecimals)
{
    if (value == 0 || !std::isfinite(value))
        return FloatToStrFixed(value == 0 ? 0.0 : value, minDecimals);
    const int digits = exactDigits(value);
    int exponent = 0;
    if (const QString text = exponentForm(value, digits, exponent); !text.isEmpty())
        return text;
    // The digits after the decimal point, at least the decimals asked for.
    const int decimals = std::max(minDecimals, digits - 1 - exponent);
    return FloatToStrFixed(value, decimals);
}

double TypedOrHeld(double typed, double held, QString (*shown)(double))
{
    return shown(typed) == shown(held) ? held : typed;
}

#include "model/helpers.h"

#include "model/sysutils.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace {

const QString kHexDigits = QStringLiteral("0123456789ABCDEF");
const QString kInvalidIPAddress = QStringLiteral("Неверный адрес IP '%1'");
const QString kIecAddrNotAssigned = QStringLiteral("не назначен");
const QString kModelUnknownText = QStringLiteral("<Неизвестно>");

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Value of a digit run; saturates instead of failing because captions are split inside sort comparators.
qint32 saturatedNumber(QStringView digits)
{
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value >= kMax)
            return qint32(kMax);
    }
    return qint32(value);
}

// A character that is not a hexadecimal digit counts as 0 rather than failing the whole text.
int hexPairDigit(QChar c)
{
    const qsizetype index = kHexDigits.indexOf(c.toUpper());
    return index < 0 ? 0 : int(index);
}

// [spaces][sign]digits[separator digits][e[sign]digits][spaces] with the given separator; a digit is needed
// on at least one side of the separator. Written out by hand because QLocale::toDouble also takes group
// separators, "inf" and "nan", none of which a user means as a number here.
bool parseDecimal(QStringView s, QStringView separator, double& value)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    std::string ascii;
    ascii.reserve(std::size_t(n) + 4);

    const auto skipSpaces = [&] {
        while (i < n && s[i] == u' ')
            ++i;
    };
    const auto copyDigits = [&] {
        const qsizetype start = i;
        while (i < n && isAsciiDigit(s[i]))
            ascii += char(s[i++].unicode());
        return i - start;
    };

    skipSpaces();
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-')
            ascii += '-';
        ++i;
    }
    ascii += '0'; // keeps ".5" and "5." in the form from_chars reads
    qsizetype mantissaDigits = copyDigits();
    if (!separator.isEmpty() && s.sliced(i).startsWith(separator)) {
        i += separator.size();
        ascii += '.';
        mantissaDigits += copyDigits();
        ascii += '0';
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        ascii += 'e';
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            ascii += char(s[i++].unicode());
        if (copyDigits() == 0)
            return false;
    }
    skipSpaces();
    if (i != n)
        return false;

    double parsed = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, parsed, std::chars_format::general);
    if (ec != std::errc() || ptr != end)
        return false;
    value = parsed;
    return true;
}

// One part of a dotted address: the strict integer rules, then the byte range.
bool ipPart(const QString& text, quint8& byte)
{
    qint32 number = 0;
    if (!TryStrToInt(text, number) || number < 0 || number > 255)
        return false;
    byte = quint8(number);
    return true;
}

} // namespace

QString ByteToHex(quint8 value)
{
    const QChar digits[] = {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
    return QString(digits, 2);
}

qint32 HexToInt(const QString& s)
{
    QString text = s;
    if (text.size() % 2 != 0)
        text.prepend(u'0');
    // In quint32 so that a fifth byte wrapping onto the low bits and a set top bit are plain arithmetic.
    quint32 result = 0;
    int byteCount = 0;
    // p counts from 1 and names the high character of a pair; the low one is at p + 1.
    qsizetype p = text.size() - 1;
    while (p >= 1) {
        if (text[p - 1] == u' ') {
            --p;
            continue;
        }
        const quint32 byte = quint32(hexPairDigit(text[p - 1]) * 16 + hexPairDigit(text[p]));
        if (byteCount == 0)
            result = byte;
        else
            result += byte << ((8 * byteCount) % 32);
        ++byteCount;
        p -= 2;
    }
    return qint32(result);
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

bool IsHexString(const QString& s)
{
    return std::all_of(s.begin(), s.end(), IsHexDigit);
}

QString FormatPlural(qint32 n, const QString& many, const QString& one, const QString& few)
{
    if (n >= 11 && n <= 20)
        return Format(many, n);
    // C++ remainder truncates, so every negative count ends up with the many form.
    const qint32 r = n % 10;
    if (r == 1)
        return Format(one, n);
    if (r >= 2 && r <= 4)
        return Format(few, n);
    return Format(many, n);
}

QStringList SplitString(QChar delimiter, QString& s)
{
    QStringList pieces;
    qsizetype p;
    while ((p = s.indexOf(delimiter)) >= 0) {
        pieces.append(s.left(p));
        s.remove(0, p + 1);
    }
    if (!s.isEmpty())
        pieces.append(s);
    return pieces;
}

void SplitNameNumber(const QString& caption, QString& name, qint32& number, bool& numberFirst)
{
    qsizetype leading = 0;
    while (leading < caption.size() && isAsciiDigit(caption[leading]))
        ++leading;
    if (leading > 0) {
        numberFirst = true;
        number = saturatedNumber(QStringView(caption).first(leading));
        name = caption.mid(leading);
        return;
    }
    qsizetype start = caption.size();
    while (start > 0 && isAsciiDigit(caption[start - 1]))
        --start;
    numberFirst = false;
    if (start < caption.size()) {
        number = saturatedNumber(QStringView(caption).sliced(start));
        name = caption.left(start);
    } else {
        number = 0;
        name = caption;
    }
}

int CompareNameNumber(const QString& name1, qint32 number1, bool first1, const QString& name2, qint32 number2,
                      bool first2)
{
    if (first1 != first2)
        return first1 ? 1 : -1;
    // The difference of two qint32 values fits in 64 bits; only its sign is returned.
    const qint64 numberOrder = qint64(number1) - qint64(number2);
    const int numberSign = numberOrder < 0 ? -1 : (numberOrder > 0 ? 1 : 0);
    if (first1)
        return numberSign != 0 ? numberSign : CompareText(name1, name2);
    const int nameOrder = CompareText(name1, name2);
    return nameOrder != 0 ? nameOrder : numberSign;
}

bool TryStrToFloatAnySep(const QString& s, double& value)
{
    const QString separator = QLocale().decimalPoint();
    if (parseDecimal(s, separator, value))
        return true;
    QString swapped = s;
    if (s.contains(u'.'))
        swapped.replace(u'.', u',');
    else if (s.contains(u','))
        swapped.replace(u',', u'.');
    else
        return false;
    return parseDecimal(swapped, separator, value);
}

void StrToIPBytes(const QString& s, std::array<quint8, 4>& bytes)
{
    const auto invalid = [&s] { return Exception(kInvalidIPAddress.arg(QuotedText(s))); };
    QString rest = s;
    for (std::size_t i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0 || !ipPart(rest.left(dot), bytes[i]))
            throw invalid();
        rest.remove(0, dot + 1);
    }
    // A fifth part leaves a dot in the rest, which the strict conversion refuses.
    if (!ipPart(rest, bytes[3]))
        throw invalid();
}

QString IPBytesToStr(const std::array<quint8, 4>& bytes)
{
    return Format(QStringLiteral("%d.%d.%d.%d"), bytes[0], bytes[1], bytes[2], bytes[3]);
}

quint32 StrToIecAddr(const QString& s)
{
    if (Trim(s).isEmpty() || SameText(s, kIecAddrNotAssigned))
        return 0;
    const qint32 value = StrToInt(s);
    return value < 1 ? 0 : quint32(value);
}

QString IecAddrToStr(quint32 address)
{
    return address == 0 ? kIecAddrNotAssigned : QString::number(address);
}

bool ModelToStr(TTervixModel model, QString& text)
{
    switch (model) {
    case TervixModel1:
        text = QStringLiteral("1");
        return true;
    case TervixModel3:
        text = QStringLiteral("3");
        return true;
    case TervixModel5:
        text = QStringLiteral("5");
        return true;
    case TervixModel9:
        text = QStringLiteral("9");
        return true;
    case TervixModelUnknown:
        text = kModelUnknownText;
        return true;
    }
    return false;
}

bool ModelToCode(TTervixModel model, QString& code)
{
    switch (model) {
    case TervixModel1:
        code = QStringLiteral("1");
        return true;
    // The firmware of the model 3 controller goes by code 2.
    case TervixModel3:
        code = QStringLiteral("2");
        return true;
    case TervixModel5:
        code = QStringLiteral("5");
        return true;
    case TervixModel9:
        code = QStringLiteral("9");
        return true;
    case TervixModelUnknown:
        break;
    }
    return false;
}

TTervixModel CodeToModel(const QString& code)
{
    if (SameText(code, QStringLiteral("1")))
        return TervixModel1;
    if (SameText(code, QStringLiteral("2")))
        return TervixModel3;
    if (SameText(code, QStringLiteral("5")))
        return TervixModel5;
    if (SameText(code, QStringLiteral("9")))
        return TervixModel9;
    return TervixModelUnknown;
}

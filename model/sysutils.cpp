/*
 * Implements the shared text helpers: exception messages, printf-like formatting, trimming, strict
 * integer parsing, quoting, case-insensitive comparison and line splitting. FormatList walks the
 * pattern and hands each directive to DirectiveParser, which advances FormatList's own position up
 * to the type letter. convertArgument then turns the chosen argument into text, and FormatList
 * pads it to the field width. The 32- and 64-bit conversions both run through parseInteger and
 * differ only in how they report a failure.
 */
#include "model/sysutils.h"

#include <algorithm>
#include <limits>

namespace {

// The %1 in each format message receives the whole pattern.
const char* const kInvalidFormat = "Format '%1' invalid or incompatible with argument";
const char* const kArgumentMissing = "No argument for format '%1'";
const char* const kInvalidInteger = "'%1' is not a valid integer value";

// Widths and precisions beyond this are a typo in the pattern, not a wish for a megabyte of blanks.
constexpr int kMaxFieldWidth = 4096;

int hexDigitValue(QChar c)
{
    // Only ASCII digits and letters count, so full-width or other Unicode digits are rejected.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

int decimalDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

// Shared by the 32- and 64-bit conversions. Hexadecimal may use the sign bit ("$FFFFFFFF" is -1),
// decimal may not go past the type's range.
template <typename Signed> bool parseInteger(QStringView text, Signed& out)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    // For qint32 this is 2147483647.
    constexpr Unsigned kMaxPositive = Unsigned(std::numeric_limits<Signed>::max());

    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only spaces are skipped here; tabs are not, and no character may come after the digits.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    // A sign may come before "$", so "-$1" gives -1.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    Unsigned magnitude = 0;
    if (i < n && text[i] == u'$') {
        ++i;
        if (i == n)
            return false;
        for (; i < n; ++i) {
            const int digit = hexDigitValue(text[i]);
            // The check comes before the shift. For qint32, "$FFFFFFFF" fits, but a ninth nonzero
            // digit finds 0xFFFFFFFF above 0x0FFFFFFF and fails. Leading zeros cost nothing.
            if (digit < 0 || magnitude > (std::numeric_limits<Unsigned>::max() >> 4))
                return false;
            magnitude = Unsigned(magnitude << 4) | Unsigned(digit);
        }
    } else {
        if (i == n)
            return false;
        // The limit for a negative value is one larger, so "-2147483648" fits into qint32.
        const Unsigned limit = negative ? kMaxPositive + 1 : kMaxPositive;
        for (; i < n; ++i) {
            const int digit = decimalDigitValue(text[i]);
            // Example with the limit 2147483647: after 214748364, the digit 7 passes because
            // (2147483647-7)/10 is 214748364, while the digit 8 fails because the bound drops to
            // 214748363.
            if (digit < 0 || magnitude > (limit - Unsigned(digit)) / 10)
                return false;
            magnitude = magnitude * 10 + Unsigned(digit);
        }
    }
    // Modular conversion back to the signed type is well defined since C++20.
    out = static_cast<Signed>(negative ? Unsigned(Unsigned(0) - magnitude) : magnitude);
    return true;
}

EConvertError invalidInteger(const QString& s)
{
    return EConvertError(QString::fromLatin1(kInvalidInteger).arg(QuotedText(s)));
}

QString unsignedToText(quint64 value, int base)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char buffer[64];
    // 64 places hold any quint64 even in base 2. The do-while loop writes "0" for zero.
    int pos = sizeof(buffer);
    do {
        buffer[--pos] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    return QString::fromLatin1(buffer + pos, qsizetype(sizeof(buffer)) - pos);
}

QString zeroPadded(QString digits, int precision)
{
    // A precision of -1 or 0 leaves the digits as they are.
    if (digits.size() < precision)
        digits.prepend(QString(precision - digits.size(), u'0'));
    return digits;
}

// What one directive asks for.
struct Directive
{
    int index = -1; // -1: the next argument in order
    bool leftAligned = false;
    int width = 0;
    int precision = -1; // -1: none given
    char16_t type = 0;
};

class DirectiveParser
{
public:
    // The parser keeps a reference to the caller's index, so everything it reads moves FormatList
    // forward. On success the index stops at the type letter.
    DirectiveParser(const QString& pattern, qsizetype& pos) : m_pattern(pattern), m_pos(pos) {}

    bool parse(Directive& d)
    {
        int first = 0;
        const bool haveFirst = readNumber(first);
        // A leading number counts as the index only when ':' follows it. Otherwise it is the
        // width, and a '-' after it is then taken as the type: "%5-d" is invalid, while "%-5d" and
        // "%1:-5d" are both valid.
        if (haveFirst && peek() == u':') {
            d.index = first;
            ++m_pos;
        }
        const bool firstIsWidth = haveFirst && d.index < 0;
        if (!firstIsWidth && peek() == u'-') {
            d.leftAligned = true;
            ++m_pos;
        }
        if (firstIsWidth)
            d.width = first;
        else
            readNumber(d.width);
        if (peek() == u'.') {
            ++m_pos;
            // A '.' with no digits after it means precision 0, so "%.s" prints an empty text.
            d.precision = 0;
            readNumber(d.precision);
        }
        // A pattern that ends inside a directive is reported as an invalid format.
        if (m_pos >= m_pattern.size())
            return false;
        d.type = m_pattern[m_pos].toLower().unicode();
        return true;
    }

private:
    char16_t peek() const { return m_pos < m_pattern.size() ? m_pattern[m_pos].unicode() : 0; }

    bool readNumber(int& value)
    {
        // When no digit follows, value is left as it was, so the width stays 0.
        if (decimalDigitValue(QChar(peek())) < 0)
            return false;
        value = 0;
        int digit;
        while ((digit = decimalDigitValue(QChar(peek()))) >= 0) {
            // The clamp is applied at each step, so "%99999d" gets a width of 4096 and the int
            // cannot overflow.
            value = std::min(value * 10 + digit, kMaxFieldWidth);
            ++m_pos;
        }
        return true;
    }

    const QString& m_pattern;
    qsizetype& m_pos;
};

// The text of one directive before width is applied; false when the argument does not suit the type.
bool convertArgument(const Directive& d, const FormatArg& arg, QString& text)
{
    const bool isText = arg.kind() == FormatArg::Kind::Text;
    switch (d.type) {
    case u'd': {
        if (isText)
            return false;
        bool negative = false;
        quint64 magnitude = arg.unsignedValue();
        if (arg.kind() == FormatArg::Kind::Signed) {
            negative = arg.signedValue() < 0;
            // Through unsigned arithmetic so that the smallest qint64 keeps its magnitude.
            magnitude = negative ? quint64(0) - quint64(arg.signedValue()) : quint64(arg.signedValue());
        }
        // The precision counts digits only, and the sign goes in front afterwards: "%.3d" of -5
        // gives "-005".
        text = zeroPadded(unsignedToText(magnitude, 10), d.precision);
        if (negative)
            text.prepend(u'-');
        return true;
    }
    case u'u':
    case u'x':
        if (isText)
            return false;
        // Example: "%x" of the int -1 goes through bitsValue and prints FFFFFFFF.
        text = zeroPadded(unsignedToText(arg.bitsValue(), d.type == u'u' ? 10 : 16), d.precision);
        return true;
    case u's':
        if (!isText)
            return false;
        text = d.precision >= 0 ? arg.text().left(d.precision) : arg.text();
        return true;
    default:
        return false;
    }
}

} // namespace

// The UTF-8 copy is made once here, so the pointer that what() returns stays valid for the life of
// the exception.
Exception::Exception(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}

const char* Exception::what() const noexcept
{
    return m_utf8.constData();
}

quint64 FormatArg::bitsValue() const
{
    if (m_kind == Kind::Unsigned)
        return m_unsigned;
    const quint64 bits = quint64(m_signed);
    // The branch avoids shifting by 64, which would be undefined. An int -1 is masked to
    // 0xFFFFFFFF.
    return m_bits >= 64 ? bits : bits & ((quint64(1) << m_bits) - 1);
}

QString FormatList(const QString& pattern, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(pattern.size() + 16);
    std::size_t nextArg = 0;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && pattern[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Directive d;
        if (!DirectiveParser(pattern, i).parse(d))
            throw EConvertError(QString::fromLatin1(kInvalidFormat).arg(pattern));
        ++i; // past the type letter
        // An explicit index also moves the sequence on, so "%1:d %d" uses arguments 1 and 2.
        if (d.index >= 0)
            nextArg = std::size_t(d.index);
        if (nextArg >= args.size())
            throw EConvertError(QString::fromLatin1(kArgumentMissing).arg(pattern));
        QString text;
        if (!convertArgument(d, args[nextArg++], text))
            throw EConvertError(QString::fromLatin1(kInvalidFormat).arg(pattern));
        // The width counts QChar units, and a text longer than the width is not cut.
        const qsizetype padding = d.width - text.size();
        if (padding > 0 && !d.leftAligned)
            out += QString(padding, u' ');
        out += text;
        if (padding > 0 && d.leftAligned)
            out += QString(padding, u' ');
    }
    return out;
}

QString TrimLeft(const QString& s)
{
    qsizetype begin = 0;
    // Code points below 33 are the space and the C0 controls.
    while (begin < s.size() && s[begin].unicode() < 33)
        ++begin;
    return s.mid(begin);
}

QString TrimRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].unicode() < 33)
        --end;
    return s.left(end);
}

QString Trim(const QString& s)
{
    return TrimLeft(TrimRight(s));
}

bool TryStrToInt(QStringView s, qint32& out)
{
    return parseInteger<qint32>(s, out);
}

qint32 StrToInt(const QString& s)
{
    qint32 value = 0;
    if (!parseInteger<qint32>(s, value))
        throw invalidInteger(s);
    return value;
}

EConvertError InvalidInteger(const QString& s)
{
    return invalidInteger(s);
}

QString QuotedText(const QString& text)
{
    if (text.size() <= kQuotedTextMax)
        return text;
    // A character outside the basic plane is not cut in two.
    const qsizetype length =
        text.at(kQuotedTextMax - 1).isHighSurrogate() ? kQuotedTextMax - 1 : kQuotedTextMax;
    return text.left(length) + u'…';
}

bool TryStrToInt64(const QString& s, qint64& out)
{
    return parseInteger<qint64>(s, out);
}

qint64 StrToInt64(const QString& s)
{
    qint64 value = 0;
    if (!parseInteger<qint64>(s, value))
        throw invalidInteger(s);
    return value;
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int CompareText(const QString& a, const QString& b)
{
    // The result is negative, zero or positive, as QString::compare gives it.
    return a.compare(b, Qt::CaseInsensitive);
}

QStringList TextLines(const QString& text)
{
    QStringList lines;
    qsizetype p = 0;
    const qsizetype size = text.size();
    while (p < size) {
        const qsizetype start = p;
        while (p < size && text[p] != u'\r' && text[p] != u'\n')
            ++p;
        lines.append(text.mid(start, p - start));
        // A CR and the LF after it end one line together, so "a\r\rb" gives "a", "" and "b", and
        // "a\n" gives only "a".
        if (p < size && text[p] == u'\r')
            ++p;
        if (p < size && text[p] == u'\n')
            ++p;
    }
    return lines;
}

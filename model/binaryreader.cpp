// Reader of the binary form: its structure and values, and whatever the model has no place for skipped.

#include "model/component.h"
#include "model/streamingshared.h"

#include <cmath>
#include <limits>

using namespace streaming_detail;

namespace {

// Reported, with the name quoted, when the root's name fails isValidIdent.
const char kInvalidComponentName[] = "'%s' is not a valid component name";

// An identifier must start with an ASCII letter and contain only identifier characters; an empty
// name fails.
bool isValidIdent(QByteArrayView name)
{
    if (name.isEmpty() || !isAsciiLetter(name[0]))
        return false;
    for (const char c : name)
        if (!isIdentChar(c))
            return false;
    return true;
}

bool isAscii(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Document strings hold Windows-1251 text: a character outside the code page becomes '?'.
QString toCodePage(const QString& s)
{
    // Pure ASCII text is returned as is, skipping the round trip through the code page.
    return isAscii(s) ? s : FromCp1251(ToCp1251(s));
}

QString fromCodePageBytes(QByteArrayView bytes)
{
    // Built once: each byte value maps to one UTF-16 unit, so the result has exactly one character
    // per byte.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = FromCp1251Char(char(b)).unicode();
        return t;
    }();
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    for (const char c : bytes)
        *out++ = table[quint8(c)];
    return s;
}

// The 80-bit extended format: 64-bit mantissa with an explicit integer bit, 15-bit exponent biased by
// 16383, sign. Decoded arithmetically so that it does not depend on the host's long double.
double decodeExtended(QByteArrayView b)
{
    // Bytes 0..7 are the mantissa, little-endian; bytes 8 and 9 hold sign and exponent.
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = mantissa << 8 | quint8(b[i]);
    const quint16 signExponent = quint16(quint8(b[8]) | quint8(b[9]) << 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    double v;
    // With the top exponent, a mantissa holding only the integer bit (dropped by the shift) is
    // infinity and any other is NaN; otherwise the value is mantissa × 2^(exponent − 16383 − 63),
    // with exponent 0 treated as 1 for denormals. For example, 1.0 has mantissa 2^63 and exponent
    // 16383, giving 2^63 × 2^−63 = 1.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    else if (mantissa == 0)
        v = 0;
    else
        v = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

} // namespace

namespace streaming_detail {

void ComponentReader::readRoot(TPersistent& root)
{
    // A stream shorter than the signature, or with a different one, is rejected before anything
    // else is read.
    if (m_in.size() < kSignature.size() || m_in.readView(kSignature.size()) != kSignature)
        throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
    readPrefix();
    readShortString(); // the class name is not checked
    const QByteArrayView name = readShortString();
    if (!name.isEmpty()) {
        if (!isValidIdent(name))
            throw EReadError(
                Format(QString::fromLatin1(kInvalidComponentName), QuotedText(QString::fromUtf8(name))));
        // The validated name is applied only when the root is a component; otherwise it is
        // dropped.
        if (auto* component = dynamic_cast<TComponent*>(&root))
            component->SetName(QString::fromLatin1(name));
    }
    // One lookup position is shared across all the root's properties.
    qsizetype position = 0;
    while (!endOfList())
        readProperty(root, 1, position);
    readListEnd();
    while (!endOfList())
        readChild(1);
    readListEnd();
}

void ComponentReader::readPrefix()
{
    // The prefix byte is recognised only when all the mask bits are set; otherwise the byte is
    // left in place as the start of the class name. When the child-position flag is set, an
    // integer follows and is discarded.
    if ((m_in.peekU8() & kPrefixMask) != kPrefixMask)
        return;
    const quint8 prefix = m_in.readU8();
    if (prefix & kPrefixChildPos) {
        if (!isIntegerType(m_in.peekU8()))
            invalidStream();
        readInteger();
    }
}

qint64 ComponentReader::readInteger()
{
    switch (m_in.readU8()) {
    case vaInt8:
        return m_in.readS8();
    case vaInt16:
        return m_in.readS16();
    case vaInt32:
        return m_in.readS32();
    case vaInt64:
        // Read unsigned, then reinterpreted as signed.
        return qint64(m_in.readU64());
    default:
        invalidStream();
    }
}

double ComponentReader::readFloat()
{
    const quint8 type = m_in.readU8();
    switch (type) {
    case vaExtended:
        return decodeExtended(m_in.readView(10));
    case vaSingle:
        return std::bit_cast<float>(m_in.readU32());
    case vaCurrency:
        // Currency is fixed point scaled by 10000: 12345 reads as 1.2345.
        return double(qint64(m_in.readU64())) / 10000;
    case vaDate:
    // A date is stored as a plain double.
    case vaDouble:
        return m_in.readDouble();
    default:
        break;
    }
    invalidStream();
}

QString ComponentReader::readString()
{
    switch (m_in.readU8()) {
    case vaString:
        // Short and long strings are code-page bytes, while wide and UTF-8 strings are passed
        // through the code page, so every string holds only what Windows-1251 can represent.
        return fromCodePageBytes(readShortString());
    case vaLString:
        return fromCodePageBytes(m_in.readView(readLength()));
    case vaWString: {
        const qint64 count = readLength();
        const QByteArrayView bytes = m_in.readView(count * 2);
        QString s(count, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        // Each character is a little-endian pair of bytes.
        for (qint64 i = 0; i < count; ++i)
            out[i] = char16_t(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8);
        return toCodePage(s);
    }
    case vaUTF8String:
        return toCodePage(QString::fromUtf8(m_in.readView(readLength())));
    default:
        invalidStream();
    }
}

QByteArrayView ComponentReader::readIdent()
{
    // The boolean, nil and null markers map to fixed names, so a Boolean property compares "True"
    // or "False" the same way as an identifier.
    switch (m_in.readU8()) {
    case vaIdent:
        return readShortString();
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    case vaNil:
        return "nil";
    case vaNull:
        return "Null";
    default:
        invalidStream();
    }
}

// Consumes one value of any type without storing it; lists and collections recurse one level
// deeper, so enter sees the real nesting depth.
void ComponentReader::skipValue(int depth)
{
    enter(depth);
    const quint8 type = m_in.readU8();
    switch (type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaList:
        while (!endOfList())
            skipValue(depth + 1);
        readListEnd();
        return;
    case vaInt8:
        m_in.skip(1);
        return;
    case vaInt16:
        m_in.skip(2);
        return;
    case vaInt32:
    case vaSingle:
        m_in.skip(4);
        return;
    case vaExtended:
        m_in.skip(10);
        return;
    case vaString:
    case vaIdent:
        readShortString();
        return;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        m_in.readView(readLength());
        return;
    case vaWString:
        // Wide strings take two bytes per character.
        m_in.readView(qint64(readLength()) * 2);
        return;
    case vaSet:
        // A set's names end at an empty name.
        while (!readShortString().isEmpty()) {
        }
        return;
    case vaCollection:
        // Items have the same shape readCollection expects: an optional index, a list marker, then
        // name and value pairs up to the end of the list.
        while (!endOfList()) {
            if (isIntegerType(m_in.peekU8()))
                readInteger();
            if (m_in.readU8() != vaList)
                invalidStream();
            while (!endOfList()) {
                readShortString();
                skipValue(depth + 1);
            }
            readListEnd();
        }
        readListEnd();
        return;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble:
        m_in.skip(8);
        return;
    default:
        invalidStream();
    }
}

// A nested component: the document has none, so it is reported and skipped whole.
void ComponentReader::readChild(int depth)
{
    enter(depth);
    readPrefix();
    const QString className = QString::fromUtf8(readShortString());
    // The child is skipped before the report, so the stream is already past it if the handler lets
    // the load continue.
    skipComponentRest(depth);
    report(Format(QString::fromLatin1(kClassNotFound), QuotedText(className)));
}

void ComponentReader::skipComponent(int depth)
{
    enter(depth);
    readPrefix();
    readShortString();
    skipComponentRest(depth);
}

void ComponentReader::skipComponentRest(int depth)
{
    // Skips the component name, then its name and value pairs, then its own children, recursively.
    readShortString();
    while (!endOfList()) {
        readShortString();
        skipValue(depth + 1);
    }
    readListEnd();
    while (!endOfList())
        skipComponent(depth + 1);
    readListEnd();
}

} // namespace streaming_detail

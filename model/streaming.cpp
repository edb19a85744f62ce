#include "model/streaming.h"

#include "model/binarystream.h"
#include "model/codepage.h"
#include "model/component.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const char kInvalidStreamFormat[] = "Invalid stream format";
const char kInvalidPropertyValue[] = "Invalid property value";
const char kUnknownProperty[] = "Property %s does not exist";
const char kReadOnlyProperty[] = "Property %s is read-only";
const char kClassNotFound[] = "Class %s not found";
const char kInvalidComponentName[] = "'%s' is not a valid component name";
const char kNestingTooDeep[] = "Nesting too deep";
const char kIdentifierExpected[] = "Identifier expected";
const char kStringExpected[] = "String expected";
const char kNumberExpected[] = "Number expected";
const char kCharExpected[] = "'%s' expected";
const char kSymbolExpected[] = "%s expected";
const char kInvalidString[] = "Invalid string constant";
const char kInvalidBinary[] = "Invalid binary value";
const char kInvalidInteger[] = "'%s' is not a valid integer value";
const char kInvalidFloat[] = "'%s' is not a valid floating point value";
const char kLineError[] = "%s on line %d";
const char kCannotOpen[] = "Cannot open file \"%s\". %s";
const char kCannotCreate[] = "Cannot create file \"%s\". %s";
const char kCannotRead[] = "Cannot read file. %s";

// The model nests a handful of levels; anything deeper is a damaged or hostile file.
constexpr int kMaxDepth = 64;
// The text of a document is read in blocks of this size.
constexpr qsizetype kReadBlock = 256 * 1024;
// A string longer than this starts on a line of its own and is split into lines of this many characters.
constexpr int kStringLineLength = 64;

// Value tags of the binary form.
enum TValueType : quint8 {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble,
};

// Prefix byte of a component header.
constexpr quint8 kPrefixMask = 0xF0;
constexpr quint8 kPrefixInherited = 0x01;
constexpr quint8 kPrefixChildPos = 0x02;
constexpr quint8 kPrefixInline = 0x04;

constexpr QByteArrayView kSignature("TPF0");

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One load per character: the parser passes every name of a document through this.
bool isIdentChar(char c)
{
    static constexpr std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = isAsciiLetter(char(b)) || isDigit(char(b));
        return t;
    }();
    return table[quint8(c)];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Names of the tables are ASCII; identifiers from a file compare with them ignoring ASCII letter case.
bool sameAsciiName(QByteArrayView lowerName, QByteArrayView name)
{
    if (lowerName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (lowerName[i] != asciiLower(name[i]))
            return false;
    return true;
}

QByteArray lowerLatin1(const QString& name)
{
    QByteArray bytes = name.toLatin1();
    for (char& c : bytes)
        c = asciiLower(c);
    return bytes;
}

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
    return isAscii(s) ? s : FromCp1251(ToCp1251(s));
}

// Decimal digits eight bytes at a time. A branch per digit mispredicts at the end of nearly every number,
// and documents are full of numbers: every Cyrillic letter is a #nnnn code.
class EightBytesOfDigits
{
public:
    // Eight bytes must be readable at p.
    explicit EightBytesOfDigits(const char* p)
    {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        // '0'..'9' become 0..9.
        m_values = qFromLittleEndian(word) ^ 0x3030303030303030ULL;
    }

    // How many of the bytes, from the first, are digits.
    int leadingDigits() const
    {
        const quint64 marks = nonDigits();
        return marks != 0 ? std::countr_zero(marks) / 8 : 8;
    }

    // Whether exactly the first `count` bytes (0 to 7) are digits.
    bool leadingDigitsAre(int count) const
    {
        // The first count + 1 bytes; shifting right keeps count 7 defined (a left shift by 64 would not be).
        const quint64 firstBytes = ~quint64(0) >> (8 * (7 - count));
        return (nonDigits() & firstBytes) == quint64(0x80) << (8 * count);
    }

    // The number that the first `count` bytes (1 to 8, all digits) spell.
    quint32 value(int count) const
    {
        // The digits go to the top bytes, most significant first, behind zeros; then neighbours are joined
        // into two-, four- and eight-digit numbers.
        quint64 v = m_values << (8 * (8 - count));
        v = ((v * (10 * 0x100 + 1)) >> 8) & 0x00FF00FF00FF00FFULL;
        v = ((v * (100 * 0x10000 + 1)) >> 16) & 0x0000FFFF0000FFFFULL;
        return quint32((v * (10000 * 0x100000000ULL + 1)) >> 32);
    }

private:
    // Bit 7 of each byte that is not a digit. A carry out of a byte only disturbs the bytes after the first
    // non-digit.
    quint64 nonDigits() const
    {
        return (m_values | (m_values + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    }

    quint64 m_values;
};

// The decimal digits of a #nnn code in a document's text. Values beyond Unicode stop growing: they become
// '?' like any other code the code page lacks.
const char* readDecimalCode(const char* p, const char* end, quint32& code)
{
    if (end - p >= 8) {
        const EightBytesOfDigits digits(p);
        // A Cyrillic letter has four digits. Taking that as given (a well predicted branch) lets the next
        // code start before this one's length is worked out, which otherwise holds up every code.
        if (digits.leadingDigitsAre(4)) [[likely]] {
            code = digits.value(4);
            return p + 4;
        }
        // Seven digits cannot pass the cap; longer codes take the slow way.
        if (const int count = digits.leadingDigits(); count < 8) {
            code = count > 0 ? digits.value(count) : 0;
            return p + count;
        }
    }
    quint32 value = 0;
    for (quint32 d; p < end && (d = quint32(quint8(*p) - '0')) < 10; ++p)
        value = value < 0x110000 ? value * 10 + d : value;
    code = value;
    return p;
}

// Windows-1251 byte of every UTF-16 unit ('?' where the code page has none), looked up once: the
// writer converts every character of every string.
const std::array<char, 0x10000>& codePageTable()
{
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        for (size_t u = 0; u < t.size(); ++u)
            t[u] = ToCp1251Char(QChar(char16_t(u)));
        return t;
    }();
    return table;
}

QString fromCodePageBytes(QByteArrayView bytes)
{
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

// Appends to a byte array without a capacity check in Qt for every byte: both the text writer and the
// text-to-binary converter emit millions of small pieces for a large installation.
class ByteSink
{
public:
    explicit ByteSink(qsizetype capacity = 64 * 1024) { grow(capacity); }

    char* reserve(qsizetype n)
    {
        if (m_size + n > m_capacity) [[unlikely]]
            grow(n);
        return m_data + m_size;
    }
    void commit(qsizetype n) { m_size += n; }
    qsizetype size() const { return m_size; }
    // Overwrites a byte already written (a length known only later).
    void patchU8(qsizetype at, quint8 v) { m_data[at] = char(v); }
    void append(const char* p, qsizetype n)
    {
        if (n == 0)
            return;
        std::memcpy(reserve(n), p, size_t(n));
        m_size += n;
    }
    void append(QByteArrayView v) { append(v.data(), v.size()); }
    void append(char c)
    {
        *reserve(1) = c;
        ++m_size;
    }
    template <size_t N> void append(const char (&literal)[N]) { append(literal, qsizetype(N - 1)); }
    void fill(char c, qsizetype n)
    {
        std::memset(reserve(n), c, size_t(n));
        m_size += n;
    }
    void appendInt(qint64 v)
    {
        char* p = reserve(24);
        m_size += std::to_chars(p, p + 24, v).ptr - p;
    }

    // Little-endian values of the binary form.
    void writeU8(quint8 v) { append(char(v)); }
    void writeS8(qint8 v) { append(char(v)); }
    void writeU16(quint16 v) { writeLE(v); }
    void writeS16(qint16 v) { writeLE(quint16(v)); }
    void writeU32(quint32 v) { writeLE(v); }
    void writeS32(qint32 v) { writeLE(quint32(v)); }
    void writeU64(quint64 v) { writeLE(v); }
    void writeDouble(double v) { writeLE(std::bit_cast<quint64>(v)); }
    void writeBytes(QByteArrayView v) { append(v); }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        m_data = nullptr;
        return std::move(m_bytes);
    }

private:
    template <class T> void writeLE(T v)
    {
        const T le = qToLittleEndian(v);
        std::memcpy(reserve(sizeof le), &le, sizeof le);
        m_size += qsizetype(sizeof le);
    }
    void grow(qsizetype n)
    {
        m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n));
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// ------------------------------------------------------------------------------------------------
// Writer of the text form

// Fixed notation with exactly 18 decimals from the value rounded to 16 significant digits; values
// from 1e16 up (never reached by the model) use exponent notation. Locale-independent.
int formatFloat(double v, char* out)
{
    char sci[40];
    const auto sciEnd = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 15).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // p: d.ddddddddddddddde[+-]xx
    char digits[16];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, 15);
    int exponent = 0;
    std::from_chars(p + 18 + (p[18] == '+' ? 1 : 0), sciEnd, exponent);

    if (exponent >= 16) {
        int n = 0;
        for (const char* q = sci; q < sciEnd; ++q)
            out[n++] = *q == 'e' ? 'E' : *q;
        return n;
    }
    if (exponent < -3) // fewer than 16 significant digits fit into 18 decimals
        return int(std::to_chars(out, out + 64, v, std::chars_format::fixed, 18).ptr - out);

    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent >= 0) {
        std::memcpy(o, digits, size_t(exponent + 1));
        o += exponent + 1;
        *o++ = '.';
        std::memcpy(o, digits + exponent + 1, size_t(15 - exponent));
        o += 15 - exponent;
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        std::memcpy(o, digits, 16);
        o += 16;
    }
    for (int i = 0; i < 3 + exponent; ++i)
        *o++ = '0';
    return int(o - out);
}

class TextWriter
{
public:
    QByteArray write(const TPersistent& root)
    {
        put("object ");
        if (const auto* component = dynamic_cast<const TComponent*>(&root);
            component && !component->Name().isEmpty()) {
            m_out.append(component->Name().toLatin1());
            put(": ");
        }
        m_out.append(root.ClassName().toLatin1());
        put("\r\n");
        writeProperties(root, 1);
        put("end\r\n");
        return m_out.take();
    }

private:
    struct Entry
    {
        const TPropInfo* prop;
        QByteArray name;
    };

    // Published properties in declaration order, inherited first, then the defined ones.
    const std::vector<Entry>& plan(const TClassInfo& info)
    {
        auto it = m_plans.find(&info);
        if (it != m_plans.end())
            return it->second;
        std::vector<Entry> entries;
        const std::vector<const TPropInfo*>& props = info.properties();
        for (const bool defined : {false, true})
            for (const TPropInfo* p : props)
                if (p->defined == defined && p->writable)
                    entries.push_back({p, p->name.toLatin1()});
        return m_plans.emplace(&info, std::move(entries)).first->second;
    }

    template <size_t N> void put(const char (&text)[N]) { m_out.append(text); }
    void put(char c) { m_out.append(c); }
    void putIndent(int level) { m_out.fill(' ', qsizetype(2 * level)); }
    void newLine(int level)
    {
        put("\r\n");
        putIndent(level);
    }
    void putInt(qint64 v) { m_out.appendInt(v); }
    void beginLine(int level, const QByteArray& name)
    {
        putIndent(level);
        m_out.append(m_path);
        m_out.append(name);
        put(" = ");
    }

    void writeProperties(const TPersistent& object, int level)
    {
        for (const Entry& e : plan(object.classInfo())) {
            const TPropInfo& p = *e.prop;
            if (!p.isStored(object))
                continue;
            switch (p.kind) {
            case TPropKind::Integer:
            case TPropKind::Bool32:
            case TPropKind::Boolean:
            case TPropKind::Enum:
            case TPropKind::Set: {
                const qint64 v = p.getOrd(object);
                if (p.defaultValue && *p.defaultValue == v)
                    break;
                beginLine(level, e.name);
                writeOrdinal(p, v);
                put("\r\n");
                break;
            }
            case TPropKind::String: {
                const QString s = p.getStr(object);
                if (s.isEmpty())
                    break;
                beginLine(level, e.name);
                writeString(s, level + 1);
                put("\r\n");
                break;
            }
            case TPropKind::Double: {
                const double v = p.getFloat(object);
                // A value that cannot be written back as a number is left out like zero.
                if (v == 0 || !std::isfinite(v))
                    break;
                beginLine(level, e.name);
                char buf[64];
                m_out.append(buf, formatFloat(v, buf));
                put("\r\n");
                break;
            }
            case TPropKind::Object:
                writeObject(p.object(object), e.name, level);
                break;
            case TPropKind::IntList: {
                const std::vector<qint32> values = p.getList(object);
                beginLine(level, e.name);
                put('(');
                for (const qint32 v : values) {
                    newLine(level + 1);
                    putInt(v);
                }
                put(")\r\n");
                break;
            }
            }
        }
    }

    void writeOrdinal(const TPropInfo& p, qint64 v)
    {
        switch (p.kind) {
        case TPropKind::Boolean:
        case TPropKind::Bool32:
            if (v != 0)
                put("True");
            else
                put("False");
            break;
        case TPropKind::Enum:
            if (v >= 0 && v < p.enumInfo->count())
                m_out.append(p.enumInfo->names[v].toLatin1());
            else
                putInt(v);
            break;
        case TPropKind::Set: {
            put('[');
            bool first = true;
            for (int i = 0; i < p.enumInfo->count() && i < 64; ++i) {
                if (!((quint64(v) >> i) & 1))
                    continue;
                if (!first)
                    put(", ");
                first = false;
                m_out.append(p.enumInfo->names[i].toLatin1());
            }
            put(']');
            break;
        }
        default:
            // Unsigned 32-bit values above 2147483647 go out as their two's-complement negative.
            putInt(p.intType == TIntType::U32 ? qint64(qint32(quint32(v))) : v);
            break;
        }
    }

    void writeObject(const TPersistent& child, const QByteArray& name, int level)
    {
        const qsizetype mark = m_path.size();
        m_path += name;
        m_path += '.';
        writeProperties(child, level);
        m_path.truncate(mark);
        if (const auto* collection = dynamic_cast<const TCollection*>(&child)) {
            beginLine(level, name);
            writeCollection(*collection, level);
            put("\r\n");
        }
    }

    void writeCollection(const TCollection& collection, int level)
    {
        put('<');
        QByteArray outerPath;
        outerPath.swap(m_path);
        for (const auto& item : collection) {
            newLine(level + 1);
            put("item\r\n");
            writeProperties(*item, level + 2);
            putIndent(level + 1);
            put("end");
        }
        m_path.swap(outerPath);
        put('>');
    }

    // The text as the document holds it, in Windows-1251: a character outside the code page is a '?' (a
    // surrogate pair being one character).
    const std::string& codePageBytes(const QString& s)
    {
        const char16_t* w = reinterpret_cast<const char16_t*>(s.utf16());
        const qsizetype length = s.size();
        m_text.resize(size_t(length));
        char* const begin = m_text.data();
        char* out = begin;
        const std::array<char, 0x10000>& codePage = codePageTable();
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = w[i];
            if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(w[i + 1]))
                ++i;
            *out++ = codePage[c];
        }
        m_text.resize(size_t(out - begin));
        return m_text;
    }

    // "#" and the character's code point, for every byte of the code page.
    struct CodeText
    {
        char text[8];
        qsizetype size;
    };
    static const std::array<CodeText, 256>& codeTexts()
    {
        static const std::array<CodeText, 256> table = [] {
            std::array<CodeText, 256> t{};
            for (int b = 0; b < 256; ++b) {
                t[size_t(b)].text[0] = '#';
                const char16_t code = FromCp1251Char(char(b)).unicode();
                t[size_t(b)].size =
                    std::to_chars(t[size_t(b)].text + 1, t[size_t(b)].text + 8, int(code)).ptr -
                    t[size_t(b)].text;
            }
            return t;
        }();
        return table;
    }

    // Printable ASCII goes between apostrophes, everything else as #code; long strings are cut into
    // lines of 64 source characters joined by " +".
    void writeString(const QString& s, int level)
    {
        const std::string& bytes = codePageBytes(s);
        const char* w = bytes.data();
        const qsizetype length = qsizetype(bytes.size());
        const std::array<CodeText, 256>& codes = codeTexts();
        auto plain = [](char c) { return c >= ' ' && c != '\'' && quint8(c) <= 127; };
        qsizetype i = 0;
        if (length > kStringLineLength)
            newLine(level);
        qsizetype lineStart = i;
        while (i < length) {
            bool lineBreak = false;
            if (plain(w[i])) {
                const qsizetype from = i;
                do
                    ++i;
                while (i < length && plain(w[i]) && i - lineStart < kStringLineLength);
                lineBreak = i - lineStart >= kStringLineLength;
                char* out = m_out.reserve(i - from + 2);
                *out = '\'';
                std::memcpy(out + 1, w + from, size_t(i - from));
                out[i - from + 1] = '\'';
                m_out.commit(i - from + 2);
            } else {
                // The whole 8-byte entry is copied; only its size counts.
                const CodeText& code = codes[quint8(w[i])];
                std::memcpy(m_out.reserve(sizeof code.text), code.text, sizeof code.text);
                m_out.commit(code.size);
                ++i;
                lineBreak = i - lineStart >= kStringLineLength;
            }
            if (lineBreak && i < length) {
                put(" +");
                newLine(level);
                lineStart = i;
            }
        }
    }

    ByteSink m_out;
    QByteArray m_path;
    std::string m_text;
    std::unordered_map<const TClassInfo*, std::vector<Entry>> m_plans;
};

// ------------------------------------------------------------------------------------------------
// Converter of the text form into the binary form

class TextToBinary
{
public:
    // The binary form of a document is smaller than its text, so the output rarely needs to grow.
    explicit TextToBinary(const QByteArray& text)
        : m_p(text.constData()), m_end(text.constData() + text.size()), m_complete(m_end),
          m_out(text.size() + 64)
    {
    }

    // Reads the text from `device` a block at a time, so that only the binary form, which is much smaller
    // than the text, is held whole. `start` holds the bytes already read from the device; `size` is the
    // length of the whole text.
    TextToBinary(QIODevice& device, const QByteArray& start, qint64 size)
        : m_device(&device), m_buffer(start), m_out(qsizetype(size) + 64)
    {
        m_buffer.reserve(std::max(kReadBlock, start.size()));
        m_p = m_buffer.constData();
        m_end = m_p + m_buffer.size();
        m_complete = m_p;
        fill();
    }

    QByteArray convert()
    {
        m_out.writeBytes(kSignature);
        nextToken();
        convertObject(0);
        return m_out.take();
    }

private:
    enum class Token { End, Symbol, String, Integer, Float, Char };

    [[noreturn]] void error(const QString& message) const { throw EParserError(message, m_line); }
    [[noreturn]] void errorChar(char expected) const
    {
        error(Format(QString::fromLatin1(kCharExpected), QString(QLatin1Char(expected))));
    }

    // --- input

    // A token never runs over a line end, so a token that starts before the last line end in the buffer
    // lies in the buffer whole. Moves the unread rest of the buffer to its start and reads on, until the
    // buffer holds a line end again or the text is read to its end.
    void fill()
    {
        const qsizetype rest = m_end - m_p;
        std::memmove(m_buffer.data(), m_p, size_t(rest));
        m_buffer.resize(rest);
        while (m_device) {
            if (m_buffer.capacity() - m_buffer.size() < kReadBlock / 2)
                m_buffer.reserve(m_buffer.capacity() * 2); // a line longer than the buffer
            const qsizetype from = m_buffer.size();
            m_buffer.resize(m_buffer.capacity());
            const qint64 n = m_device->read(m_buffer.data() + from, m_buffer.size() - from);
            if (n < 0)
                throw EReadError(Format(QString::fromLatin1(kCannotRead), m_device->errorString()));
            m_buffer.resize(from + qsizetype(n));
            if (n == 0)
                m_device = nullptr;
            else if (lastLineEnd(from) >= 0)
                break;
        }
        m_p = m_buffer.constData();
        m_end = m_p + m_buffer.size();
        const qsizetype lineEnd = m_device ? lastLineEnd(0) : m_buffer.size() - 1;
        m_complete = m_p + lineEnd + 1;
    }

    // The offset of the last line end in the buffer from `from` on, -1 when there is none.
    qsizetype lastLineEnd(qsizetype from) const
    {
        for (qsizetype i = m_buffer.size() - 1; i >= from; --i)
            if (m_buffer[i] == '\n' || m_buffer[i] == '\r')
                return i;
        return -1;
    }

    // --- tokens

    void skipBlanks()
    {
        skipBlanksInBuffer();
        while (m_p >= m_complete && m_device) {
            fill();
            skipBlanksInBuffer();
        }
    }

    void skipBlanksInBuffer()
    {
        const char* p = m_p;
        while (p < m_end && quint8(*p) < 33) {
            if (*p == '\n')
                ++m_line;
            ++p;
            // Indentation makes up much of a document: runs of spaces are passed eight bytes at a time.
            while (m_end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, sizeof word);
                const quint64 notSpace = qFromLittleEndian(word) ^ 0x2020202020202020ULL;
                if (notSpace != 0) {
                    p += std::countr_zero(notSpace) / 8;
                    break;
                }
                p += 8;
            }
        }
        m_p = p;
    }

    void nextToken()
    {
        skipBlanks();
        m_tokenStart = m_p;
        m_floatType = 0;
        if (m_p == m_end) {
            m_token = Token::End;
            m_tokenEnd = m_p;
            return;
        }
        const char c = *m_p;
        if (isAsciiLetter(c)) {
            ++m_p;
            while (m_p < m_end && isIdentChar(*m_p))
                ++m_p;
            m_token = Token::Symbol;
        } else if (c == '#' || c == '\'') {
            readString();
            m_token = Token::String;
        } else if (c == '$') {
            ++m_p;
            while (m_p < m_end && hexValue(*m_p) >= 0)
                ++m_p;
            m_token = Token::Integer;
        } else if (c == '-' || isDigit(c)) {
            ++m_p;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
            m_token = Token::Integer;
            while (m_p < m_end && (isDigit(*m_p) || *m_p == '.' || *m_p == 'e' || *m_p == 'E' ||
                                   *m_p == '+' || *m_p == '-')) {
                ++m_p;
                m_token = Token::Float;
            }
            m_tokenEnd = m_p;
            if (m_p < m_end) {
                switch (*m_p) {
                case 'c':
                case 'C':
                case 'd':
                case 'D':
                case 's':
                case 'S':
                case 'f':
                case 'F':
                    m_token = Token::Float;
                    m_floatType = asciiLower(*m_p);
                    ++m_p;
                    break;
                default:
                    break;
                }
            }
            return;
        } else {
            m_token = Token::Char;
            ++m_p;
        }
        m_tokenEnd = m_p;
    }

    // Apostrophe-quoted runs ('' inside stands for ') and #nnn / #$hh codes, written without blanks. The
    // text is kept in Windows-1251, as the document's strings are: a code the code page cannot hold is '?'.
    // Kept out of nextToken, so that the far more frequent names and numbers do not pay for its registers.
    Q_NEVER_INLINE void readString()
    {
        // A local cursor: stores into the text could otherwise alias m_p and force a reload per byte.
        const char* p = m_p;
        const char* const end = m_end;
        const std::array<char, 0x10000>& codePage = codePageTable();
        m_text.clear();
        bool afterHighSurrogate = false;
        while (p < end) {
            if (*p == '#') {
                // A run of codes (a Cyrillic word) is gathered here and appended at once.
                char codes[64];
                qsizetype count = 0;
                do {
                    ++p;
                    quint32 code = 0;
                    if (p < end && *p == '$') {
                        ++p;
                        for (int d; p < end && (d = hexValue(*p)) >= 0; ++p)
                            if (code < 0x110000)
                                code = code * 16 + quint32(d);
                    } else {
                        p = readDecimalCode(p, end, code);
                    }
                    // A surrogate pair is one character, so one '?'.
                    if (!(afterHighSurrogate && QChar::isLowSurrogate(code)))
                        codes[count++] = code > 0xFFFF ? '?' : codePage[code];
                    afterHighSurrogate = QChar::isHighSurrogate(code);
                } while (p < end && *p == '#' && count < qsizetype(sizeof codes));
                m_text.append(codes, size_t(count));
            } else if (*p == '\'') {
                ++p;
                afterHighSurrogate = false;
                for (;;) {
                    // Bytes above 127 in a hand-edited file are taken as Windows-1251.
                    const char* run = p;
                    while (p < end && *p != '\'' && *p != '\r' && *p != '\n' && *p != '\0')
                        ++p;
                    m_text.append(run, size_t(p - run));
                    if (p == end || *p != '\'') {
                        m_p = p;
                        error(QString::fromLatin1(kInvalidString));
                    }
                    ++p;
                    if (p < end && *p == '\'') {
                        m_text += '\'';
                        ++p;
                        continue;
                    }
                    break;
                }
            } else {
                break;
            }
        }
        m_p = p;
    }

    QByteArrayView tokenText() const { return QByteArrayView(m_tokenStart, m_tokenEnd - m_tokenStart); }
    QString tokenString() const { return QString::fromLatin1(tokenText()); }
    bool isChar(char c) const { return m_token == Token::Char && *m_tokenStart == c; }
    template <size_t N> bool isSymbol(const char (&lower)[N]) const
    {
        return m_token == Token::Symbol && sameAsciiName(QByteArrayView(lower, N - 1), tokenText());
    }
    void checkSymbol() const
    {
        if (m_token != Token::Symbol)
            error(QString::fromLatin1(kIdentifierExpected));
    }
    void checkChar(char c) const
    {
        if (!isChar(c))
            errorChar(c);
    }

    qint64 tokenInteger() const
    {
        const QByteArrayView text = tokenText();
        qint64 value = 0;
        bool ok = false;
        if (text.startsWith('$')) {
            // Hexadecimal may use every bit: $FFFFFFFFFFFFFFFF is -1.
            quint64 bits = 0;
            ok = text.size() > 1 && text.size() <= 17;
            for (qsizetype i = 1; ok && i < text.size(); ++i)
                bits = bits << 4 | quint64(hexValue(text[i]));
            value = qint64(bits);
        } else if (const qsizetype digits = text.size() - (text.startsWith('-') ? 1 : 0);
                   digits > 0 && digits <= 18) {
            // Too few digits to overflow: the usual case needs no checks per digit.
            const char* const first = m_tokenEnd - digits;
            quint64 magnitude = 0;
            if (digits <= 8 && m_end - first >= 8)
                magnitude = EightBytesOfDigits(first).value(int(digits));
            else
                for (const char* p = first; p < m_tokenEnd; ++p)
                    magnitude = magnitude * 10 + quint64(*p - '0');
            value = digits < text.size() ? -qint64(magnitude) : qint64(magnitude);
            ok = true;
        } else {
            const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
            ok = r.ec == std::errc() && r.ptr == text.data() + text.size();
        }
        if (!ok)
            error(Format(QString::fromLatin1(kInvalidInteger), tokenString()));
        return value;
    }

    double tokenFloat() const
    {
        const QByteArrayView text = tokenText();
        double value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
            error(Format(QString::fromLatin1(kInvalidFloat), tokenString()));
        return value;
    }

    // --- output

    void writeShortString(QByteArrayView s)
    {
        if (s.size() > 255)
            error(QString::fromLatin1(kInvalidPropertyValue));
        m_out.writeU8(quint8(s.size()));
        m_out.writeBytes(s);
    }

    void writeInteger(qint64 v)
    {
        if (v >= -128 && v <= 127) {
            m_out.writeU8(vaInt8);
            m_out.writeS8(qint8(v));
        } else if (v >= -32768 && v <= 32767) {
            m_out.writeU8(vaInt16);
            m_out.writeS16(qint16(v));
        } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            m_out.writeU8(vaInt32);
            m_out.writeS32(qint32(v));
        } else {
            m_out.writeU8(vaInt64);
            m_out.writeU64(quint64(v));
        }
    }

    void writeText()
    {
        const qsizetype n = qsizetype(m_text.size());
        if (n <= 255) {
            m_out.writeU8(vaString);
            m_out.writeU8(quint8(n));
        } else {
            m_out.writeU8(vaLString);
            m_out.writeU32(quint32(n));
        }
        m_out.append(m_text.data(), n);
    }

    // --- grammar

    void enter(int depth) const
    {
        if (depth > kMaxDepth)
            error(QString::fromLatin1(kNestingTooDeep));
    }

    void convertObject(int depth)
    {
        enter(depth);
        quint8 flags = 0;
        if (isSymbol("inherited"))
            flags |= kPrefixInherited;
        else if (isSymbol("inline"))
            flags |= kPrefixInline;
        else if (!isSymbol("object"))
            error(Format(QString::fromLatin1(kSymbolExpected), QStringLiteral("OBJECT")));
        nextToken();

        checkSymbol();
        // Copies: reading the next token may move the text in the buffer.
        QByteArray className = tokenText().toByteArray();
        QByteArray objectName;
        nextToken();
        if (isChar(':')) {
            nextToken();
            checkSymbol();
            objectName = std::exchange(className, tokenText().toByteArray());
            nextToken();
        }
        qint64 position = 0;
        if (isChar('[')) {
            nextToken();
            if (m_token != Token::Integer)
                error(QString::fromLatin1(kNumberExpected));
            position = tokenInteger();
            nextToken();
            checkChar(']');
            nextToken();
            flags |= kPrefixChildPos;
        }
        if (flags) {
            m_out.writeU8(kPrefixMask | flags);
            if (flags & kPrefixChildPos)
                writeInteger(position);
        }
        writeShortString(className);
        writeShortString(objectName);

        while (!isSymbol("end") && !isSymbol("object") && !isSymbol("inherited") && !isSymbol("inline"))
            convertProperty(depth);
        m_out.writeU8(0);
        while (!isSymbol("end"))
            convertObject(depth + 1);
        m_out.writeU8(0);
        nextToken();
    }

    void convertProperty(int depth)
    {
        checkSymbol();
        // The dotted path goes straight out as a short string; its length byte is filled in at the end.
        const qsizetype lengthAt = m_out.size();
        m_out.writeU8(0);
        m_out.append(tokenText());
        nextToken();
        while (isChar('.')) {
            nextToken();
            checkSymbol();
            m_out.append('.');
            m_out.append(tokenText());
            nextToken();
        }
        const qsizetype length = m_out.size() - lengthAt - 1;
        if (length > 255)
            error(QString::fromLatin1(kInvalidPropertyValue));
        m_out.patchU8(lengthAt, quint8(length));
        checkChar('=');
        nextToken();
        convertValue(depth + 1);
    }

    void convertValue(int depth)
    {
        enter(depth);
        switch (m_token) {
        case Token::String:
            convertString();
            return;
        case Token::Integer:
            writeInteger(tokenInteger());
            nextToken();
            return;
        case Token::Float:
            convertFloat();
            nextToken();
            return;
        case Token::Symbol:
            convertIdent();
            nextToken();
            return;
        case Token::Char:
            switch (*m_tokenStart) {
            case '[':
                convertSet();
                return;
            case '(':
                nextToken();
                m_out.writeU8(vaList);
                while (!isChar(')'))
                    convertValue(depth + 1);
                m_out.writeU8(0);
                nextToken();
                return;
            case '{':
                convertBinary();
                return;
            case '<':
                convertCollection(depth);
                return;
            default:
                break;
            }
            break;
        case Token::End:
            break;
        }
        error(QString::fromLatin1(kInvalidPropertyValue));
    }

    void convertString()
    {
        std::string joined;
        joined.swap(m_text);
        nextToken();
        while (isChar('+')) {
            nextToken();
            if (m_token != Token::String)
                error(QString::fromLatin1(kStringExpected));
            joined += m_text;
            nextToken();
        }
        m_text.swap(joined);
        writeText();
    }

    void convertFloat()
    {
        const double v = tokenFloat();
        switch (m_floatType) {
        case 's':
            m_out.writeU8(vaSingle);
            m_out.writeU32(std::bit_cast<quint32>(float(v)));
            break;
        case 'c': {
            const double scaled = std::round(v * 10000);
            if (!(std::fabs(scaled) < 9.2e18))
                error(Format(QString::fromLatin1(kInvalidFloat), tokenString()));
            m_out.writeU8(vaCurrency);
            m_out.writeU64(quint64(qint64(scaled)));
            break;
        }
        case 'd':
            m_out.writeU8(vaDate);
            m_out.writeDouble(v);
            break;
        default:
            m_out.writeU8(vaDouble);
            m_out.writeDouble(v);
            break;
        }
    }

    // An identifier value; dotted names (references to other components) are taken whole.
    void convertIdent()
    {
        while (m_p + 1 < m_end && *m_p == '.' && isAsciiLetter(m_p[1])) {
            m_p += 2;
            while (m_p < m_end && isIdentChar(*m_p))
                ++m_p;
            m_tokenEnd = m_p;
        }
        if (isSymbol("false"))
            m_out.writeU8(vaFalse);
        else if (isSymbol("true"))
            m_out.writeU8(vaTrue);
        else if (isSymbol("nil"))
            m_out.writeU8(vaNil);
        else if (isSymbol("null"))
            m_out.writeU8(vaNull);
        else {
            m_out.writeU8(vaIdent);
            writeShortString(tokenText());
        }
    }

    void convertSet()
    {
        nextToken();
        m_out.writeU8(vaSet);
        if (!isChar(']')) {
            for (;;) {
                checkSymbol();
                writeShortString(tokenText());
                nextToken();
                if (isChar(']'))
                    break;
                checkChar(',');
                nextToken();
            }
        }
        m_out.writeU8(0);
        nextToken();
    }

    // "{" pairs of hexadecimal digits, blanks allowed between pairs, "}".
    void convertBinary()
    {
        QByteArray bytes;
        for (;;) {
            skipBlanks();
            if (m_p == m_end)
                error(QString::fromLatin1(kInvalidBinary));
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            int pairs = 0;
            while (m_p + 1 < m_end && hexValue(m_p[0]) >= 0 && hexValue(m_p[1]) >= 0) {
                bytes += char(hexValue(m_p[0]) << 4 | hexValue(m_p[1]));
                m_p += 2;
                ++pairs;
            }
            if (pairs == 0)
                error(QString::fromLatin1(kInvalidBinary));
        }
        m_out.writeU8(vaBinary);
        m_out.writeU32(quint32(bytes.size()));
        m_out.writeBytes(bytes);
        nextToken();
    }

    void convertCollection(int depth)
    {
        nextToken();
        m_out.writeU8(vaCollection);
        while (!isChar('>')) {
            if (!isSymbol("item"))
                error(Format(QString::fromLatin1(kSymbolExpected), QStringLiteral("item")));
            nextToken();
            if (isChar('[')) {
                nextToken();
                if (m_token != Token::Integer)
                    error(QString::fromLatin1(kNumberExpected));
                writeInteger(tokenInteger());
                nextToken();
                checkChar(']');
                nextToken();
            }
            m_out.writeU8(vaList);
            while (!isSymbol("end"))
                convertProperty(depth + 1);
            m_out.writeU8(0);
            nextToken();
        }
        m_out.writeU8(0);
        nextToken();
    }

    // The text: the unread part of the buffer is m_p to m_end; m_complete follows its last line end.
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    const char* m_complete = nullptr;
    QIODevice* m_device = nullptr; // null once the whole text is in the buffer
    QByteArray m_buffer;
    int m_line = 1;
    Token m_token = Token::End;
    const char* m_tokenStart = nullptr;
    const char* m_tokenEnd = nullptr;
    char m_floatType = 0;
    std::string m_text;
    ByteSink m_out;
};

// ------------------------------------------------------------------------------------------------
// Reader of the binary form: applies every property through the property tables

bool isIntegerType(quint8 type)
{
    return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
}

bool isIdentType(quint8 type)
{
    return type == vaIdent || type == vaFalse || type == vaTrue || type == vaNil || type == vaNull;
}

bool isStringType(quint8 type)
{
    return type == vaString || type == vaLString || type == vaWString || type == vaUTF8String;
}

bool isFloatType(quint8 type)
{
    return type == vaExtended || type == vaSingle || type == vaCurrency || type == vaDate || type == vaDouble;
}

// The 80-bit extended format: 64-bit mantissa with an explicit integer bit, 15-bit exponent biased by
// 16383, sign. Decoded arithmetically so that it does not depend on the host's long double.
double decodeExtended(QByteArrayView b)
{
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = mantissa << 8 | quint8(b[i]);
    const quint16 signExponent = quint16(quint8(b[8]) | quint8(b[9]) << 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    else if (mantissa == 0)
        v = 0;
    else
        v = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

class ComponentReader
{
public:
    ComponentReader(const QByteArray& data, const TReaderErrorHandler& onError)
        : m_in(data), m_onError(onError)
    {
    }

    void readRoot(TPersistent& root)
    {
        if (m_in.size() < kSignature.size() || m_in.readView(kSignature.size()) != kSignature)
            throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
        readPrefix();
        readShortString(); // the class name is not checked
        const QByteArrayView name = readShortString();
        if (!name.isEmpty()) {
            if (!isValidIdent(name))
                throw EReadError(Format(QString::fromLatin1(kInvalidComponentName), QString::fromUtf8(name)));
            if (auto* component = dynamic_cast<TComponent*>(&root))
                component->SetName(QString::fromLatin1(name));
        }
        while (!endOfList())
            readProperty(root, 1);
        readListEnd();
        while (!endOfList())
            readChild(1);
        readListEnd();
    }

private:
    // --- structure

    [[noreturn]] static void invalidStream() { throw EReadError(QString::fromLatin1(kInvalidPropertyValue)); }

    static void enter(int depth)
    {
        if (depth > kMaxDepth)
            throw EReadError(QString::fromLatin1(kNestingTooDeep));
    }

    bool endOfList() const { return m_in.peekU8() == 0; }
    void readListEnd()
    {
        if (m_in.readU8() != 0)
            invalidStream();
    }
    QByteArrayView readShortString() { return m_in.readView(m_in.readU8()); }
    quint32 readLength() { return m_in.readU32(); }

    void readPrefix()
    {
        if ((m_in.peekU8() & kPrefixMask) != kPrefixMask)
            return;
        const quint8 prefix = m_in.readU8();
        if (prefix & kPrefixChildPos) {
            if (!isIntegerType(m_in.peekU8()))
                invalidStream();
            readInteger();
        }
    }

    qint64 readInteger()
    {
        switch (m_in.readU8()) {
        case vaInt8:
            return m_in.readS8();
        case vaInt16:
            return m_in.readS16();
        case vaInt32:
            return m_in.readS32();
        case vaInt64:
            return qint64(m_in.readU64());
        default:
            invalidStream();
        }
    }

    double readFloat()
    {
        const quint8 type = m_in.readU8();
        switch (type) {
        case vaExtended:
            return decodeExtended(m_in.readView(10));
        case vaSingle:
            return std::bit_cast<float>(m_in.readU32());
        case vaCurrency:
            return double(qint64(m_in.readU64())) / 10000;
        case vaDate:
        case vaDouble:
            return m_in.readDouble();
        default:
            break;
        }
        invalidStream();
    }

    QString readString()
    {
        switch (m_in.readU8()) {
        case vaString:
            return fromCodePageBytes(readShortString());
        case vaLString:
            return fromCodePageBytes(m_in.readView(readLength()));
        case vaWString: {
            const qint64 count = readLength();
            const QByteArrayView bytes = m_in.readView(count * 2);
            QString s(count, Qt::Uninitialized);
            char16_t* out = reinterpret_cast<char16_t*>(s.data());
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

    QByteArrayView readIdent()
    {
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

    void skipValue(int depth)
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
            m_in.readView(qint64(readLength()) * 2);
            return;
        case vaSet:
            while (!readShortString().isEmpty()) {
            }
            return;
        case vaCollection:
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
    void readChild(int depth)
    {
        enter(depth);
        readPrefix();
        const QString className = QString::fromUtf8(readShortString());
        skipComponentRest(depth);
        report(Format(QString::fromLatin1(kClassNotFound), className));
    }

    void skipComponent(int depth)
    {
        enter(depth);
        readPrefix();
        readShortString();
        skipComponentRest(depth);
    }

    void skipComponentRest(int depth)
    {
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

    // --- applying

    void report(const QString& message)
    {
        bool handled = false;
        if (m_onError)
            m_onError(message, handled);
        if (!handled)
            throw EReadError(message);
    }

    template <class Apply> void apply(Apply&& set)
    {
        try {
            set();
        } catch (const Exception& e) {
            report(e.Message());
        }
    }

    int enumIndex(const TEnumInfo& info, QByteArrayView name)
    {
        std::vector<QByteArray>& names = m_enums[&info];
        if (names.empty())
            for (const QString& n : info.names)
                names.push_back(lowerLatin1(n));
        for (size_t i = 0; i < names.size(); ++i)
            if (sameAsciiName(names[i], name))
                return int(i);
        return -1;
    }

    void readProperty(TPersistent& instance, int depth)
    {
        enter(depth);
        const QByteArrayView path = readShortString();
        TPersistent* target = &instance;
        const char* segment = path.begin();
        for (;;) {
            // Paths are short: a plain search beats a library call.
            const char* const dot = std::find(segment, path.end(), '.');
            const bool last = dot == path.end();
            const QByteArrayView name(segment, dot);
            const TPropInfo* prop = target->classInfo().findPropertyByLatin1(name);
            if (!prop || (!last && prop->kind != TPropKind::Object)) {
                skipValue(depth);
                report(Format(QString::fromLatin1(kUnknownProperty), QString::fromUtf8(name)));
                return;
            }
            if (last) {
                readPropValue(*target, *prop, depth);
                return;
            }
            target = &prop->object(*target);
            segment = dot + 1;
        }
    }

    void readPropValue(TPersistent& object, const TPropInfo& prop, int depth)
    {
        if (prop.kind == TPropKind::IntList) {
            readIntList(object, prop);
            return;
        }
        if (!prop.writable && prop.kind != TPropKind::Object) {
            skipValue(depth);
            report(Format(QString::fromLatin1(kReadOnlyProperty), prop.name));
            return;
        }
        const quint8 type = m_in.peekU8();
        switch (prop.kind) {
        case TPropKind::Integer:
            if (isIntegerType(type)) {
                qint64 v = 0;
                if (toIntegerProperty(prop.intType, readInteger(), v))
                    apply([&] { prop.setOrd(object, v); });
                else
                    report(QString::fromLatin1(kInvalidPropertyValue));
                return;
            }
            break;
        case TPropKind::Boolean:
        case TPropKind::Bool32:
            if (isIdentType(type)) {
                const QByteArrayView name = readIdent();
                if (sameAsciiName("true", name))
                    apply([&] { prop.setOrd(object, prop.kind == TPropKind::Bool32 ? -1 : 1); });
                else if (sameAsciiName("false", name))
                    apply([&] { prop.setOrd(object, 0); });
                else
                    report(QString::fromLatin1(kInvalidPropertyValue));
                return;
            }
            break;
        case TPropKind::Enum:
            if (isIdentType(type)) {
                const int v = enumIndex(*prop.enumInfo, readIdent());
                if (v >= 0)
                    apply([&] { prop.setOrd(object, v); });
                else
                    report(QString::fromLatin1(kInvalidPropertyValue));
                return;
            }
            break;
        case TPropKind::Set:
            if (type == vaSet) {
                m_in.readU8();
                qint64 bits = 0;
                bool valid = true;
                for (QByteArrayView name = readShortString(); !name.isEmpty(); name = readShortString()) {
                    const int element = enumIndex(*prop.enumInfo, name);
                    if (element < 0 || element >= 64)
                        valid = false;
                    else
                        bits |= qint64(1) << element;
                }
                if (valid)
                    apply([&] { prop.setOrd(object, bits); });
                else
                    report(QString::fromLatin1(kInvalidPropertyValue));
                return;
            }
            break;
        case TPropKind::String:
            if (isStringType(type)) {
                const QString s = readString();
                apply([&] { prop.setStr(object, s); });
                return;
            }
            break;
        case TPropKind::Double:
            if (isFloatType(type) || isIntegerType(type)) {
                const double v = isIntegerType(type) ? double(readInteger()) : readFloat();
                if (std::isfinite(v))
                    apply([&] { prop.setFloat(object, v); });
                else
                    report(QString::fromLatin1(kInvalidPropertyValue));
                return;
            }
            break;
        case TPropKind::Object:
            if (type == vaCollection) {
                if (auto* collection = dynamic_cast<TCollection*>(&prop.object(object))) {
                    readCollection(*collection, depth);
                    return;
                }
            }
            break;
        case TPropKind::IntList:
            break;
        }
        skipValue(depth);
        report(QString::fromLatin1(kInvalidPropertyValue));
    }

    // Items are built by the collection's plain constructor; the old items go only when the file
    // brings at least one new item.
    void readCollection(TCollection& collection, int depth)
    {
        m_in.readU8();
        if (!endOfList())
            collection.Clear();
        while (!endOfList()) {
            if (isIntegerType(m_in.peekU8()))
                readInteger(); // the item's index is not used
            if (m_in.readU8() != vaList)
                invalidStream();
            if (!collection.ItemClass().createItem)
                throw EReadError(Format(QString::fromLatin1(kClassNotFound), collection.ItemClass().name));
            TCollectionItem* item = collection.TCollection::Add();
            while (!endOfList())
                readProperty(*item, depth + 1);
            readListEnd();
        }
        readListEnd();
    }

    // An error inside the list cannot be recovered from: it ends the load.
    void readIntList(TPersistent& object, const TPropInfo& prop)
    {
        if (m_in.readU8() != vaList)
            invalidStream();
        std::vector<qint32> values;
        while (!endOfList()) {
            if (!isIntegerType(m_in.peekU8()))
                invalidStream();
            const qint64 v = readInteger();
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                invalidStream();
            values.push_back(qint32(v));
        }
        readListEnd();
        prop.setList(object, values);
    }

    TBinaryReader m_in;
    const TReaderErrorHandler& m_onError;
    std::unordered_map<const TEnumInfo*, std::vector<QByteArray>> m_enums;
};

TStreamFormat detectFormat(const QByteArray& bytes)
{
    if (bytes.startsWith(kSignature))
        return TStreamFormat::Binary;
    if (bytes.isEmpty())
        return TStreamFormat::Auto;
    switch (bytes[0]) {
    case '\xFF':
        return TStreamFormat::Binary;
    case '\t':
    case '\v':
    case '\r':
    case ' ':
    case 'O':
    case 'o':
    case 'I':
    case 'i':
        return TStreamFormat::Text;
    default:
        return TStreamFormat::Auto;
    }
}

} // namespace

EParserError::EParserError(const QString& message, int line)
    : EReadError(Format(QString::fromLatin1(kLineError), message, line)), m_line(line)
{
}

QByteArray ComponentToText(const TPersistent& component)
{
    return TextWriter().write(component);
}

QString ComponentToString(const TPersistent& component)
{
    return QString::fromLatin1(ComponentToText(component));
}

void SaveComponentToTextFile(const TPersistent& component, const QString& fileName)
{
    const QByteArray text = ComponentToText(component);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Exception(Format(QString::fromLatin1(kCannotCreate), fileName, file.errorString()));
}

void ReadComponentBytes(TPersistent& root, const QByteArray& bytes, TStreamFormat format,
                        const TReaderErrorHandler& onError)
{
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    switch (format) {
    case TStreamFormat::Binary:
        ComponentReader(bytes, onError).readRoot(root);
        return;
    case TStreamFormat::Text:
        ComponentReader(TextToBinary(bytes).convert(), onError).readRoot(root);
        return;
    default:
        throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
    }
}

TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QString::fromLatin1(kCannotOpen), fileName, file.errorString()));
    // The first block tells the form. A text is converted as it is read; the binary form, which we never
    // write, is read whole.
    QByteArray bytes = file.read(kReadBlock);
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    if (format == TStreamFormat::Text) {
        const QByteArray binary = TextToBinary(file, bytes, file.size()).convert();
        bytes.clear();
        file.close();
        ComponentReader(binary, onError).readRoot(root);
        return root;
    }
    bytes += file.readAll();
    file.close();
    ReadComponentBytes(root, bytes, format, onError);
    return root;
}

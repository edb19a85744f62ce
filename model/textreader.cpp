// Converter of the text form into the binary form: tokenizer and parser.

#include "model/streamingshared.h"

#include <cmath>
#include <limits>
#include <string>

using namespace streaming_detail;

namespace {

const char kIdentifierExpected[] = "Identifier expected";
const char kStringExpected[] = "String expected";
const char kNumberExpected[] = "Number expected";
const char kCharExpected[] = "'%s' expected";
const char kSymbolExpected[] = "%s expected";
const char kInvalidString[] = "Invalid string constant";
const char kInvalidBinary[] = "Invalid binary value";
const char kInvalidInteger[] = "'%s' is not a valid integer value";
const char kInvalidFloat[] = "'%s' is not a valid floating point value";
const char kCannotRead[] = "Cannot read file. %s";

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

const char* skipIdentChars(const char* p, const char* end)
{
    while (p < end && isIdentChar(*p))
        ++p;
    return p;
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

class TextToBinary
{
public:
    explicit TextToBinary(const QByteArray& text)
        : m_p(text.constData()), m_end(text.constData() + text.size()), m_complete(m_end),
          m_textSize(text.size()), m_out(expectedBinarySize(text.size()), pipelineSettings().binaryLimit)
    {
    }

    // Reads the text from `device` a block at a time, so that only the binary form, which is much smaller
    // than the text, is held whole. `start` holds the bytes already read from the device; `size` is the
    // length of the whole text.
    TextToBinary(QIODevice& device, const QByteArray& start, qint64 size)
        : m_device(&device), m_buffer(start), m_textSize(size),
          m_out(std::min<qint64>(expectedBinarySize(size), pipelineSettings().binaryLimit),
                pipelineSettings().binaryLimit)
    {
        startReading(start);
    }

    // Writes into bytes read as they are written: what is final is published to `progress`.
    TextToBinary(QIODevice& device, const QByteArray& start, TReservedBytes& out,
                 TConversionProgress& progress)
        : m_device(&device), m_buffer(start), m_out(out), m_progress(&progress), m_publishAt(kPublishBatch)
    {
        startReading(start);
    }

    QByteArray convert()
    {
        try {
            convertAll();
        } catch (const TSinkFull&) {
            refuseTextTooLarge(m_textSize);
        }
        return m_out.take();
    }

    qsizetype convertInto()
    {
        convertAll();
        m_progress->publish(m_out.size());
        return m_out.size();
    }

private:
    enum class Token { End, Symbol, String, Integer, Float, Char };

    // Output is published in pieces of about this size, so that the reader does not wait on every value.
    static constexpr qsizetype kPublishBatch = 16 * 1024;
    // Where no line ends in the text read so far, a token that starts this far before the end of what is
    // read either lies in it whole or is longer than any name.
    static constexpr qsizetype kTokenRoom = 64 * 1024;
    static_assert(kTokenRoom > kMaxNameLength && 2 * kTokenRoom <= kReadBlock);

    void startReading(const QByteArray& start)
    {
        checkTextStart(start);
        m_buffer.reserve(std::max(kReadBlock, start.size()));
        m_p = m_buffer.constData();
        m_end = m_p + m_buffer.size();
        m_complete = m_p;
        fill();
    }

    void convertAll()
    {
        m_out.writeBytes(kSignature);
        nextToken();
        convertObject(0);
    }

    // Called where everything written so far is final (the length byte of a property name is written
    // after its name, so not inside one).
    void outputFinal()
    {
        if (m_out.size() >= m_publishAt) [[unlikely]]
            publish();
    }
    Q_NEVER_INLINE void publish()
    {
        m_progress->publish(m_out.size());
        m_publishAt = m_out.size() + kPublishBatch;
    }

    [[noreturn]] void error(const QString& message) const { throw EParserError(message, m_line); }
    [[noreturn]] void errorNoHeader() const
    {
        error(Format(QString::fromLatin1(kSymbolExpected), QStringLiteral("OBJECT")));
    }
    [[noreturn]] void errorChar(char expected) const
    {
        error(Format(QString::fromLatin1(kCharExpected), QString(QLatin1Char(expected))));
    }

    // --- input

    // A token never runs over a line end, so a token that starts before the last line end in the buffer
    // lies in the buffer whole. Moves the unread rest of the buffer to its start and reads on, until the
    // buffer holds a line end again, or holds room enough for the longest name (blanks and what cannot be
    // a document are passed over a block at a time, however long their line), or the text is read to its
    // end. With `wholeLine`, reads on to the line end whatever the length: a string or a number in its
    // place is taken whole.
    void fill(bool wholeLine = false)
    {
        const qsizetype rest = m_end - m_p;
        std::memmove(m_buffer.data(), m_p, size_t(rest));
        m_buffer.resize(rest);
        for (qsizetype from = 0; m_device;) {
            if (lastLineEnd(from) >= 0 || (!wholeLine && m_buffer.size() >= 2 * kTokenRoom))
                break;
            if (m_buffer.capacity() - m_buffer.size() < kReadBlock / 2)
                m_buffer.reserve(
                    std::max(m_buffer.capacity() * 2, kReadBlock)); // a line longer than the buffer
            from = m_buffer.size();
            m_buffer.resize(m_buffer.capacity());
            const qint64 n = m_device->read(m_buffer.data() + from, m_buffer.size() - from);
            if (n < 0)
                throw EReadError(Format(QString::fromLatin1(kCannotRead), m_device->errorString()));
            m_buffer.resize(from + qsizetype(n));
            if (n == 0)
                m_device = nullptr;
        }
        pipelineCounters().noteTextBuffer(m_buffer.capacity());
        m_p = m_buffer.constData();
        m_end = m_p + m_buffer.size();
        const qsizetype lineEnd = m_device ? lastLineEnd(0) : m_buffer.size() - 1;
        m_cut = m_device && lineEnd < 0;
        m_complete = m_cut ? m_end - kTokenRoom : m_p + lineEnd + 1;
    }

    // Makes the line of the token at m_p lie in the buffer whole.
    Q_NEVER_INLINE void fillLine()
    {
        fill(true);
        m_tokenStart = m_p;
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
        if (m_p >= m_complete && m_device) [[unlikely]]
            skipBlanksAcrossBlocks();
    }

    // Out of line, so that the tokenizer around it needs no stack frame of its own.
    Q_NEVER_INLINE void skipBlanksAcrossBlocks()
    {
        while (m_p >= m_complete && m_device) {
            fill();
            skipBlanksInBuffer();
        }
    }

    void skipBlanksInBuffer()
    {
        const char* p = m_p;
        for (;;) {
            // Spaces between tokens and indentation make up much of a document: eight bytes at a time.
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
            if (p == m_end || quint8(*p) >= 33)
                break;
            if (*p == '\n')
                ++m_line;
            ++p;
        }
        m_p = p;
    }

    void nextToken()
    {
        if (m_token == Token::String && m_p == m_tokenStart) [[unlikely]]
            readString(); // a string the grammar passed over without taking it
        skipBlanks();
        // A local cursor, which stays in a register: stores through m_p would make it reload every byte.
        const char* p = m_p;
        const char* const end = m_end;
        m_tokenStart = p;
        m_floatType = 0;
        if (p == end) {
            m_token = Token::End;
            m_tokenEnd = p;
            return;
        }
        const char c = *p;
        if (isAsciiLetter(c)) {
            p = skipIdentChars(p + 1, end);
            m_token = Token::Symbol;
        } else if (c == '#' || c == '\'') {
            // Read only where a string may stand (readString): what it is decides nothing elsewhere, and
            // it may run to the end of a very long line.
            m_token = Token::String;
            m_tokenEnd = p;
            return;
        } else if (c == '$') {
            ++p;
            while (p < end && hexValue(*p) >= 0)
                ++p;
            m_token = Token::Integer;
            if (p == end && m_cut) [[unlikely]]
                return nextTokenOfWholeLine();
        } else if (c == '-' || isDigit(c)) {
            ++p;
            while (p < end && isDigit(*p))
                ++p;
            m_token = Token::Integer;
            while (p < end &&
                   (isDigit(*p) || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-')) {
                ++p;
                m_token = Token::Float;
            }
            if (p == end && m_cut) [[unlikely]]
                return nextTokenOfWholeLine();
            m_tokenEnd = p;
            if (p < end) {
                switch (*p) {
                case 'c':
                case 'C':
                case 'd':
                case 'D':
                case 's':
                case 'S':
                case 'f':
                case 'F':
                    m_token = Token::Float;
                    m_floatType = asciiLower(*p);
                    ++p;
                    break;
                default:
                    break;
                }
            }
            m_p = p;
            return;
        } else {
            m_token = Token::Char;
            ++p;
        }
        m_p = p;
        m_tokenEnd = p;
    }

    // A number that runs to the end of what is read, on a line longer than that.
    Q_NEVER_INLINE void nextTokenOfWholeLine()
    {
        m_p = m_tokenStart;
        fillLine();
        nextToken();
    }

    // The string token at m_p: apostrophe-quoted runs ('' inside stands for ') and #nnn / #$hh codes,
    // written without blanks. The text is kept in Windows-1251, as the document's strings are: a code the
    // code page cannot hold is '?'. Kept out of nextToken, so that the far more frequent names and numbers
    // do not pay for its registers.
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
                        if (p == end && m_cut)
                            return readStringOfWholeLine();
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
        if (p == end && m_cut)
            return readStringOfWholeLine();
        m_p = p;
    }
    // A string that runs to the end of what is read, on a line longer than that.
    Q_NEVER_INLINE void readStringOfWholeLine()
    {
        fillLine();
        readString();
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
    // A name goes into a short string: one longer is refused where it passes that, not where it ends.
    void checkName() const
    {
        checkSymbol();
        if (tokenText().size() > kMaxNameLength)
            error(QString::fromLatin1(kInvalidPropertyValue));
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
            // Hexadecimal may use every bit: $FFFFFFFFFFFFFFFF is -1. Leading zeros add nothing, however
            // many.
            qsizetype first = 1;
            while (first < text.size() - 1 && text[first] == '0')
                ++first;
            quint64 bits = 0;
            ok = text.size() > 1 && text.size() - first <= 16;
            for (qsizetype i = first; ok && i < text.size(); ++i)
                bits = bits << 4 | quint64(hexValue(text[i]));
            value = qint64(bits);
        } else if (const qsizetype digits = text.size() - (text.startsWith('-') ? 1 : 0);
                   digits > 0 && digits <= 18) {
            // Too few digits to overflow: the usual case needs no checks per digit.
            const char* const first = m_tokenEnd - digits;
            quint64 magnitude = 0;
            if (digits <= 16 && m_end - first >= 16) {
                // Up to eight leading digits, then the last eight.
                const int head = int(digits > 8 ? digits - 8 : digits);
                magnitude = EightBytesOfDigits(first).value(head);
                if (digits > 8)
                    magnitude = magnitude * 100000000 + EightBytesOfDigits(first + head).value(8);
            } else {
                for (const char* p = first; p < m_tokenEnd; ++p)
                    magnitude = magnitude * 10 + quint64(*p - '0');
            }
            value = digits < text.size() ? -qint64(magnitude) : qint64(magnitude);
            ok = true;
        } else {
            const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
            ok = r.ec == std::errc() && r.ptr == text.data() + text.size();
        }
        if (!ok)
            error(Format(QString::fromLatin1(kInvalidInteger), QuotedText(tokenString())));
        return value;
    }

    // A plain decimal fraction (as documents write them: fixed notation, trailing zeros) whose digits fit
    // into 53 bits: the digits and the power of ten that divides them are both exact doubles, so one
    // division rounds as a full conversion would.
    static bool shortDecimal(QByteArrayView text, double& value)
    {
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* p = text.data();
        const char* end = p + text.size();
        const bool negative = p < end && *p == '-';
        p += negative ? 1 : 0;
        const char* const dot = static_cast<const char*>(std::memchr(p, '.', size_t(end - p)));
        if (!dot || dot == p)
            return false;
        while (end[-1] == '0')
            --end;
        quint64 digits = 0;
        int significant = 0;
        for (const char* q = p; q < end; ++q) {
            if (q == dot)
                continue;
            if (!isDigit(*q))
                return false;
            digits = digits * 10 + quint64(*q - '0');
            significant += digits != 0;
        }
        const qsizetype fraction = end > dot ? end - dot - 1 : 0;
        if (significant > 15 || fraction >= qsizetype(std::size(kPowersOfTen)))
            return false;
        const double v = double(digits) / kPowersOfTen[fraction];
        value = negative ? -v : v;
        return true;
    }

    double tokenFloat() const
    {
        const QByteArrayView text = tokenText();
        double value = 0;
        if (shortDecimal(text, value))
            return value;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
            error(Format(QString::fromLatin1(kInvalidFloat), QuotedText(tokenString())));
        return value;
    }

    // --- output

    void writeShortString(QByteArrayView s)
    {
        if (s.size() > kMaxNameLength)
            error(QString::fromLatin1(kInvalidPropertyValue));
        m_out.writeU8(quint8(s.size()));
        m_out.writeBytes(s);
    }

    Q_ALWAYS_INLINE void writeInteger(qint64 v)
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

    void writeText(const std::string& text)
    {
        const qsizetype n = qsizetype(text.size());
        if (n <= 255) {
            m_out.writeU8(vaString);
            m_out.writeU8(quint8(n));
        } else {
            m_out.writeU8(vaLString);
            m_out.writeU32(quint32(n));
        }
        m_out.append(text.data(), n);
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
            errorNoHeader();
        nextToken();

        checkName();
        // Copies: reading the next token may move the text in the buffer.
        QByteArray className = tokenText().toByteArray();
        QByteArray objectName;
        nextToken();
        if (isChar(':')) {
            nextToken();
            checkName();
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
        outputFinal();

        while (!isSymbol("end") && !isSymbol("object") && !isSymbol("inherited") && !isSymbol("inline"))
            convertProperty(depth);
        m_out.writeU8(0);
        while (!isSymbol("end"))
            convertObject(depth + 1);
        m_out.writeU8(0);
        outputFinal();
        nextToken();
    }

    void convertProperty(int depth)
    {
        // The dotted path goes straight out as a short string; its length byte is filled in at the end.
        const qsizetype lengthAt = m_out.size();
        m_out.writeU8(0);
        auto appendName = [&] {
            checkName();
            m_out.append(tokenText());
            if (m_out.size() - lengthAt - 1 > kMaxNameLength)
                error(QString::fromLatin1(kInvalidPropertyValue));
            nextToken();
        };
        appendName();
        while (isChar('.')) {
            nextToken();
            m_out.append('.');
            appendName();
        }
        m_out.patchU8(lengthAt, quint8(m_out.size() - lengthAt - 1));
        checkChar('=');
        nextToken();
        convertValue(depth + 1);
        outputFinal();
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

    // The pieces joined by "+" are gathered apart from m_text: the token after the string may be a string
    // of its own (the next value of a list), whose text the tokenizer has then put into m_text.
    void convertString()
    {
        readString();
        m_joined.swap(m_text);
        nextToken();
        while (isChar('+')) {
            nextToken();
            if (m_token != Token::String)
                error(QString::fromLatin1(kStringExpected));
            readString();
            m_joined += m_text;
            nextToken();
        }
        writeText(m_joined);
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
                error(Format(QString::fromLatin1(kInvalidFloat), QuotedText(tokenString())));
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
            m_p = skipIdentChars(m_p + 2, m_end);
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
    bool m_cut = false;            // no line end in the buffer: the text goes on past m_end on its line
    QIODevice* m_device = nullptr; // null once the whole text is in the buffer
    QByteArray m_buffer;
    qint64 m_textSize = 0;
    int m_line = 1;
    Token m_token = Token::End;
    const char* m_tokenStart = nullptr;
    const char* m_tokenEnd = nullptr;
    char m_floatType = 0;
    std::string m_text;   // of the last string token
    std::string m_joined; // of the string being converted
    ByteSink m_out;
    TConversionProgress* m_progress = nullptr;
    qsizetype m_publishAt = std::numeric_limits<qsizetype>::max(); // never without a reader
};

} // namespace

namespace streaming_detail {

// Reading on would bring nothing but the rest of the first token's line, which may be all of a large file.
void checkTextStart(QByteArrayView start)
{
    qsizetype at = 0;
    int line = 1;
    for (; at < start.size() && quint8(start[at]) < 33; ++at)
        line += start[at] == '\n';
    if (at == start.size())
        return;
    qsizetype end = at;
    while (end < start.size() && isIdentChar(start[end]))
        ++end;
    const QByteArrayView word = start.sliced(at, end - at);
    constexpr qsizetype kLongestKeyword = 9;
    if (end == start.size() && word.size() <= kLongestKeyword)
        return; // the word may go on
    if (!isAsciiLetter(start[at]) ||
        !(sameAsciiName("object", word) || sameAsciiName("inherited", word) || sameAsciiName("inline", word)))
        throw EParserError(Format(QString::fromLatin1(kSymbolExpected), QStringLiteral("OBJECT")), line);
}

QByteArray convertTextToBinary(const QByteArray& text)
{
    return TextToBinary(text).convert();
}

QByteArray convertTextToBinary(QIODevice& device, const QByteArray& start, qint64 size)
{
    return TextToBinary(device, start, size).convert();
}

qsizetype convertTextToBinary(QIODevice& device, const QByteArray& start, TReservedBytes& out,
                              TConversionProgress& progress)
{
    return TextToBinary(device, start, out, progress).convertInto();
}

// The binary form of a document is well under half its text (names and numbers shrink, every Cyrillic
// letter goes from five characters to one byte), so the output seldom needs to grow.
qsizetype expectedBinarySize(qint64 textSize)
{
    return qsizetype(textSize / 2) + 64;
}

// A float as short as "0d" becomes nine bytes; no other token makes more per character, and names, blanks
// and marks make at most one byte per character.
qint64 maxBinarySize(qint64 textSize)
{
    return textSize / 2 * 9 + 9 + 64;
}

qsizetype TConversionProgress::available(qsizetype needed)
{
    // The converter publishes every few kilobytes: a short spin usually catches the next piece without
    // putting this thread to sleep.
    qint64 state = m_state.load(std::memory_order_acquire);
    for (int spin = 0;; ++spin) {
        if ((state & ~kFinished) >= needed || (state & kFinished))
            return qsizetype(state & ~kFinished);
        if (spin < 4000) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            m_state.wait(state, std::memory_order_acquire);
        }
        state = m_state.load(std::memory_order_acquire);
    }
}

} // namespace streaming_detail

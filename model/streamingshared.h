#pragma once

// What the stages of the document streams share: the binary form's tags, the texts of errors raised by
// more than one stage, character helpers, the output buffer, and the reader of the binary form, whose
// structure and applying halves live in binaryreader.cpp and applier.cpp. For the stream files only.

#include "model/binarystream.h"
#include "model/codepage.h"
#include "model/persistent.h"
#include "model/streaming.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace streaming_detail {

const char kInvalidStreamFormat[] = "Invalid stream format";
const char kInvalidPropertyValue[] = "Invalid property value";
const char kClassNotFound[] = "Class %s not found";
const char kNestingTooDeep[] = "Nesting too deep";

// The model nests a handful of levels; anything deeper is a damaged or hostile file.
constexpr int kMaxDepth = 64;
// The text of a document is read in blocks of this size.
constexpr qsizetype kReadBlock = 256 * 1024;
// Names (classes, properties, identifier values) are short strings of the binary form.
constexpr qsizetype kMaxNameLength = 255;
// Refusals of a document too large for the reader: a binary form of `size` bytes, and a text of `textSize`
// bytes whose binary form runs past the most the reader can hold.
[[noreturn]] void refuseBinaryTooLarge(qint64 size);
[[noreturn]] void refuseTextTooLarge(qint64 textSize);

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
inline bool isIdentChar(char c)
{
    static constexpr std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = isAsciiLetter(char(b)) || isDigit(char(b));
        return t;
    }();
    return table[quint8(c)];
}

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Names of the tables are ASCII; identifiers from a file compare with them ignoring ASCII letter case.
inline bool sameAsciiName(QByteArrayView lowerName, QByteArrayView name)
{
    if (lowerName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (lowerName[i] != asciiLower(name[i]))
            return false;
    return true;
}

// Windows-1251 byte of every UTF-16 unit ('?' where the code page has none), looked up once: the
// writer converts every character of every string.
inline const std::array<char, 0x10000>& codePageTable()
{
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        for (size_t u = 0; u < t.size(); ++u)
            t[u] = ToCp1251Char(QChar(char16_t(u)));
        return t;
    }();
    return table;
}

// A fixed output buffer ran full.
struct TSinkFull
{
};

// Bytes that grow at an address that never changes, so that a reader may read what is written while more
// is: address space for the most they may take is reserved at once, and memory is committed as they grow.
class TReservedBytes
{
public:
    TReservedBytes() = default;
    ~TReservedBytes();
    TReservedBytes(const TReservedBytes&) = delete;
    TReservedBytes& operator=(const TReservedBytes&) = delete;

    // Reserves room for up to `limit` bytes and commits the first `first`; false where the system has no
    // such room.
    bool reserve(qsizetype limit, qsizetype first);
    // Commits at least the first `size` bytes; false beyond the limit or where the system has no memory.
    bool commit(qsizetype size);
    char* data() const { return m_data; }
    qsizetype committed() const { return std::min(m_committed, m_limit); }
    // All the bytes up to the limit, without a copy; only those written may be read.
    QByteArray bytes() const { return QByteArray::fromRawData(m_data, m_limit); }

private:
    char* m_data = nullptr;
    qsizetype m_limit = 0;
    qsizetype m_reserved = 0;  // whole pages
    qsizetype m_committed = 0; // whole pages, or all that is reserved
};

// Appends to a byte array without a capacity check in Qt for every byte: both the text writer and the
// text-to-binary converter emit millions of small pieces for a large installation.
class ByteSink
{
public:
    // Beyond `max` bytes raises TSinkFull.
    explicit ByteSink(qsizetype capacity = 64 * 1024, qsizetype max = std::numeric_limits<qsizetype>::max())
        : m_max(max)
    {
        grow(std::min(capacity, max));
    }
    // Writes into `storage`, whose bytes never move: beyond what it can commit raises TSinkFull.
    explicit ByteSink(TReservedBytes& storage)
        : m_data(storage.data()), m_capacity(storage.committed()), m_reserved(&storage)
    {
    }

    Q_ALWAYS_INLINE char* reserve(qsizetype n)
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
    Q_ALWAYS_INLINE void append(char c)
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
    // Reserves exactly what it asks for (and grows in place where the allocator can): growing a QByteArray
    // by resize rounds large blocks up to the next power of two, which for a converted document held nearly
    // twice the memory it used.
    // Out of line, so that the appends around it stay small enough to inline.
    Q_NEVER_INLINE void grow(qsizetype n)
    {
        if (m_reserved) {
            if (!m_reserved->commit(m_size + n))
                throw TSinkFull();
            m_capacity = m_reserved->committed();
            return;
        }
        if (n > m_max - m_size)
            throw TSinkFull();
        const qsizetype capacity = std::min(std::max(m_capacity + m_capacity / 2, m_size + n), m_max);
        m_bytes.reserve(capacity);
        m_bytes.resize(capacity);
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    qsizetype m_max = std::numeric_limits<qsizetype>::max();
    TReservedBytes* m_reserved = nullptr;
};

inline bool isIntegerType(quint8 type)
{
    return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
}

inline bool isIdentType(quint8 type)
{
    return type == vaIdent || type == vaFalse || type == vaTrue || type == vaNil || type == vaNull;
}

inline bool isStringType(quint8 type)
{
    return type == vaString || type == vaLString || type == vaWString || type == vaUTF8String;
}

inline bool isFloatType(quint8 type)
{
    return type == vaExtended || type == vaSingle || type == vaCurrency || type == vaDate || type == vaDouble;
}

// Reads the binary form and applies every property through the property tables.
class ComponentReader
{
public:
    ComponentReader(const QByteArray& data, const TReaderErrorHandler& onError)
        : m_in(data), m_onError(onError)
    {
    }
    // Reads `data` while it is being written (see TBinaryReader::Growing).
    ComponentReader(const QByteArray& data, TBinaryReader::Growing& growing,
                    const TReaderErrorHandler& onError)
        : m_in(data, growing), m_onError(onError)
    {
    }

    void readRoot(TPersistent& root);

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

    void readPrefix();
    qint64 readInteger();
    double readFloat();
    QString readString();
    QByteArrayView readIdent();
    void skipValue(int depth);
    void readChild(int depth);
    void skipComponent(int depth);
    void skipComponentRest(int depth);

    // --- applying
    void report(const QString& message);
    template <class Apply> void apply(Apply&& set);
    int enumIndex(const TEnumInfo& info, QByteArrayView name);
    // `position` follows the properties of `instance` read so far (see TClassInfo::findPropertyByLatin1).
    void readProperty(TPersistent& instance, int depth, qsizetype& position);
    void readPropValue(TPersistent& object, const TPropInfo& prop, int depth);
    void readCollection(TCollection& collection, int depth);
    void readIntList(TPersistent& object, const TPropInfo& prop);

    TBinaryReader m_in;
    const TReaderErrorHandler& m_onError;
    std::unordered_map<const TEnumInfo*, std::vector<QByteArray>> m_enums;
};

// Raises the error that a text whose first bytes are `start` ends with where those bytes already show that
// it cannot be a stored object.
void checkTextStart(QByteArrayView start);

// The binary form of a document's text: the whole text at once, or read from `device` a block at a time
// (`start` holding the bytes already read, `size` the length of the whole text). A binary form that would
// pass the most the reader can hold is refused as soon as it does.
QByteArray convertTextToBinary(const QByteArray& text);
QByteArray convertTextToBinary(QIODevice& device, const QByteArray& start, qint64 size);

// How far a conversion running beside its reader has got: the first size() bytes of its output are
// final. Written by the converting thread only.
class TConversionProgress final : public TBinaryReader::Growing
{
public:
    void publish(qsizetype size)
    {
        m_state.store(size, std::memory_order_release);
        m_state.notify_all();
    }
    // No more bytes will come (the conversion ended, well or not).
    void finish()
    {
        m_state.store(m_state.load(std::memory_order_relaxed) | kFinished, std::memory_order_release);
        m_state.notify_all();
    }
    qsizetype available(qsizetype needed) override;

private:
    static constexpr qint64 kFinished = qint64(1) << 62;
    std::atomic<qint64> m_state{0};
};

// When a document's text is converted on a second thread while it is applied: from this text size on, into
// at most `capacity` bytes (negative: as many as the text can make), with `addressSpace` bytes of address
// space left to the process (negative: as its limit leaves). `binaryLimit` is the longest binary form the
// reader can hold: it addresses it with an int. Tests change them.
struct TPipelineSettings
{
    qint64 minTextSize = 1024 * 1024;
    qsizetype capacity = -1;
    qint64 addressSpace = -1;
    qint64 binaryLimit = std::numeric_limits<int>::max();
};
// Beside the binary form, a document's objects take memory: allowed for, where the address space is
// limited, as this many bytes per character of its text, with a margin for the program around it.
constexpr qint64 kObjectBytesPerTextByte = 1;
constexpr qint64 kAddressSpaceMargin = 256 * 1024 * 1024;
TPipelineSettings& pipelineSettings();

// What the readings of documents' texts did, so that a reading that fell back, or a buffer that costs more
// than it should, shows: readings converted beside and in turn, the last address space reserved, how often
// memory was committed to it, and the largest buffer that held the text being converted.
struct TPipelineCounters
{
    std::atomic<int> beside{0};
    std::atomic<int> inTurn{0};
    std::atomic<const void*> reservedAt{nullptr};
    std::atomic<qsizetype> reservedSize{0};
    // Where the last reservation given back began.
    std::atomic<const void*> releasedAt{nullptr};
    std::atomic<qint64> commits{0};
    std::atomic<qsizetype> largestTextBuffer{0};

    void reset();
    void noteTextBuffer(qsizetype size);
};
TPipelineCounters& pipelineCounters();

// How many bytes the binary form of a document's text of `textSize` bytes usually takes, and the most the
// binary form of any text of that size can take.
qsizetype expectedBinarySize(qint64 textSize);
qint64 maxBinarySize(qint64 textSize);

// Converts as convertTextToBinary does, into `out`, publishing to `progress` the output that is final every
// few kilobytes; returns the length of the binary form. Raises TSinkFull where `out` can hold no more. Does
// not finish `progress`.
qsizetype convertTextToBinary(QIODevice& device, const QByteArray& start, TReservedBytes& out,
                              TConversionProgress& progress);

} // namespace streaming_detail

/*
 * Provides the little-endian writer and the bounds-checked reader for the fixed-layout binary
 * files, with fixed-width Windows-1251 strings and four-byte IP addresses. Reads go through
 * require, and a short stream raises EReadError "Stream read error"; a reader over a growing
 * source first asks that source for more data.
 */
#include "model/binarystream.h"

#include "model/codepage.h"
#include "model/helpers.h"
#include "model/sysutils.h"

#include <bit>

namespace {
const char kStreamReadError[] = "Stream read error";
}

void TBinaryWriter::writeU16(quint16 v)
{
    writeLE(v);
}

void TBinaryWriter::writeU32(quint32 v)
{
    writeLE(v);
}

void TBinaryWriter::writeU64(quint64 v)
{
    writeLE(v);
}

void TBinaryWriter::writeDouble(double v)
{
    writeU64(std::bit_cast<quint64>(v));
}

void TBinaryWriter::writeFixedString(const QString& text, int size)
{
    // Truncated or zero-padded to exactly size bytes: "AB" with size 4 gives 'A', 'B', 0, 0.
    QByteArray bytes = ToCp1251(text).left(size);
    bytes.append(size - bytes.size(), '\0');
    m_data.append(bytes);
}

void TBinaryWriter::patchU16(int offset, quint16 v)
{
    // Overwrites two bytes already written, low byte first, so a count known only later can be
    // filled in.
    m_data[offset] = char(quint8(v));
    m_data[offset + 1] = char(quint8(v >> 8));
}

void TBinaryWriter::writeIP(const QString& ip)
{
    std::array<quint8, 4> bytes{};
    StrToIPBytes(ip, bytes);
    for (const quint8 b : bytes)
        writeU8(b);
}

void TBinaryReader::requireMore(qint64 count) const
{
    // With a growing source the limit is refreshed from what it can supply up to m_pos + count; a
    // negative count always fails.
    if (m_growing && count >= 0) {
        m_limit = int(m_growing->available(m_pos + count));
        if (count <= remaining())
            return;
    }
    readError();
}

void TBinaryReader::readError()
{
    throw EReadError(QString::fromLatin1(kStreamReadError));
}

QByteArray TBinaryReader::readBytes(int count)
{
    require(count);
    QByteArray bytes = m_data.mid(m_pos, count);
    m_pos += count;
    return bytes;
}

QString TBinaryReader::readFixedString(int size)
{
    QByteArray bytes = readBytes(size);
    // The text ends at the first zero byte; without one, all size bytes are used.
    const int zero = int(bytes.indexOf('\0'));
    if (zero >= 0)
        bytes.truncate(zero);
    return FromCp1251(bytes);
}

QString TBinaryReader::readIP()
{
    require(4);
    std::array<quint8, 4> bytes{};
    for (quint8& b : bytes)
        b = readU8();
    return IPBytesToStr(bytes);
}

void TBinaryReader::skip(int count)
{
    require(count);
    m_pos += count;
}

void TBinaryReader::seek(int position)
{
    // The end of the data is a valid position; anything beyond it, or negative, fails.
    if (position < 0 || position > size())
        throw EReadError(QString::fromLatin1(kStreamReadError));
    m_pos = position;
}

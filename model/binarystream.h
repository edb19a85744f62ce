#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

// The one little-endian writer and the one bounds-checked reader behind every
// parameter file, the COB archive and every datagram. A read past the end
// never touches memory it does not own: it raises EReadError "Stream read error".

class TBinaryWriter
{
public:
    TBinaryWriter() = default;

    void writeU8(quint8 v) { *extend(1) = char(v); }
    void writeU16(quint16 v);
    void writeU32(quint32 v);
    void writeS8(qint8 v) { writeU8(quint8(v)); }
    void writeS16(qint16 v) { writeU16(quint16(v)); }
    void writeS32(qint32 v) { writeU32(quint32(v)); }
    void writeU64(quint64 v);
    void writeDouble(double v);
    void writeBytes(QByteArrayView bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(extend(bytes.size()), bytes.data(), size_t(bytes.size()));
    }
    void writeZeros(int count) { m_data.append(count, '\0'); }
    // A text in Windows-1251 in a field of exactly `size` bytes: cut to the
    // field, the rest filled with zero bytes.
    void writeFixedString(const QString& text, int size);
    // Overwrites a 16-bit value already written (a count known only later).
    void patchU16(int offset, quint16 v);
    // A dotted IPv4 address as 4 bytes, first number first; a text that is no address raises its message.
    void writeIP(const QString& ip);

    int size() const { return int(m_data.size()); }
    const QByteArray& data() const { return m_data; }

private:
    // One append per value: the archives of a large installation are millions of small fields.
    template <class T> void writeLE(T v)
    {
        const T le = qToLittleEndian(v);
        std::memcpy(extend(qsizetype(sizeof le)), &le, sizeof le);
    }
    // Makes room for `n` more bytes at the end and returns where they go.
    char* extend(qsizetype n)
    {
        const qsizetype size = m_data.size();
        if (m_data.capacity() - size < n) [[unlikely]]
            m_data.reserve(std::max(2 * m_data.capacity(), size + n));
        m_data.resize(size + n);
        return m_data.data() + size;
    }

    QByteArray m_data;
};

class TBinaryReader
{
public:
    // Bytes still being written while they are read: the part from the start that is final grows.
    class Growing
    {
    public:
        // Waits until the first `needed` bytes are final or no more will come; returns how many are final.
        virtual qsizetype available(qsizetype needed) = 0;

    protected:
        ~Growing() = default;
    };

    explicit TBinaryReader(const QByteArray& data, int position = 0)
        : m_data(data), m_pos(position), m_limit(int(data.size()))
    {
    }
    // Reads `data` as far as `growing` says it is final, waiting for more where a read needs it.
    TBinaryReader(const QByteArray& data, Growing& growing)
        : m_data(data), m_pos(0), m_limit(int(growing.available(0))), m_growing(&growing)
    {
    }

    quint8 readU8()
    {
        require(1);
        return quint8(m_data.constData()[m_pos++]);
    }
    quint16 readU16() { return readLittleEndian<quint16>(); }
    quint32 readU32() { return readLittleEndian<quint32>(); }
    qint8 readS8() { return qint8(readU8()); }
    qint16 readS16() { return qint16(readU16()); }
    qint32 readS32() { return qint32(readU32()); }
    quint64 readU64() { return readLittleEndian<quint64>(); }
    double readDouble() { return std::bit_cast<double>(readU64()); }
    // The next byte without moving on.
    quint8 peekU8() const
    {
        require(1);
        return quint8(m_data.constData()[m_pos]);
    }
    QByteArray readBytes(int count);
    // The next `count` bytes without copying them; valid while the reader lives.
    QByteArrayView readView(qint64 count)
    {
        require(count);
        const QByteArrayView view(m_data.constData() + m_pos, count);
        m_pos += int(count);
        return view;
    }
    // A Windows-1251 text in a field of `size` bytes, up to its first zero byte.
    QString readFixedString(int size);
    // 4 bytes as a dotted IPv4 address, first byte first ("0.0.0.0" for zeros).
    QString readIP();
    void skip(int count);

    int position() const { return m_pos; }
    void seek(int position);
    int size() const { return int(m_data.size()); }
    const QByteArray& data() const { return m_data; }
    // Of growing bytes, only what is final so far.
    int remaining() const { return m_limit - m_pos; }
    bool atEnd() const { return remaining() <= 0; }
    // Raises the read error unless `count` more bytes are there.
    void require(qint64 count) const
    {
        if (count < 0 || count > remaining()) [[unlikely]]
            requireMore(count);
    }

private:
    // Waits for growing bytes; raises the read error where they do not come.
    void requireMore(qint64 count) const;
    [[noreturn]] static void readError();
    // Inline: a document's binary form passes millions of values through here.
    template <class T> T readLittleEndian()
    {
        require(qint64(sizeof(T)));
        T v;
        std::memcpy(&v, m_data.constData() + m_pos, sizeof v);
        m_pos += int(sizeof v);
        return qFromLittleEndian(v);
    }

    QByteArray m_data;
    int m_pos;
    mutable int m_limit; // the end of what may be read
    Growing* m_growing = nullptr;
};

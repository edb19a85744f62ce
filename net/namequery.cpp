/*
 * Builds name query requests, checks replies against the request they answer and prints bytes as
 * hexadecimal text. Replies are read at fixed offsets: two zero bytes, the reply mark, the
 * request's two sequence bytes, an error byte at 6, then the little-endian address at 8, the count
 * at 10 and the bit byte at 12.
 */
#include "net/namequery.h"

#include "model/codepage.h"

namespace {

constexpr char kRequestMark = 0x21;
constexpr quint8 kReplyMark = 0xD0;
constexpr int kMinReplySize = 13;

quint8 byteAt(QByteArrayView bytes, int index)
{
    return quint8(bytes[index]);
}

quint16 wordAt(QByteArrayView bytes, int index)
{
    // Little-endian: the bytes 34 12 give 0x1234.
    return quint16(byteAt(bytes, index) | (byteAt(bytes, index + 1) << 8));
}

} // namespace

QByteArray BuildResolveRequest(quint16 sequence, const QString& name)
{
    const QByteArray encoded = ToCp1251(name);
    if (encoded.size() > kMaxResolveNameBytes)
        return {};
    QByteArray request;
    // The two sequence bytes, the mark, the length and the two closing bytes add 6 to the name;
    // the name limit keeps the length within one byte.
    request.reserve(encoded.size() + 6);
    request.append(char(sequence & 0xFF));
    request.append(char(sequence >> 8));
    request.append(kRequestMark);
    request.append(char(encoded.size()));
    request.append(encoded);
    // Example: sequence 0x1234 and the name "AB" give 34 12 21 02 41 42 01 00.
    request.append('\x01');
    request.append('\x00');
    return request;
}

TResolveReplyCheck CheckResolveReply(QByteArrayView request, QByteArrayView reply, TResolveAnswer* answer,
                                     int* errorCode)
{
    // A 13-byte reply reaches offset 12, the last one read.
    if (request.size() < 2 || reply.size() < kMinReplySize)
        return TResolveReplyCheck::Malformed;
    if (byteAt(reply, 2) != kReplyMark)
        return TResolveReplyCheck::Malformed;
    if (reply[3] != request[0] || reply[4] != request[1])
        return TResolveReplyCheck::Malformed;
    if (reply[0] != 0 || reply[1] != 0)
        return TResolveReplyCheck::Malformed;
    // errorCode is written only on this path, and answer only on acceptance.
    if (byteAt(reply, 6) != 0) {
        if (errorCode)
            *errorCode = byteAt(reply, 6);
        return TResolveReplyCheck::NameError;
    }
    TResolveAnswer parsed;
    parsed.Address = wordAt(reply, 8);
    parsed.Count = wordAt(reply, 10);
    parsed.BitByte = byteAt(reply, 12);
    // The answer becomes the range Address..Address + Count - 1 of a subscription: an empty range or one
    // past the last address cannot be subscribed to.
    if (parsed.Count == 0 || int(parsed.Address) + int(parsed.Count) - 1 > 0xFFFF)
        return TResolveReplyCheck::Malformed;
    if (answer)
        *answer = parsed;
    return TResolveReplyCheck::Accepted;
}

QString HexDump(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text.append(u' ');
        const quint8 b = quint8(bytes[i]);
        text.append(QChar::fromLatin1(digits[b >> 4]));
        text.append(QChar::fromLatin1(digits[b & 0x0F]));
    }
    return text;
}

bool SplitSupplierRef(const QString& text, QString& supplier, QString& name)
{
    const qsizetype slash = text.indexOf(u'\\');
    if (slash < 0)
        return false;
    supplier = text.left(slash);
    name = text.mid(slash + 1);
    return true;
}

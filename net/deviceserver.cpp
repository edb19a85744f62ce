/*
 * Builds the device server's request datagrams and checks and parses its replies. Each datagram
 * opens with 00, a second byte, 00 and the message code. Most requests are assembled fresh with
 * TBinaryWriter. The settings write is the exception: it patches a stored reply, or the default
 * body, in place at fixed offsets. Reply checks look only at length and header bytes, while
 * ReplyMac and ReadSettingsReply read fields at fixed offsets through TBinaryReader.
 */
#include "net/deviceserver.h"

#include "model/binarystream.h"
#include "model/helpers.h"
#include "model/sysutils.h"

#include <bit>

namespace {

constexpr quint8 kQuery = 0xF6;
constexpr quint8 kQueryReply = 0xF7;
constexpr quint8 kTest = 0xF8;
constexpr quint8 kTestReply = 0xF9;
constexpr quint8 kSettingsRead = 0xE0;
constexpr quint8 kSettingsReply = 0xD0;
constexpr quint8 kSettingsWrite = 0xC0;
constexpr quint8 kSettingsWriteReply = 0xB0;
constexpr quint8 kIPSet = 0xFC;

// Used only by IsSearchReply; a longer answer to the broadcast is ignored.
constexpr int kSearchReplyMaxSize = 254;
// A settings reply this long or longer is not kept for the write.
constexpr int kSettingsReplyStoreLimit = 126;
// The model code takes bytes 8 and 9 and the MAC takes six bytes from 24, so 24 + 6 gives the
// 30-byte kMacReplyMinSize.
constexpr int kModelCodeOffset = 8;
constexpr int kMacOffset = 24;

// Settings body offsets, counted in the whole message.
constexpr int kSettingsIPOffset = 4;
constexpr int kSettingsHostBitsOffset = 10;
constexpr int kSettingsGatewayOffset = 16;

// The second byte is 1 only in the query and the settings read, e.g. header(1, kQuery) gives 00 01
// 00 F6; every other request uses 0.
QByteArray header(quint8 second, quint8 message)
{
    TBinaryWriter w;
    w.writeU8(0);
    w.writeU8(second);
    w.writeU8(0);
    w.writeU8(message);
    return w.data();
}

// The first four bytes are 00 00 00 message.
bool hasHeader(const QByteArray& reply, quint8 message)
{
    // A reply is matched against a zero second byte, so one with 01 there fails; only
    // IsSearchReply accepts both values.
    return reply.size() >= 4 && reply.first(4) == header(0, message);
}

// Overwrites in place; both messages the caller can pass are at least 124 bytes, past the offsets
// used.
void writeAt(QByteArray& message, int offset, const TIP4Bytes& ip)
{
    for (int i = 0; i < 4; ++i)
        message[offset + i] = char(ip[i]);
}

TIP4Bytes readIP4(TBinaryReader& r)
{
    TIP4Bytes ip{};
    for (quint8& b : ip)
        b = r.readU8();
    return ip;
}

} // namespace

QByteArray QueryRequest()
{
    return header(1, kQuery);
}

QByteArray BroadcastQueryRequest()
{
    return header(0, kQuery);
}

QByteArray TestRequest()
{
    return header(0, kTest);
}

QByteArray SettingsReadRequest()
{
    return header(1, kSettingsRead);
}

QByteArray DefaultSettingsMessage()
{
    // What the module answers out of the box: 192.168.0.142, 9 host bits, gateway 1.1.1.1.
    TBinaryWriter w;
    w.writeBytes(header(0, kSettingsWrite));
    w.writeBytes(QByteArray::fromHex("C0A8008E"));
    w.writeZeros(2);
    w.writeBytes(QByteArray::fromHex("092D"));
    w.writeZeros(4);
    w.writeBytes(QByteArray::fromHex("01010101"));
    w.writeBytes(QByteArray::fromHex("4C02"));
    w.writeZeros(2);
    w.writeBytes(QByteArray::fromHex("1127"));
    w.writeZeros(6);
    w.writeU8(0xC0);
    // Pads with zeros up to kSettingsMessageSize, so the default body has the same length as a
    // settings reply.
    w.writeZeros(kSettingsMessageSize - w.size());
    return w.data();
}

QByteArray SettingsWriteRequest(const QByteArray& storedReply, const TIP4Bytes& ip, const TIP4Bytes& mask,
                                const TIP4Bytes& gateway)
{
    // Anything but a settings reply would not hold the fields written below.
    QByteArray message = IsSettingsReply(storedReply) ? storedReply : DefaultSettingsMessage();
    // Only the header changes here; the rest of the stored reply is sent back as it came, apart
    // from the three fields written next.
    message.replace(0, 4, header(0, kSettingsWrite));
    writeAt(message, kSettingsIPOffset, ip);
    message[kSettingsHostBitsOffset] = char(MaskHostBits(mask));
    writeAt(message, kSettingsGatewayOffset, gateway);
    return message;
}

QByteArray IPSetRequest(const TMacBytes& mac, const TIP4Bytes& ip)
{
    TBinaryWriter w;
    w.writeBytes(header(0, kIPSet));
    // Only mac[4] and mac[5] follow, so two modules whose MACs differ only in the first four bytes
    // get the same request for the same address.
    w.writeBytes("IP-SETUP");
    w.writeZeros(2);
    w.writeU8(mac[4]);
    w.writeU8(mac[5]);
    for (const quint8 b : ip)
        w.writeU8(b);
    return w.data();
}

bool IsTestReply(const QByteArray& reply)
{
    // Only byte 3 is checked, not the other header bytes; the exact length of 124 is the second
    // test.
    return reply.size() == kTestReplySize && quint8(reply[3]) == kTestReply;
}

bool IsMacReply(const QByteArray& reply)
{
    return reply.size() >= kMacReplyMinSize && hasHeader(reply, kQueryReply);
}

bool IsSearchReply(const QByteArray& reply)
{
    // The bytes compare as char, which works for 0 and 1, while F7 needs the quint8 cast because
    // char may be signed.
    if (reply.size() < kMacReplyMinSize || reply.size() > kSearchReplyMaxSize)
        return false;
    return reply[0] == 0 && (reply[1] == 0 || reply[1] == 1) && reply[2] == 0 &&
           quint8(reply[3]) == kQueryReply;
}

bool IsSettingsReply(const QByteArray& reply)
{
    return reply.size() >= kSettingsMessageSize && hasHeader(reply, kSettingsReply);
}

bool IsStorableSettingsReply(const QByteArray& reply)
{
    // A 124- or 125-byte reply is storable; one of 126 or more still passes IsSettingsReply but is
    // not kept.
    return IsSettingsReply(reply) && reply.size() < kSettingsReplyStoreLimit;
}

bool IsSettingsWriteReply(const QByteArray& reply)
{
    return hasHeader(reply, kSettingsWriteReply);
}

std::optional<QString> ReplyModelCode(const QByteArray& reply)
{
    if (reply.size() < kModelCodeOffset + 2)
        return std::nullopt;
    // Latin-1 maps each byte to one character, so every byte value gives a two-character code.
    return QString::fromLatin1(reply.mid(kModelCodeOffset, 2));
}

TTervixModel ModelOfCode(const QString& code)
{
    // toUpper lets a lower-case 'x' match; "X5" hands "5" to CodeToModel, and a code of any other
    // length is unknown at once.
    if (code.size() != 2 || code[0].toUpper() != u'X')
        return TervixModelUnknown;
    return CodeToModel(code.mid(1));
}

std::optional<TTervixModel> ReplyModel(const QByteArray& reply)
{
    const std::optional<QString> code = ReplyModelCode(reply);
    if (!code)
        return std::nullopt;
    return ModelOfCode(*code);
}

TMacBytes ReplyMac(const QByteArray& reply)
{
    TBinaryReader r(reply, kMacOffset);
    TMacBytes mac{};
    for (quint8& b : mac)
        b = r.readU8();
    return mac;
}

QString MacToText(const TMacBytes& mac)
{
    QStringList parts;
    for (const quint8 b : mac)
        parts.append(ByteToHex(b));
    return parts.join(u'-');
}

TDeviceSettings ReadSettingsReply(const QByteArray& reply)
{
    // The seeks skip the bytes between fields: the IP is read from 4..7, the host bits from 10,
    // the gateway from 16..19.
    TBinaryReader r(reply, kSettingsIPOffset);
    TDeviceSettings settings;
    settings.IP = readIP4(r);
    r.seek(kSettingsHostBitsOffset);
    settings.HostBits = r.readU8();
    r.seek(kSettingsGatewayOffset);
    settings.Gateway = readIP4(r);
    return settings;
}

quint8 MaskHostBits(const TIP4Bytes& mask)
{
    int ones = 0;
    for (const quint8 b : mask)
        ones += std::popcount(b);
    return quint8(32 - ones);
}

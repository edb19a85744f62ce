#include "net/icmppinger.h"

#include <QHostAddress>

#include <gtest/gtest.h>

namespace {

constexpr quint16 kId = 0x1234;
constexpr quint16 kSeq = 7;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// IPv4 headers as they head the packets a raw socket receives: version 4, header length in words,
// protocol 1 (ICMP), from 127.0.0.1 to 127.0.0.1.
const char* const kIpHeader = "4500003c1a2b000040010000"
                              "7f0000017f000001";
const char* const kIpHeaderWithOptions = "4600004000000000400100007f0000017f00000101010101";

QByteArray ip(const char* header = kIpHeader)
{
    return hex(header);
}

// Our echo request as sent: type 8, id 1234, sequence 7, and its first payload bytes.
const char* const kOurRequest = "0800abcd12340007";

TEST(IcmpPingerTest, ClassifiesReceivedPacketsForOneRequest)
{
    struct Case
    {
        const char* name;
        QByteArray packet;
        bool withIpHeader;
        TIcmpMatch expected;
    };
    const Case cases[] = {
        // Datagram socket: the ICMP message alone.
        {"datagram reply", hex("0000f00d1234000741424344"), false, TIcmpMatch::EchoReply},
        {"datagram reply, another id", hex("0000f00d1235000741424344"), false, TIcmpMatch::NotOurs},
        {"datagram reply, another sequence", hex("0000f00d1234000641424344"), false, TIcmpMatch::NotOurs},
        {"datagram reply cut short", hex("0000f00d123400"), false, TIcmpMatch::NotOurs},
        // Raw socket: the IP header first, its length taken from the header.
        {"raw reply", ip() + hex("0000f00d1234000741424344"), true, TIcmpMatch::EchoReply},
        {"raw reply behind IP options", ip(kIpHeaderWithOptions) + hex("0000f00d12340007"), true,
         TIcmpMatch::EchoReply},
        {"raw reply read without its header", ip() + hex("0000f00d12340007"), false, TIcmpMatch::NotOurs},
        {"raw socket sees our own request on loopback", ip() + hex(kOurRequest) + hex("41424344"), true,
         TIcmpMatch::NotOurs},
        {"raw reply, another sequence", ip() + hex("0000f00d12340008"), true, TIcmpMatch::NotOurs},
        {"raw reply, another protocol in the header",
         hex("450000300000000040110000 7f0000017f000001") + hex("0000f00d12340007"), true,
         TIcmpMatch::NotOurs},
        // Errors quote the IP header and the first eight bytes of our request.
        {"unreachable about our request", ip() + hex("03010000 00000000") + ip() + hex(kOurRequest), true,
         TIcmpMatch::Unreachable},
        {"TTL exceeded about our request", ip() + hex("0b000000 00000000") + ip() + hex(kOurRequest), true,
         TIcmpMatch::TtlExceeded},
        {"parameter problem about our request", ip() + hex("0c000000 00000000") + ip() + hex(kOurRequest),
         true, TIcmpMatch::OtherError},
        {"unreachable about another sequence",
         ip() + hex("03010000 00000000") + ip() + hex("0800abcd12340006"), true, TIcmpMatch::NotOurs},
        {"unreachable about another program's request",
         ip() + hex("03010000 00000000") + ip() + hex("0800abcd43210007"), true, TIcmpMatch::NotOurs},
        {"unreachable with its quote cut short", ip() + hex("03010000 00000000") + ip() + hex("0800abcd1234"),
         true, TIcmpMatch::NotOurs},
        {"datagram form of an error quoting our request", hex("03010000 00000000") + ip() + hex(kOurRequest),
         false, TIcmpMatch::Unreachable},
        {"empty", QByteArray(), true, TIcmpMatch::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyIcmpPacket(c.packet, c.withIpHeader, kId, kSeq), c.expected);
    }
}

TEST(IcmpPingerTest, EchoRequestCarriesIdSequenceAndChecksum)
{
    // type 08, code 00, checksum E5CA, id 1234, sequence 0001
    EXPECT_EQ(EchoRequestPacket(0x1234, 1, QByteArray()).toHex(), QByteArray("0800e5ca12340001"));
    // An odd payload is padded with zero for the checksum only.
    EXPECT_EQ(EchoRequestPacket(0x1234, 1, QByteArray("\x01", 1)).toHex(), QByteArray("0800e4ca1234000101"));
}

TEST(IcmpPingerTest, LoopbackAnswersAnEcho)
{
    IcmpPinger pinger;
    QString reason;
    if (!pinger.Open(&reason))
        GTEST_SKIP() << "the system allows no ICMP socket here: " << reason.toStdString();
    RecordProperty("socket", pinger.IsRaw() ? "raw" : "datagram");
    const TEchoReply reply = pinger.Ping(QHostAddress(QStringLiteral("127.0.0.1")), 2000);
    EXPECT_EQ(reply.Status, TEchoStatus::Success);
    EXPECT_LT(reply.TimeMs, 2000);
    // A second echo on the same socket matches its own sequence number.
    EXPECT_EQ(pinger.Ping(QHostAddress(QStringLiteral("127.0.0.1")), 2000).Status, TEchoStatus::Success);
}

} // namespace

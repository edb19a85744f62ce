#include "net/icmppinger.h"

#include "model/sysutils.h"
#include "support/peers/fakecontrollers.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The pinger over a stand-in for the network: its ICMP socket is a UDP socket on loopback, and each request
// is answered as the test says. In the raw form the answers arrive as a raw ICMP socket receives them, IP
// header first; in the datagram form a request is sent to a closed loopback port, so that the system's own
// "port unreachable" about it lands in the socket's error queue, as errors reach an ICMP datagram socket.
class StandInPinger : public IcmpPinger
{
public:
    enum class Answer { Silence, Echo, Unreachable, TtlExceeded };

    StandInPinger(bool raw, Answer answer, std::function<bool()> idle)
        : IcmpPinger(std::move(idle)), m_raw(raw), m_answer(answer)
    {
    }
    ~StandInPinger() override
    {
        if (m_peer >= 0)
            ::close(m_peer);
    }

    int requests = 0;

    // Wakes a wait on the socket with a datagram that is no answer; may be called from another thread.
    void Wake()
    {
        const sockaddr_in to = loopback(m_port);
        ::sendto(m_peer, "?", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

protected:
    int openSocket(bool& raw, quint16& id) override
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = loopback(0);
        socklen_t length = sizeof local;
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return -1;
        const int on = 1;
        if (!m_raw)
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        m_port = ntohs(local.sin_port);
        m_peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        raw = m_raw;
        id = kId;
        return fd;
    }

    bool sendRequest(int fd, const QByteArray& packet, quint32) override
    {
        ++requests;
        if (m_answer == Answer::Silence)
            return true;
        if (!m_raw) {
            const sockaddr_in closed = loopback(FreeUdpPort());
            return ::sendto(fd, packet.constData(), size_t(packet.size()), 0,
                            reinterpret_cast<const sockaddr*>(&closed), sizeof closed) >= 0;
        }
        QByteArray answer = ip();
        switch (m_answer) {
        case Answer::Echo:
            answer += hex("0000f00d") + packet.mid(4);
            break;
        case Answer::Unreachable:
            answer += hex("03010000 00000000") + ip() + packet.left(8);
            break;
        default:
            answer += hex("0b000000 00000000") + ip() + packet.left(8);
            break;
        }
        const sockaddr_in to = loopback(m_port);
        return ::sendto(m_peer, answer.constData(), size_t(answer.size()), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    bool m_raw;
    Answer m_answer;
    quint16 m_port = 0;
    int m_peer = -1;
};

TEST(IcmpPingerTest, EachAnswerEndsTheWaitWithItsStatusAndSilenceWithTheTimeOut)
{
    using Answer = StandInPinger::Answer;
    struct Case
    {
        const char* name;
        bool raw;
        Answer answer;
        TEchoStatus expected;
    };
    const Case cases[] = {
        {"raw: echo reply", true, Answer::Echo, TEchoStatus::Success},
        {"raw: destination unreachable", true, Answer::Unreachable, TEchoStatus::Unreachable},
        {"raw: TTL exceeded", true, Answer::TtlExceeded, TEchoStatus::TtlExceeded},
        {"raw: silence", true, Answer::Silence, TEchoStatus::Timeout},
        {"datagram: unreachable from the error queue", false, Answer::Unreachable, TEchoStatus::Unreachable},
        {"datagram: silence", false, Answer::Silence, TEchoStatus::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time-out a silent address waits for; an answer that comes has far longer.
        const int timeoutMs = c.answer == Answer::Silence ? 300 : 30000;
        // A wait that outlasts every limit is woken and ended here, so that a pinger that never gives up
        // fails the test instead of hanging it.
        std::atomic<bool> overdue = false;
        StandInPinger pinger(c.raw, c.answer, [&] { return !overdue; });
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false;
            std::thread watchdog([&] {
                std::unique_lock lock(mutex);
                if (!finished.wait_for(lock, std::chrono::seconds(40), [&] { return done; })) {
                    overdue = true;
                    pinger.Wake();
                }
            });
            QElapsedTimer clock;
            clock.start();
            const TEchoReply reply = pinger.Ping(QHostAddress(QStringLiteral("192.0.2.7")), timeoutMs);
            const qint64 waited = clock.elapsed();
            {
                const std::lock_guard lock(mutex);
                done = true;
            }
            finished.notify_one();
            watchdog.join();
            EXPECT_EQ(reply.Status, c.expected);
            if (c.answer == Answer::Silence) {
                EXPECT_GE(waited, timeoutMs);
            }
        }
        EXPECT_EQ(pinger.requests, 2);
    }
}

TEST(IcmpPingerTest, ASocketThatCannotSendGivesTheSystemsReason)
{
    // No echo socket may be opened: the reason is the system's.
    class Refused : public IcmpPinger
    {
    protected:
        int openSocket(bool&, quint16&) override
        {
            errno = EPERM;
            return -1;
        }
    } refused;
    try {
        refused.Ping(QHostAddress(QStringLiteral("127.0.0.1")), 1000);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromLocal8Bit(std::strerror(EPERM)));
    }
}

} // namespace

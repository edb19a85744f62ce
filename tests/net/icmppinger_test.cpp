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
#include <poll.h>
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

// The pinger over a stand-in for the network, on a system that grants it one kind of ICMP socket: the raw
// one, as to root where unprivileged echo sockets are not allowed, or the datagram one, as to a user
// without the raw-socket privilege. The socket granted is a UDP socket on loopback, which the pinger sets
// up as it would the ICMP one; each request is answered as the test says. In the raw form the answers
// arrive as a raw ICMP socket receives them, IP header first. In the datagram form an echo comes back as
// the system hands it to an ICMP datagram socket: the ICMP message alone, its identifier the one the
// system gave the socket when it was bound (here its port); a request sent to a closed loopback port
// gets the system's own "port unreachable", which lands in the socket's error queue, as errors reach an
// ICMP datagram socket.
class StandInPinger : public IcmpPinger
{
public:
    enum class Answer { Silence, Echo, Unreachable, TtlExceeded };

    StandInPinger(bool raw, Answer answer, std::function<bool()> idle)
        : IcmpPinger(std::move(idle)), m_raw(raw), m_answer(answer)
    {
        m_peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in local = loopback(0);
        ::bind(m_peer, reinterpret_cast<const sockaddr*>(&local), sizeof local);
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
        const sockaddr_in to = loopback(port(m_socket));
        ::sendto(m_peer, "?", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

protected:
    int openIcmpSocket(int type) override
    {
        if ((type == SOCK_RAW) != m_raw) {
            errno = type == SOCK_RAW ? EPERM : EACCES;
            return -1;
        }
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_raw) {
            // A raw socket is never bound: the stand-in needs a port to deliver to.
            const sockaddr_in local = loopback(0);
            ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        }
        return m_socket;
    }

    bool sendRequest(int fd, const QByteArray& packet, quint32) override
    {
        ++requests;
        if (m_answer == Answer::Silence)
            return true;
        if (!m_raw)
            return m_answer == Answer::Echo ? echoToDatagramSocket(fd, packet)
                                            : sendTo(fd, packet, FreeUdpPort());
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
        return sendTo(m_peer, answer, port(m_socket));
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

    static quint16 port(int fd)
    {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? ntohs(local.sin_port)
                                                                                    : 0;
    }

    static bool sendTo(int fd, const QByteArray& data, quint16 port)
    {
        const sockaddr_in to = loopback(port);
        return ::sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                        sizeof to) >= 0;
    }

    // The request leaves the pinger's socket for the peer, which answers with the echo reply the system
    // would deliver: the identifier is the port the request came from.
    bool echoToDatagramSocket(int fd, const QByteArray& packet)
    {
        if (!sendTo(fd, packet, port(m_peer)))
            return false;
        pollfd watch{m_peer, POLLIN, 0};
        if (::poll(&watch, 1, 10000) != 1)
            return true;
        char request[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size =
            ::recvfrom(m_peer, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 8)
            return true;
        const quint16 id = ntohs(from.sin_port);
        const QByteArray reply = hex("0000f00d") + QByteArray(1, char(id >> 8)) + QByteArray(1, char(id)) +
                                 QByteArray(request + 6, int(size - 6));
        const sockaddr_in to = loopback(id);
        return ::sendto(m_peer, reply.constData(), size_t(reply.size()), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
    }

    bool m_raw;
    Answer m_answer;
    int m_socket = -1; // owned by the pinger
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
        {"datagram: echo reply", false, Answer::Echo, TEchoStatus::Success},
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
            TEchoReply reply{TEchoStatus::Other, 0};
            try {
                reply = pinger.Ping(QHostAddress(QStringLiteral("192.0.2.7")), timeoutMs);
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
            const qint64 waited = clock.elapsed();
            {
                const std::lock_guard lock(mutex);
                done = true;
            }
            finished.notify_one();
            watchdog.join();
            EXPECT_EQ(reply.Status, c.expected);
            EXPECT_EQ(pinger.IsRaw(), c.raw);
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
        int openIcmpSocket(int type) override
        {
            errno = type == SOCK_RAW ? EPERM : EACCES;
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

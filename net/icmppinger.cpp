/*
 * Sends ICMP echo requests on Linux and waits for the matching reply or error. Open first tries a
 * datagram ICMP socket, where the kernel picks the identifier and reports errors through the
 * socket's error queue. Otherwise it falls back to a raw socket with a random identifier; there
 * replies arrive with their IP header, and errors are matched by the request they quote. Ping
 * polls in short slices, hands what arrives to ClassifyIcmpPacket or readQueuedError, and calls
 * the idle callback between slices, which can end the wait as cancelled. The socket stays open
 * between pings, and the sequence grows by one per ping.
 */
#include "net/icmppinger.h"

#include "model/sysutils.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint8 kEchoReply = 0;
constexpr quint8 kDestinationUnreachable = 3;
constexpr quint8 kEchoRequest = 8;
constexpr quint8 kTimeExceeded = 11;
constexpr quint8 kProtocolIcmp = 1;
constexpr int kIcmpHeaderSize = 8;
constexpr int kIpv4MinHeaderSize = 20;
// Between two looks at the socket the caller's events are processed.
constexpr int kPollSliceMs = 20;
// A 32-byte payload; replies are matched on identifier and sequence, never on this text.
const QByteArray kPayload = QByteArrayLiteral("TERVIX echo request 0123456789ab");

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sums big-endian 16-bit words, adds an odd last byte as a high half, folds the carries back in
// and returns the complement: a sum of 0x1FFFE folds to 0xFFFF and is returned as 0x0000.
quint16 internetChecksum(const QByteArray& data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += (quint32(quint8(data[i])) << 8) | quint8(data[i + 1]);
    if (data.size() % 2)
        sum += quint32(quint8(data.back())) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

quint16 bigEndian16(const QByteArray& data, qsizetype offset)
{
    return quint16((quint8(data[offset]) << 8) | quint8(data[offset + 1]));
}

// The offset of the ICMP message behind an IPv4 header at offset, or -1 when there is no whole header of
// an ICMP packet there.
qsizetype icmpBehindIpHeader(const QByteArray& packet, qsizetype offset)
{
    // Rejects fewer than 20 bytes remaining or a version nibble other than 4.
    if (packet.size() - offset < kIpv4MinHeaderSize || (quint8(packet[offset]) >> 4) != 4)
        return -1;
    // The low nibble counts 32-bit words: 0x45 gives 5 × 4 = 20 bytes.
    const int headerSize = (quint8(packet[offset]) & 0x0F) * 4;
    // A header length below 20, longer than what remains, or with a protocol byte (offset 9) other
    // than ICMP means no ICMP message follows.
    if (headerSize < kIpv4MinHeaderSize || packet.size() - offset < headerSize ||
        quint8(packet[offset + 9]) != kProtocolIcmp)
        return -1;
    return offset + headerSize;
}

bool isOurRequestAt(const QByteArray& packet, qsizetype offset, quint16 id, quint16 sequence)
{
    // An offset of -1 from a failed header parse is rejected here before any byte is read.
    return offset >= 0 && packet.size() - offset >= kIcmpHeaderSize &&
           quint8(packet[offset]) == kEchoRequest && bigEndian16(packet, offset + 4) == id &&
           bigEndian16(packet, offset + 6) == sequence;
}

TIcmpMatch errorMatch(quint8 type)
{
    switch (type) {
    case kDestinationUnreachable:
        return TIcmpMatch::Unreachable;
    case kTimeExceeded:
        return TIcmpMatch::TtlExceeded;
    default:
        return TIcmpMatch::OtherError;
    }
}

// NotOurs and OtherError both map to Other; Ping never passes NotOurs.
TEchoStatus statusOf(TIcmpMatch match)
{
    switch (match) {
    case TIcmpMatch::EchoReply:
        return TEchoStatus::Success;
    case TIcmpMatch::Unreachable:
        return TEchoStatus::Unreachable;
    case TIcmpMatch::TtlExceeded:
        return TEchoStatus::TtlExceeded;
    default:
        return TEchoStatus::Other;
    }
}

} // namespace

QByteArray EchoRequestPacket(quint16 id, quint16 sequence, const QByteArray& payload)
{
    QByteArray packet(kIcmpHeaderSize, '\0');
    packet[0] = char(kEchoRequest);
    packet[4] = char(id >> 8);
    packet[5] = char(id);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence);
    packet += payload;
    // Computed while bytes 2 and 3 are still zero, then stored there high byte first.
    const quint16 sum = internetChecksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum);
    return packet;
}

TIcmpMatch ClassifyIcmpPacket(const QByteArray& packet, bool withIpHeader, quint16 id, quint16 sequence)
{
    // A datagram socket hands over the bare ICMP message, so its offset is 0.
    const qsizetype icmp = withIpHeader ? icmpBehindIpHeader(packet, 0) : 0;
    if (icmp < 0 || packet.size() - icmp < kIcmpHeaderSize)
        return TIcmpMatch::NotOurs;
    const quint8 type = quint8(packet[icmp]);
    if (type == kEchoReply) {
        // A reply must carry both this identifier and this ping's sequence, so a late reply to an
        // earlier ping is ignored.
        const bool ours = bigEndian16(packet, icmp + 4) == id && bigEndian16(packet, icmp + 6) == sequence;
        return ours ? TIcmpMatch::EchoReply : TIcmpMatch::NotOurs;
    }
    // Our own request, as a raw socket sees it on loopback.
    if (type == kEchoRequest)
        return TIcmpMatch::NotOurs;
    // An error message quotes the IP header and the first eight bytes of the packet it is about.
    const qsizetype quoted = icmpBehindIpHeader(packet, icmp + kIcmpHeaderSize);
    // The quoted packet must be an echo request with our identifier and sequence, so errors about
    // other traffic are skipped.
    if (!isOurRequestAt(packet, quoted, id, sequence))
        return TIcmpMatch::NotOurs;
    return errorMatch(type);
}

IcmpPinger::IcmpPinger(std::function<bool()> idle) : m_idle(std::move(idle)) {}

IcmpPinger::~IcmpPinger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool IcmpPinger::Open(QString* reason)
{
    // An open socket is reused with its kind and identifier, so every ping after the first keeps
    // them.
    if (m_fd >= 0)
        return true;
    m_fd = openSocket(m_raw, m_id);
    if (m_fd < 0) {
        // When Open fails, errno comes from the raw socket() call, which is the last attempt made.
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    return true;
}

int IcmpPinger::openSocket(bool& raw, quint16& id)
{
    // Falls back to raw only when the datagram socket cannot be opened, bound or read back.
    int fd = openIcmpSocket(SOCK_DGRAM);
    if (fd >= 0) {
        raw = false;
        // Errors about our requests (unreachable, TTL exceeded) reach a datagram socket only this way.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        // Binding lets the kernel choose the identifier it writes into our requests.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            // getsockname reports the port in network order, hence ntohs.
            id = ntohs(local.sin_port);
            return fd;
        }
        ::close(fd);
    }
    fd = openIcmpSocket(SOCK_RAW);
    if (fd < 0)
        return -1;
    raw = true;
    // bounded's upper limit is exclusive, so the identifier lies in 1..65535 and is never 0.
    id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
    return fd;
}

int IcmpPinger::openIcmpSocket(int type)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    return ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
}

bool IcmpPinger::sendRequest(int fd, const QByteArray& packet, quint32 ip)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // toIPv4Address gives a host-order value, which htonl converts for the socket address.
    to.sin_addr.s_addr = htonl(ip);
    return ::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) >= 0;
}

TIcmpMatch IcmpPinger::readQueuedError(quint16 sequence)
{
    // With MSG_ERRQUEUE, recvmsg returns the original request in data and the error details as
    // control messages; MSG_DONTWAIT makes an empty queue fail at once.
    char data[512];
    char control[512];
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < 0)
        return TIcmpMatch::NotOurs;
    // The queue hands back the request the error is about; the kernel already matched its identifier.
    const QByteArray request(data, int(size));
    // Only the sequence is compared, so queued errors about earlier pings are dropped.
    if (request.size() < kIcmpHeaderSize || quint8(request[0]) != kEchoRequest ||
        bigEndian16(request, 6) != sequence)
        return TIcmpMatch::NotOurs;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error;
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        // An error from an ICMP message keeps its ICMP type; any other origin is reported as
        // unreachable.
        if (error.ee_origin == SO_EE_ORIGIN_ICMP)
            return errorMatch(error.ee_type);
        return TIcmpMatch::Unreachable;
    }
    return TIcmpMatch::NotOurs;
}

TEchoReply IcmpPinger::Ping(const QHostAddress& host, int timeoutMs)
{
    QString reason;
    if (!Open(&reason))
        throw Exception(reason);
    bool ok = false;
    // A host that is not IPv4 fails before sending, with the system's text for an unsupported
    // address family.
    const quint32 ip = host.toIPv4Address(&ok);
    if (!ok)
        throw Exception(systemReason(EAFNOSUPPORT));

    // Pre-increment makes the first ping's sequence 1; the 16-bit counter wraps to 0 after 65535.
    const quint16 sequence = ++m_sequence;
    const QByteArray request = EchoRequestPacket(m_id, sequence, kPayload);
    QElapsedTimer clock;
    clock.start();
    if (!sendRequest(m_fd, request, ip))
        throw Exception(systemReason(errno));

    char buffer[1500];
    while (true) {
        // The time left is recomputed each round from one clock: 990 ms into a 1000 ms timeout,
        // the poll waits 10 ms, not 20.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return {TEchoStatus::Timeout, 0};
        pollfd watch{m_fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(std::min<qint64>(left, kPollSliceMs)));
        // poll reports POLLERR even though only POLLIN was requested.
        if (ready > 0 && (watch.revents & POLLERR)) {
            if (!m_raw) {
                const TIcmpMatch match = readQueuedError(sequence);
                if (match != TIcmpMatch::NotOurs)
                    return {statusOf(match), 0};
            } else {
                // A pending socket error would wake every poll at once: take it off.
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
        // Both branches may run on one wake; a packet that is not ours is consumed and the loop
        // continues.
        if (ready > 0 && (watch.revents & POLLIN)) {
            const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (size > 0) {
                const TIcmpMatch match =
                    ClassifyIcmpPacket(QByteArray(buffer, int(size)), m_raw, m_id, sequence);
                if (match != TIcmpMatch::NotOurs)
                    return {statusOf(match), match == TIcmpMatch::EchoReply ? int(clock.elapsed()) : 0};
            }
        }
        // The callback runs after every slice, whether or not anything arrived, and returning
        // false ends the ping as cancelled.
        if (m_idle && !m_idle())
            return {TEchoStatus::Cancelled, 0};
    }
}

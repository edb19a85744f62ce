#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <functional>

// How one echo request ended.
enum class TEchoStatus {
    Success,     // the echo reply came back
    Timeout,     // nothing came back in time
    Unreachable, // a router or the host reported the destination unreachable
    TtlExceeded, // the request's time to live ran out on the way
    Other,       // another ICMP error about our request
    Cancelled,   // the caller stopped the wait
};

struct TEchoReply
{
    TEchoStatus Status = TEchoStatus::Timeout;
    int TimeMs = 0; // round trip, for a successful echo
};

// Sends one ICMP echo request at a time and waits for what comes back. The dialog that pings a controller
// talks to this interface; tests give it a stand-in.
class IEchoPinger
{
public:
    virtual ~IEchoPinger() = default;
    // Raises Exception with the system's reason when the request cannot be sent at all.
    virtual TEchoReply Ping(const QHostAddress& host, int timeoutMs) = 0;
};

// What an ICMP packet received by the pinger means for the request with the given identifier and
// sequence number. withIpHeader: the packet starts with its IPv4 header (raw sockets); the datagram
// socket delivers the ICMP message alone.
enum class TIcmpMatch { NotOurs, EchoReply, Unreachable, TtlExceeded, OtherError };
TIcmpMatch ClassifyIcmpPacket(const QByteArray& packet, bool withIpHeader, quint16 id, quint16 sequence);

// An echo request (type 8) with its checksum filled in.
QByteArray EchoRequestPacket(quint16 id, quint16 sequence, const QByteArray& payload);

// The real pinger. It asks for an unprivileged ICMP datagram socket first (allowed by the system's
// ping_group_range) and falls back to a raw socket; when neither may be opened, Ping raises the system's
// reason. While it waits it calls idle every few milliseconds; idle returning false ends the wait
// (Cancelled).
class IcmpPinger : public IEchoPinger
{
public:
    explicit IcmpPinger(std::function<bool()> idle = {});
    ~IcmpPinger() override;
    IcmpPinger(const IcmpPinger&) = delete;
    IcmpPinger& operator=(const IcmpPinger&) = delete;

    TEchoReply Ping(const QHostAddress& host, int timeoutMs) override;

    // Opens the socket now; false with the system's reason when the system allows neither kind.
    bool Open(QString* reason = nullptr);
    bool IsRaw() const { return m_raw; }

protected:
    // The two calls that reach the network, apart so that tests can stand in for the network and for a
    // system that grants one kind of socket and not the other. openIcmpSocket opens an ICMP socket of the
    // given type (SOCK_DGRAM or SOCK_RAW) and returns -1 with errno set when the system refuses it;
    // sendRequest sends one request to ip (host order) and returns false with errno set when it cannot.
    virtual int openIcmpSocket(int type);
    virtual bool sendRequest(int fd, const QByteArray& packet, quint32 ip);

private:
    // The socket (-1 with errno set when none may be opened), whether what it receives starts with the IPv4
    // header, and the identifier our requests carry.
    int openSocket(bool& raw, quint16& id);
    // The ICMP error queued for a datagram socket about our last request, if any.
    TIcmpMatch readQueuedError(quint16 sequence);

    std::function<bool()> m_idle;
    int m_fd = -1;
    bool m_raw = false;
    quint16 m_id = 0;
    quint16 m_sequence = 0;
};

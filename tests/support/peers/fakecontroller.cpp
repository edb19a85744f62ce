/*
 * A fake controller keeps UDP sockets on its own loopback address, one per handler port, plus
 * optional wildcard sockets for broadcasts. Each arriving datagram is recorded under m_mutex, then
 * offered to the handlers of its port in the order they were added, and the first that accepts it
 * ends the search. Handlers answer through Reply, which applies the current faults before send
 * picks the socket. Socket work runs on the peer thread through m_thread.Call, while faults,
 * identity and the received list are guarded by m_mutex so the test thread may read and set them.
 */
#include "support/peers/fakecontroller.h"

#include "support/peers/peerthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr quint32 kLoopbackBroadcast = 0x7FFFFFFF; // 127.255.255.255
constexpr quint32 kLimitedBroadcast = 0xFFFFFFFF;  // 255.255.255.255

} // namespace

TFakeController::TFakeController(TPeerThread& thread, const QHostAddress& address)
    : m_thread(thread), m_address(address)
{
    // The last byte of the address makes the MAC of each fake its own.
    m_mac[5] = quint8(address.toIPv4Address());
    m_mac[4] = quint8(address.toIPv4Address() >> 8);
}

TFakeController::~TFakeController() = default;

bool TFakeController::AddHandler(std::unique_ptr<TFakeHandler> handler)
{
    bool ok = true;
    // ok and handler are captured by reference, so Call must finish the lambda before it returns.
    m_thread.Call([&] {
        const quint16 port = handler->Port();
        // A later handler for the same port reuses the open socket.
        if (!m_sockets.contains(port)) {
            auto* socket = new QUdpSocket(this);
            // Shared with the wildcard sockets that hear broadcasts on the same port.
            if (!socket->bind(m_address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
                delete socket;
                // The handler is not stored and dies with the parameter when the function returns.
                ok = false;
                return;
            }
            m_sockets[port] = socket;
            // With this as context, the slot runs on the fake's thread and the connection ends
            // when the fake is destroyed.
            connect(socket, &QUdpSocket::readyRead, this,
                    [this, socket, port] { readPending(socket, port); });
        }
        m_handlers.push_back(std::move(handler));
    });
    return ok;
}

bool TFakeController::HearBroadcasts(quint16 port)
{
    bool ok = false;
    m_thread.Call([&] {
        // Without a handler socket on the port nothing is opened and false is returned; a repeat
        // call for the port returns true.
        if (!m_sockets.contains(port))
            return;
        if (m_broadcastSockets.contains(port)) {
            ok = true;
            return;
        }
        auto* socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::AnyIPv4, port,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            delete socket;
            return;
        }
        m_broadcastSockets[port] = socket;
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, port] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket->receiveDatagram();
                // A datagram to an address no fake has bound lands on one of the wildcard sockets; it is
                // not this fake's.
                const quint32 to = datagram.destinationAddress().toIPv4Address();
                if (to != kLoopbackBroadcast && to != kLimitedBroadcast)
                    continue;
                // Recorded under the same port as a direct datagram, so handlers and ReceivedOn
                // cannot tell a broadcast apart.
                take({port, datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data()});
            }
        });
        ok = true;
    });
    return ok;
}

void TFakeController::readPending(QUdpSocket* socket, quint16 port)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        take({port, datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data()});
    }
}

void TFakeController::take(const TFakeDatagram& request)
{
    {
        // Recorded before any handler runs, so WaitForReceived counts it even when nobody answers;
        // the lock is released first because Reply takes it again through Faults().
        const QMutexLocker lock(&m_mutex);
        m_received.push_back(request);
    }
    for (const auto& handler : m_handlers) {
        if (handler->Port() == request.Port && handler->Handle(*this, request))
            break;
    }
}

void TFakeController::Reply(const TFakeDatagram& request, QByteArray data)
{
    // One copy, so a reply sees one consistent set even when the test changes faults meanwhile.
    const TFakeFaults faults = Faults();
    if (faults.Silent)
        return;
    // Applied before the header: 10 on a 30-byte reply keeps bytes 0..9, 40 appends ten zero
    // bytes, 0 sends an empty datagram.
    if (faults.ReplySize >= 0)
        data.resize(faults.ReplySize, '\0');
    if (faults.Header) {
        // A 6-byte header over a 4-byte reply writes only its first 4 bytes.
        const qsizetype n = std::min(faults.Header->size(), data.size());
        data.replace(0, n, faults.Header->first(n));
    }
    if (faults.Held) {
        // Held takes precedence over DelayMs; data and ReplyFrom are captured now, and only
        // SendHeld sends them.
        m_held.push_back([this, request, data, from = faults.ReplyFrom] {
            send(request.Port, data, request.Sender, request.SenderPort, from);
        });
        return;
    }
    if (faults.DelayMs <= 0) {
        send(request.Port, data, request.Sender, request.SenderPort, faults.ReplyFrom);
        return;
    }
    // Parented to this, so a pending reply is dropped when the fake is destroyed first.
    QTimer::singleShot(faults.DelayMs, this, [this, request, data, from = faults.ReplyFrom] {
        send(request.Port, data, request.Sender, request.SenderPort, from);
    });
}

void TFakeController::send(quint16 port, const QByteArray& data, const QHostAddress& to, quint16 toPort,
                           const QString& from)
{
    // Requires a handler socket on the port; replies leave from the port the request reached.
    QUdpSocket* socket = m_sockets.at(port);
    if (!from.isEmpty()) {
        // One extra socket per distinct ReplyFrom address, bound to any free port on first use and
        // reused afterwards.
        QUdpSocket*& other = m_otherSenders[from];
        if (!other) {
            other = new QUdpSocket(this);
            other->bind(QHostAddress(from), 0);
        }
        socket = other;
    }
    socket->writeDatagram(data, to, toPort);
}

void TFakeController::SendHeld()
{
    m_thread.Call([this] {
        const std::vector<std::function<void()>> held = std::move(m_held);
        // A moved-from vector is valid but not promised empty, so it is cleared explicitly.
        m_held.clear();
        for (const auto& send : held)
            send();
    });
}

void TFakeController::SetFaults(const TFakeFaults& faults)
{
    const QMutexLocker lock(&m_mutex);
    m_faults = faults;
}

TFakeFaults TFakeController::Faults() const
{
    const QMutexLocker lock(&m_mutex);
    return m_faults;
}

void TFakeController::SetModelCode(const QByteArray& code)
{
    const QMutexLocker lock(&m_mutex);
    m_modelCode = code;
}

QByteArray TFakeController::ModelCode() const
{
    const QMutexLocker lock(&m_mutex);
    return m_modelCode;
}

void TFakeController::SetMac(const std::array<quint8, 6>& mac)
{
    const QMutexLocker lock(&m_mutex);
    m_mac = mac;
}

std::array<quint8, 6> TFakeController::Mac() const
{
    const QMutexLocker lock(&m_mutex);
    return m_mac;
}

std::vector<TFakeDatagram> TFakeController::Received() const
{
    const QMutexLocker lock(&m_mutex);
    return m_received;
}

std::vector<TFakeDatagram> TFakeController::ReceivedOn(quint16 port) const
{
    std::vector<TFakeDatagram> on;
    // Filters a copy, so the lock is held only while Received() copies.
    for (const TFakeDatagram& d : Received()) {
        if (d.Port == port)
            on.push_back(d);
    }
    return on;
}

void TFakeController::ClearReceived()
{
    const QMutexLocker lock(&m_mutex);
    m_received.clear();
}

bool TFakeController::WaitForReceived(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        {
            const QMutexLocker lock(&m_mutex);
            // Counts datagrams on all ports, including those received before the call unless
            // ClearReceived ran; a count of 0 returns true at once.
            if (int(m_received.size()) >= count)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        // Running the caller's events lets timers and sockets on the caller's thread progress
        // while waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

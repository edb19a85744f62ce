#pragma once

#include "support/peers/fakehandler.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QUdpSocket;
class TPeerThread;

// What a fake does wrong when it answers; every reply of every handler goes through these.
struct TFakeFaults
{
    bool Silent = false;    // records but never answers
    int DelayMs = 0;        // answers this much later
    QString ReplyFrom = {}; // answers from this address instead of its own (another sender)
    int ReplySize = -1;     // cuts or zero-pads every reply to this length (short or long replies)
    std::optional<QByteArray> Header = {}; // written over the first bytes of every reply (a wrong header)
    bool Held = false; // keeps its replies until SendHeld(): a reply that comes after its wait
};

// A stand-in for one controller: it answers from its own loopback address (127.0.0.N) on the ports of
// its handlers, which several fakes share, and records every datagram it receives. It lives on a peer
// thread (TPeerThread::AddFake); the methods below may be called from the test's thread.
class TFakeController : public QObject
{
public:
    TFakeController(TPeerThread& thread, const QHostAddress& address);
    ~TFakeController() override;

    const QHostAddress& Address() const { return m_address; }

    // Starts answering the handler's family; opens the handler's port on the fake's address when it is
    // the first handler there. Returns false when that port cannot be opened.
    bool AddHandler(std::unique_ptr<TFakeHandler> handler);
    // Also takes the broadcasts that reach port (127.255.255.255 on loopback): a socket on the wildcard
    // address that every fake shares gets a copy of each. Answers still leave from the fake's own address.
    // The port must have a handler already. Returns false when the socket cannot be opened.
    bool HearBroadcasts(quint16 port);

    void SetFaults(const TFakeFaults& faults);
    TFakeFaults Faults() const;
    // The model code the fake reports ("X5" unless set).
    void SetModelCode(const QByteArray& code);
    QByteArray ModelCode() const;
    void SetMac(const std::array<quint8, 6>& mac);
    std::array<quint8, 6> Mac() const;

    // Every datagram received so far, in order; on one port only.
    std::vector<TFakeDatagram> Received() const;
    std::vector<TFakeDatagram> ReceivedOn(quint16 port) const;
    void ClearReceived();
    // Processes the caller's events until count datagrams have arrived in all or timeoutMs passed.
    bool WaitForReceived(int count, int timeoutMs = 5000) const;

    // Sends the replies that Held kept back, in order, and returns once they are on their way.
    void SendHeld();

    // For handlers, on the peer thread: answers request with data, as the faults say.
    void Reply(const TFakeDatagram& request, QByteArray data);

private:
    void readPending(QUdpSocket* socket, quint16 port);
    void take(const TFakeDatagram& request);
    void send(quint16 port, const QByteArray& data, const QHostAddress& to, quint16 toPort,
              const QString& from);

    TPeerThread& m_thread;
    const QHostAddress m_address;
    std::vector<std::unique_ptr<TFakeHandler>> m_handlers; // peer thread only
    std::map<quint16, QUdpSocket*> m_sockets;              // peer thread only; children of the fake
    std::map<quint16, QUdpSocket*> m_broadcastSockets;     // peer thread only; children of the fake
    std::map<QString, QUdpSocket*> m_otherSenders;         // peer thread only; children of the fake
    std::vector<std::function<void()>> m_held;             // peer thread only

    mutable QMutex m_mutex; // guards what follows
    TFakeFaults m_faults;
    QByteArray m_modelCode = "X5";
    std::array<quint8, 6> m_mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<TFakeDatagram> m_received;
};

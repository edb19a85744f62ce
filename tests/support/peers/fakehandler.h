#pragma once

#include <QByteArray>
#include <QHostAddress>

class TFakeController;

// One datagram as a fake controller received it.
struct TFakeDatagram
{
    quint16 Port = 0; // the fake's port it arrived on
    QHostAddress Sender;
    quint16 SenderPort = 0;
    QByteArray Data;
};

// Answers one family of requests on one port of a fake controller (the device server's queries, its
// settings, the service port, TFTP ...). Each family is a small class in a file of its own; a fake holds
// any number of them and offers every datagram to the handlers of its port in the order they were added,
// until one takes it. Handlers run on the peer thread; state that a test reads or changes needs a lock.
class TFakeHandler
{
public:
    explicit TFakeHandler(quint16 port) : m_port(port) {}
    virtual ~TFakeHandler() = default;
    TFakeHandler(const TFakeHandler&) = delete;
    TFakeHandler& operator=(const TFakeHandler&) = delete;

    quint16 Port() const { return m_port; }

    // False when the datagram is not of this handler's family. Replies go through fake.Reply(), which
    // applies the fake's fault switches.
    virtual bool Handle(TFakeController& fake, const TFakeDatagram& request) = 0;

private:
    quint16 m_port;
};

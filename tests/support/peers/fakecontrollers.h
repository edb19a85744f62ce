#pragma once

#include "support/peers/peerthread.h"

#include <QHostAddress>

class TFakeController;

// The usual set-up of a test: a peer thread with fakes at 127.0.0.N that answer the device server's
// queries on a shared port. Later families join a fake with TFakeController::AddHandler.
class TFakeControllers
{
public:
    // devicePort 0 picks a port that is free now.
    explicit TFakeControllers(quint16 devicePort = 0);

    quint16 DevicePort() const { return m_devicePort; }
    // A fake answering the device server's requests at address; null when the port cannot be opened there.
    TFakeController* Add(const QString& address);
    TPeerThread& Thread() { return m_thread; }

private:
    TPeerThread m_thread;
    quint16 m_devicePort;
};

// A UDP port that nobody on this machine uses at the moment of asking.
quint16 FreeUdpPort();
// The guard tests install: nothing but loopback literals.
bool LoopbackOnly(const QHostAddress& address);

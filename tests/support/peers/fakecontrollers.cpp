/*
 * Sets up a peer thread whose fakes answer the device server's queries on one shared port, plus
 * helpers for picking a port and for the loopback-only guard.
 */
#include "support/peers/fakecontrollers.h"

#include "support/peers/devicequeryhandler.h"
#include "support/peers/fakecontroller.h"

#include <QUdpSocket>

TFakeControllers::TFakeControllers(quint16 devicePort) : m_devicePort(devicePort ? devicePort : FreeUdpPort())
{
}

TFakeController* TFakeControllers::Add(const QString& address)
{
    TFakeController* fake = m_thread.AddFake(QHostAddress(address));
    // When the handler cannot be added, null is returned, but the fake stays in the thread's list
    // and is owned by it.
    if (!fake->AddHandler(std::make_unique<TDeviceQueryHandler>(m_devicePort)))
        return nullptr;
    return fake;
}

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose the port; the probe closes on return, so the port is free
    // again but not reserved.
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

bool LoopbackOnly(const QHostAddress& address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

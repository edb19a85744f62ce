/*
 * Sends one request datagram to the device server of a host and returns the first datagram that
 * comes back, on a socket that lives only for the call; binding, resolving, sending, waiting and
 * the sender check run in that order, and the first step to fail raises Exception.
 */
#include "net/udprequest.h"

#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/messages.h"
#include "net/netsettings.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

const QString kSendError = QStringLiteral("Ошибка при отправке.");

constexpr qint64 kReplyMaxSize = 1024;

} // namespace

QByteArray SendUdpRequest(const TNetSettings& settings, const QString& host, const QByteArray& request,
                          const TCancelCheck& cancelled)
{
    QUdpSocket socket;
    // Port 0 lets the system choose the local port.
    if (!socket.bind(QHostAddress::AnyIPv4, 0))
        throw Exception(socket.errorString());
    const QHostAddress address = ResolveHost(host);
    if (!SendDatagram(socket, request, address, settings.DeviceServerPort, settings))
        throw Exception(kSendError);

    if (!WaitForDatagram(socket, settings.DeviceReplyTimeoutMs, cancelled))
        throw Exception(kNoControllerAnswer);
    const QNetworkDatagram reply = socket.receiveDatagram(kReplyMaxSize);
    // Only the address counts: the module may answer from another port.
    if (reply.senderAddress().toIPv4Address() != address.toIPv4Address())
        throw Exception(kWrongControllerAnswer);
    return reply.data();
}

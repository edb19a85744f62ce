/*
 * Turns a service command into its text bytes and sends them as one datagram to the controller's
 * service port, after checking that an address was given and looking it up.
 */
#include "net/serviceport.h"

#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/netsettings.h"

#include <QUdpSocket>

namespace {

const QString kNoAddress = QStringLiteral("Не задан адрес контроллера.");

} // namespace

QByteArray ServiceCommandBytes(TServiceCommand command)
{
    switch (command) {
    case TServiceCommand::Restart:
        return QByteArrayLiteral("REST");
    case TServiceCommand::ModemRestart:
        return QByteArrayLiteral("REST_MODEM");
    case TServiceCommand::AistSuspend:
        return QByteArrayLiteral("aist.suspend");
    case TServiceCommand::AistResume:
        return QByteArrayLiteral("aist.resume");
    case TServiceCommand::AistRefresh:
        return QByteArrayLiteral("aist.refresh");
    }
    // Reached only for a value outside the listed enumerators; an empty array is returned.
    return QByteArray();
}

void SendServiceDatagram(QUdpSocket& socket, const QString& host, const QByteArray& bytes,
                         const TNetSettings& settings)
{
    // Nothing to look up: a blank address must not become a name query.
    if (Trim(host).isEmpty())
        throw Exception(kNoAddress);
    // ResolveHost looks a name up, and the send goes through the settings' guard and port.
    SendDatagramOrRaise(socket, bytes, ResolveHost(host), settings.ServicePort, settings);
}

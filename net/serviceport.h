#pragma once

#include <QByteArray>
#include <QString>

class QUdpSocket;
struct TNetSettings;

// The short text commands a controller takes on its service port. They carry no terminator and get no
// answer.
enum class TServiceCommand {
    Restart,
    ModemRestart,
    AistSuspend,
    AistResume,
    AistRefresh,
};

// The exact bytes of a command: "REST", "REST_MODEM", "aist.suspend", "aist.resume", "aist.refresh".
QByteArray ServiceCommandBytes(TServiceCommand command);

// Sends a command's bytes as one datagram to the service port of host (a dotted address, or a name that is
// looked up). Raises Exception when host is blank, cannot be found or the datagram cannot be sent.
void SendServiceDatagram(QUdpSocket& socket, const QString& host, const QByteArray& bytes,
                         const TNetSettings& settings);

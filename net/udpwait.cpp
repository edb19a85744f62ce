#include "net/udpwait.h"

#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

bool WaitForDatagram(QUdpSocket& socket, int timeoutMs)
{
    if (socket.hasPendingDatagrams())
        return true;
    if (timeoutMs <= 0)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // readyRead comes once for all datagrams queued since the last read, hence the check above.
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return socket.hasPendingDatagrams();
}

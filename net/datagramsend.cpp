/*
 * Sends datagrams only after the settings' guard accepts their destination, and waits for replies
 * either by blocking the thread or by running a local event loop. The send functions and
 * CheckSendAllowed share one check, so a null or guarded-out address fails the same way
 * everywhere. The cancellable wait cuts its deadline into short event-loop waits so that a cancel
 * flag is seen. The event-loop waits fall back to blocking when the loop returns at once. Host
 * text goes through IPv4Literal first, so a dotted address never triggers a lookup.
 */
#include "net/datagramsend.h"

#include "model/sysutils.h"
#include "net/netsettings.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <utility>

namespace {

const QString kSendRefused = QStringLiteral("Отправка на адрес %s запрещена.");
const QString kHostNotFound = QStringLiteral("Адрес узла %s не найден.");

bool allowed(const QHostAddress& address, const TNetSettings& settings)
{
    // An empty guard lets every non-null address through; otherwise the guard's answer decides.
    return !settings.SendGuard || settings.SendGuard(address);
}

TBlockingPause& blockingPause()
{
    // A function-local static, so SetBlockingPause swaps the very object WaitProcessingEvents
    // calls; a negative ms is clamped to 0 because msleep takes an unsigned count.
    static TBlockingPause pause = [](int ms) { QThread::msleep(ulong(std::max(ms, 0))); };
    return pause;
}

} // namespace

bool SendDatagram(QUdpSocket& socket, const QByteArray& data, const QHostAddress& address, quint16 port,
                  const TNetSettings& settings)
{
    if (address.isNull() || !allowed(address, settings))
        return false;
    // writeDatagram returns -1 or the bytes sent, so a partial write counts as failure just like
    // an error.
    return socket.writeDatagram(data, address, port) == data.size();
}

void SendDatagramOrRaise(QUdpSocket& socket, const QByteArray& data, const QHostAddress& address,
                         quint16 port, const TNetSettings& settings)
{
    if (address.isNull() || !allowed(address, settings))
        throw Exception(Format(kSendRefused, address.toString()));
    if (socket.writeDatagram(data, address, port) != data.size())
        throw Exception(socket.errorString());
}

void DiscardPendingDatagrams(QUdpSocket& socket)
{
    // A one-byte buffer is enough because readDatagram drops whatever part of a datagram does not
    // fit, so each call removes one whole datagram.
    char byte = 0;
    while (socket.hasPendingDatagrams())
        socket.readDatagram(&byte, 1);
}

bool WaitForDatagram(QUdpSocket& socket, int timeoutMs)
{
    // The deadline is fixed once, so a wake without a datagram shrinks the remaining wait instead
    // of restarting it: with timeoutMs 500 and a wake at 200 ms, at most 300 ms remain.
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.hasPendingDatagrams()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        socket.waitForReadyRead(int(left));
    }
    return true;
}

bool WaitForDatagramProcessingEvents(QUdpSocket& socket, int timeoutMs)
{
    if (socket.hasPendingDatagrams())
        return true;
    // A non-positive timeout returns false without ever starting the event loop.
    if (timeoutMs <= 0)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // readyRead comes once for all datagrams queued since the last read, hence the check above.
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Once the application is quitting, a local loop returns at once: the wait then blocks on the socket
    // instead of coming back here in a tight loop.
    if (loop.exec() < 0)
        socket.waitForReadyRead(timeoutMs);
    // The answer comes from the socket, not from which signal ended the loop, so a timeout that
    // races an arrival still reports true.
    return socket.hasPendingDatagrams();
}

bool WaitForDatagram(QUdpSocket& socket, int timeoutMs, const TCancelCheck& cancelled)
{
    // With no cancel check, this is the plain blocking wait, with no event processing.
    if (!cancelled)
        return WaitForDatagram(socket, timeoutMs);
    // A press of "Отмена" sets a flag and wakes nothing: the wait looks at it this often.
    constexpr int kCancelCheckMs = 50;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Cancellation is tested before the pending check, so a cancel raises even when a datagram
        // is already waiting.
        if (cancelled())
            throw EOperationCancelled();
        if (socket.hasPendingDatagrams())
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // Each slice waits for the smaller of the time left and 50 ms: timeoutMs 120 gives slices
        // of 50, 50 and 20 ms, with the flag checked before each.
        WaitForDatagramProcessingEvents(socket, int(std::min<qint64>(left, kCancelCheckMs)));
    }
}

void WaitProcessingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // A negative return means the loop could not run, so the blocking pause keeps the same length
    // instead.
    if (loop.exec() < 0)
        blockingPause()(ms);
}

TBlockingPause SetBlockingPause(TBlockingPause pause)
{
    // Hands back the previous pause so that the caller can restore it.
    return std::exchange(blockingPause(), std::move(pause));
}

QHostAddress IPv4Literal(const QString& text)
{
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    return address;
}

QHostAddress ResolveHost(const QString& host)
{
    const QHostAddress literal = IPv4Literal(host);
    if (!literal.isNull())
        return literal;
    // fromName blocks the calling thread until the resolver answers.
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    // The resolver's own error text is used when there is one; a lookup that found only non-IPv4
    // addresses raises the not-found message with the host quoted.
    if (info.error() != QHostInfo::NoError)
        throw Exception(info.errorString());
    throw Exception(Format(kHostNotFound, QuotedText(host)));
}

void CheckSendAllowed(const QHostAddress& address, const TNetSettings& settings)
{
    if (address.isNull() || !allowed(address, settings))
        throw Exception(Format(kSendRefused, address.toString()));
}

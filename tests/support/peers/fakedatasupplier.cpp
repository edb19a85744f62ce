/*
 * A UDP responder for name queries. readPending parses each datagram into a Request, records it,
 * looks up the Behaviour stored under the parsed name and sends what that behaviour calls for
 * through send(), which can delay the datagram on a timer. answer, fail, raw and silence fill that
 * map, and a later call for the same name replaces the earlier one. Behaviours are read when a
 * request arrives, so they should be set before the program queries.
 */
#include "support/peers/fakedatasupplier.h"

#include "model/codepage.h"

#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

FakeDataSupplier::FakeDataSupplier(const QHostAddress& address, quint16 port, QObject* parent)
    : QObject(parent), m_address(address), m_socket(new QUdpSocket(this))
{
    // A failed bind only marks the test as failed; the object still exists, and port() then
    // reports the socket's local port, which is 0 when unbound.
    if (!m_socket->bind(address, port))
        ADD_FAILURE() << "data supplier cannot listen: " << m_socket->errorString().toStdString();
    connect(m_socket, &QUdpSocket::readyRead, this, &FakeDataSupplier::readPending);
}

FakeDataSupplier::~FakeDataSupplier() = default;

quint16 FakeDataSupplier::port() const
{
    return m_socket->localPort();
}

void FakeDataSupplier::answer(const QString& name, quint16 address, quint16 count, quint8 bitByte,
                              int delayMs)
{
    Behaviour b;
    b.kind = Behaviour::Kind::Answer;
    b.address = address;
    b.count = count;
    b.bitByte = bitByte;
    b.delayMs = delayMs;
    m_behaviours[name] = b;
}

void FakeDataSupplier::fail(const QString& name, quint8 errorCode)
{
    Behaviour b;
    b.kind = Behaviour::Kind::Error;
    b.errorCode = errorCode;
    m_behaviours[name] = b;
}

void FakeDataSupplier::raw(const QString& name, RawReplies replies)
{
    Behaviour b;
    b.kind = Behaviour::Kind::Raw;
    b.raw = std::move(replies);
    m_behaviours[name] = b;
}

void FakeDataSupplier::silence(const QString& name)
{
    // A default Behaviour has kind Silence, so this drops any earlier answer, error or raw
    // callback for the name.
    m_behaviours[name] = Behaviour();
}

// Builds 13 bytes: two zero bytes, 0xD0, the sequence low byte first, a zero, the error code, a
// zero, then address and count low byte first, then bitByte. Sequence 0x0102 goes out as 02 01.
QByteArray FakeDataSupplier::reply(quint16 sequence, quint16 address, quint16 count, quint8 bitByte,
                                   quint8 errorCode)
{
    QByteArray r;
    r.append('\0').append('\0').append(char(0xD0));
    r.append(char(sequence & 0xFF)).append(char(sequence >> 8));
    r.append('\0').append(char(errorCode)).append('\0');
    r.append(char(address & 0xFF)).append(char(address >> 8));
    r.append(char(count & 0xFF)).append(char(count >> 8));
    r.append(char(bitByte));
    return r;
}

QStringList FakeDataSupplier::requestedNames() const
{
    QStringList names;
    for (const Request& r : m_requests)
        names.append(r.name);
    return names;
}

void FakeDataSupplier::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        QByteArray bytes(int(m_socket->pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        bytes.truncate(m_socket->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort));
        Request request;
        request.bytes = bytes;
        // A datagram shorter than 6 bytes is still recorded, with sequence 0, an empty name and
        // wellFormed false, and is answered by whatever behaviour the empty name has.
        if (bytes.size() >= 6) {
            request.sequence = quint16(quint8(bytes[0]) | (quint8(bytes[1]) << 8));
            const int length = quint8(bytes[3]);
            // The size test comes first, so the trailer indices lie inside the datagram. A name of
            // length 2 needs 8 bytes: 2 for the sequence, '!', the length, the name, then 0x01 and
            // 0x00.
            request.wellFormed = bytes[2] == '!' && bytes.size() == length + 6 &&
                                 bytes[4 + length] == '\x01' && bytes[5 + length] == '\0';
            // The name is taken even from a malformed request; mid() clips when the length byte
            // runs past the end.
            request.name = FromCp1251(bytes.mid(4, length));
        }
        m_requests.append(request);

        // An unknown name yields a default Behaviour, so it gets silence.
        const Behaviour b = m_behaviours.value(request.name);
        switch (b.kind) {
        case Behaviour::Kind::Answer:
            send(reply(request.sequence, b.address, b.count, b.bitByte), sender, senderPort, b.delayMs);
            break;
        case Behaviour::Kind::Error:
            send(reply(request.sequence, 0, 0, 0, b.errorCode), sender, senderPort, 0);
            break;
        case Behaviour::Kind::Raw:
            // The callback sees the parsed request and may return any number of datagrams, each
            // sent at once in order.
            for (const QByteArray& r : b.raw(request))
                send(r, sender, senderPort, 0);
            break;
        case Behaviour::Kind::Silence:
            break;
        }
    }
}

void FakeDataSupplier::send(const QByteArray& bytes, const QHostAddress& to, quint16 port, int delayMs)
{
    if (delayMs <= 0) {
        m_socket->writeDatagram(bytes, to, port);
        return;
    }
    // The lambda holds copies of the reply and the destination, and the supplier is the timer's
    // context, so a pending reply is dropped if the supplier is destroyed first.
    QTimer::singleShot(delayMs, this, [this, bytes, to, port] { m_socket->writeDatagram(bytes, to, port); });
}

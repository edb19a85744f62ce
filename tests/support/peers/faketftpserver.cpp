/*
 * A TFTP write server scripted for faults. readRequest takes a write request on the listening
 * port, records file name, mode and options, opens a fresh transfer socket on a system-chosen port
 * and sends the scripted first answer from it. readTransfer records every packet that reaches that
 * socket and acknowledges DATA blocks, applying the script's lost, silent, error, duplicate and
 * delay switches. readStray collects whatever the client sends to the extra port, and received()
 * rebuilds the file from the recorded DATA. The script is read both when the request comes and
 * while blocks arrive.
 */
#include "support/peers/faketftpserver.h"

#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Words are big-endian, as TFTP sends them; the caller must ensure index + 1 is inside bytes.
quint16 wordAt(const QByteArray& bytes, int index)
{
    return quint16((quint8(bytes[index]) << 8) | quint8(bytes[index + 1]));
}

void appendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

QByteArray readOne(QUdpSocket* socket, QHostAddress* sender = nullptr, quint16* port = nullptr)
{
    QByteArray bytes(int(socket->pendingDatagramSize()), Qt::Uninitialized);
    bytes.truncate(socket->readDatagram(bytes.data(), bytes.size(), sender, port));
    return bytes;
}

} // namespace

FakeTftpServer::FakeTftpServer(const QHostAddress& address, quint16 port, QObject* parent)
    : QObject(parent), m_address(address), m_listener(new QUdpSocket(this))
{
    if (!m_listener->bind(address, port))
        ADD_FAILURE() << "TFTP server cannot listen: " << m_listener->errorString().toStdString();
    connect(m_listener, &QUdpSocket::readyRead, this, &FakeTftpServer::readRequest);
}

FakeTftpServer::~FakeTftpServer() = default;

quint16 FakeTftpServer::port() const
{
    return m_listener->localPort();
}

quint16 FakeTftpServer::transferPort() const
{
    return m_transfer ? m_transfer->localPort() : 0;
}

QByteArray FakeTftpServer::received() const
{
    QByteArray file;
    quint16 next = 1;
    for (const Packet& p : m_packets) {
        // Only DATA (opcode 3) whose block is the next expected one, counting from 1, is appended.
        // Blocks 1, 3, 2 yield the payloads of 1 and 2: block 3 came before 2, so it is skipped.
        if (p.opcode == 3 && p.block == next) {
            file.append(p.payload);
            ++next;
        }
    }
    return file;
}

void FakeTftpServer::readRequest()
{
    while (m_listener->hasPendingDatagrams()) {
        // Client address and port are overwritten by each request, so every reply goes to the
        // latest requester.
        const QByteArray request = readOne(m_listener, &m_client, &m_clientPort);
        ++m_requestCount;
        // A datagram that is not a write request is counted but changes nothing and gets no
        // answer.
        if (request.size() < 2 || wordAt(request, 0) != 2) {
            ADD_FAILURE() << "not a write request";
            continue;
        }
        // After the opcode come NUL-separated fields: file name, mode, then option names and
        // values. "f", "octet", "blksize", "1500" with the closing NUL split into those four plus
        // an empty part, which is removed.
        const QList<QByteArray> parts = request.mid(2).split('\0');
        m_fileName = QString::fromLatin1(parts.value(0));
        m_mode = QString::fromLatin1(parts.value(1));
        m_options = parts.mid(2);
        if (!m_options.isEmpty() && m_options.last().isEmpty())
            m_options.removeLast();
        // The callback runs before the first answer, so a script it sets takes effect for this
        // request.
        if (m_onRequest)
            m_onRequest();

        // Answers come from a port of the transfer's own.
        delete m_transfer;
        // Deleting the earlier transfer socket also cancels its pending delayed ACKs, because that
        // socket is their timer context.
        m_transfer = new QUdpSocket(this);
        m_transfer->bind(m_address, 0);
        connect(m_transfer, &QUdpSocket::readyRead, this, &FakeTftpServer::readTransfer);

        switch (m_script.first) {
        case FirstAnswer::OptionAck: {
            QByteArray oack;
            appendWord(oack, 6);
            // OACK is opcode 6 followed by "blksize", NUL, the script's value and NUL.
            oack.append("blksize").append('\0').append(m_script.blockSize).append('\0');
            m_transfer->writeDatagram(oack, m_client, m_clientPort);
            break;
        }
        case FirstAnswer::PlainAck:
            sendAck(0);
            break;
        case FirstAnswer::Error:
            sendError(m_script.errorCode, m_script.errorText);
            break;
        case FirstAnswer::Silence:
            break;
        }
        // Each request with strayPacket opens another socket, which sends an ACK of block 1 to the
        // client; its replies land in strayReceived.
        if (m_script.strayPacket) {
            m_stray = new QUdpSocket(this);
            m_stray->bind(m_address, 0);
            connect(m_stray, &QUdpSocket::readyRead, this, &FakeTftpServer::readStray);
            QByteArray ack;
            appendWord(ack, 4);
            appendWord(ack, 1);
            m_stray->writeDatagram(ack, m_client, m_clientPort);
        }
    }
}

void FakeTftpServer::readTransfer()
{
    while (m_transfer->hasPendingDatagrams()) {
        const QByteArray bytes = readOne(m_transfer);
        Packet p;
        if (bytes.size() >= 2)
            p.opcode = wordAt(bytes, 0);
        // A packet too short for an opcode or block keeps 0 for it; payload is whatever follows
        // byte 4.
        if (bytes.size() >= 4)
            p.block = wordAt(bytes, 2);
        p.payload = bytes.mid(4);
        // The first copy of the lost block is dropped unrecorded, and the switch is cleared so the
        // retransmission goes through.
        if (p.opcode == 3 && p.block == m_script.lostDataBlock) {
            m_script.lostDataBlock = 0;
            continue;
        }
        // Every packet that gets this far is recorded, DATA or not, but only DATA is answered.
        m_packets.append(p);
        if (p.opcode != 3)
            continue;
        // The block is recorded but not acknowledged, once; its retransmission is recorded again
        // and acknowledged, and received() still takes it once.
        if (p.block == m_script.lostAckOfBlock) {
            m_script.lostAckOfBlock = 0;
            continue;
        }
        // A lost ACK is checked before silence and the error, so it wins when both name the same
        // block.
        if (m_script.silentFromBlock > 0 && p.block >= m_script.silentFromBlock)
            continue;
        // Unlike the lost switches, the error is not cleared: each copy of that block gets an
        // ERROR.
        if (m_script.errorAtBlock > 0 && p.block == m_script.errorAtBlock) {
            sendError(m_script.errorCode, m_script.errorText);
            continue;
        }
        if (p.block == m_script.emptyDatagramBeforeAckOfBlock)
            m_transfer->writeDatagram(QByteArray(), m_client, m_clientPort);
        sendAck(p.block);
        // With ackDelayMs set, both copies are delayed.
        if (p.block == m_script.duplicateAckOfBlock)
            sendAck(p.block);
    }
}

void FakeTftpServer::readStray()
{
    while (m_stray->hasPendingDatagrams())
        m_strayReceived.append(readOne(m_stray));
}

void FakeTftpServer::sendAck(quint16 block)
{
    // ACK 0, the answer to the request, is never delayed; only ACKs of DATA blocks wait.
    if (m_script.ackDelayMs > 0 && block > 0) {
        QTimer::singleShot(m_script.ackDelayMs, m_transfer, [this, block] { sendAckNow(block); });
        return;
    }
    sendAckNow(block);
}

void FakeTftpServer::sendAckNow(quint16 block)
{
    QByteArray ack;
    appendWord(ack, 4);
    appendWord(ack, block);
    m_transfer->writeDatagram(ack, m_client, m_clientPort);
}

// ERROR is opcode 5, the error code, the text and a closing NUL.
void FakeTftpServer::sendError(quint16 code, const QByteArray& text)
{
    QByteArray error;
    appendWord(error, 5);
    appendWord(error, code);
    error.append(text).append('\0');
    m_transfer->writeDatagram(error, m_client, m_clientPort);
}

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QUdpSocket;

// The TFTP server of a fake controller on loopback. A write request is answered from a new port, as servers
// do, following the script; everything that arrives is recorded.
class FakeTftpServer : public QObject
{
    Q_OBJECT
public:
    enum class FirstAnswer {
        OptionAck, // OACK with Script::blockSize as the blksize value
        PlainAck,  // ACK 0: the server takes no options
        Error,     // ERROR on the request itself
        Silence,   // nothing at all
    };
    struct Script
    {
        FirstAnswer first = FirstAnswer::OptionAck;
        QByteArray blockSize = "1500";
        // When set, DATA of this block number is answered with an ERROR instead of its ACK.
        int errorAtBlock = 0;
        quint16 errorCode = 2;
        QByteArray errorText = "Access violation";
        // When set, DATA of this and later blocks is not answered.
        int silentFromBlock = 0;
        // When set, the ACK of this block goes out twice.
        int duplicateAckOfBlock = 0;
        // Right after the first answer, an ACK of block 1 from yet another port reaches the client.
        bool strayPacket = false;
        // When set, the first DATA of this block is lost on its way: the server never sees it.
        int lostDataBlock = 0;
        // When set, the first ACK of this block is lost on its way: the server took the block, the client
        // never hears so.
        int lostAckOfBlock = 0;
        // Every ACK of a DATA block goes out this much later: a slow controller.
        int ackDelayMs = 0;
        // When set, a datagram with no bytes at all goes out from the transfer port just before the ACK of
        // this block.
        int emptyDatagramBeforeAckOfBlock = 0;
    };

    struct Packet
    {
        quint16 opcode = 0;
        quint16 block = 0;
        QByteArray payload;
    };

    // Listens on address:port (port 0: a free one).
    explicit FakeTftpServer(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.2")),
                            quint16 port = 0, QObject* parent = nullptr);
    ~FakeTftpServer() override;

    quint16 port() const;
    void setScript(const Script& script) { m_script = script; }
    // Runs when a write request arrives, before it is answered.
    void onRequest(std::function<void()> f) { m_onRequest = std::move(f); }

    // The write request: file name, mode and options as sent.
    QString fileName() const { return m_fileName; }
    QString mode() const { return m_mode; }
    QList<QByteArray> options() const { return m_options; }
    int requestCount() const { return m_requestCount; }
    // Every packet that reached the transfer port after the request, in order.
    const QList<Packet>& packets() const { return m_packets; }
    // The file as the DATA blocks put it together; a block that came again is taken once.
    QByteArray received() const;
    // What reached the stray port (the client's answer to the stray packet).
    const QList<QByteArray>& strayReceived() const { return m_strayReceived; }
    quint16 transferPort() const;

private:
    void readRequest();
    void readTransfer();
    void readStray();
    void sendAck(quint16 block);
    void sendAckNow(quint16 block);
    void sendError(quint16 code, const QByteArray& text);

    QHostAddress m_address;
    QUdpSocket* m_listener;
    QUdpSocket* m_transfer = nullptr;
    QUdpSocket* m_stray = nullptr;
    QHostAddress m_client;
    quint16 m_clientPort = 0;
    Script m_script;
    std::function<void()> m_onRequest;
    QString m_fileName;
    QString m_mode;
    QList<QByteArray> m_options;
    int m_requestCount = 0;
    QList<Packet> m_packets;
    QList<QByteArray> m_strayReceived;
};

/*
 * Writes one file to a controller's TFTP server. Transfer wraps the socket for one transfer: it
 * sends to the server's well-known port until the first answer fixes the server's transfer port,
 * resends the last packet while no answer comes, tells other senders their packets are unknown,
 * and turns a server's error packet into an Exception. Put sends a write request asking for a
 * block size, settles the size from the first answer, then sends numbered data blocks and waits
 * for each block's acknowledgement before the next.
 */
#include "net/tftpclient.h"

#include "model/codepage.h"
#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/netsettings.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>

#include <algorithm>

namespace {

const QString kTimeout = QStringLiteral("Превышено время ожидания ответа (%d мс)");
const QString kServerError = QStringLiteral("Ошибка TFTP %d");
const QString kBadBlockSize = QStringLiteral("Неверный размер блока в ответе TFTP: \"%s\"");
const QString kBadOption = QStringLiteral("Неожиданная опция в ответе TFTP: \"%s\"");
const QString kBadPacket = QStringLiteral("Неверный ответ TFTP (код операции %d)");

// Every packet starts with one of these values as a big-endian word.
enum Opcode : quint16 { OpWrite = 2, OpData = 3, OpAck = 4, OpError = 5, OpOptionAck = 6 };
enum ErrorCode : quint16 { ErrIllegalOperation = 4, ErrUnknownTransfer = 5, ErrOptionRefused = 8 };

constexpr int kDefaultBlockSize = 512;
constexpr int kMinBlockSize = 8;
constexpr int kMaxDatagram = 65536;

// Big-endian, high byte first: 0x0104 becomes the bytes 0x01 and 0x04.
void appendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// Callers must make sure index + 1 is inside bytes; receive returns only packets of at least four
// bytes.
quint16 wordAt(const QByteArray& bytes, int index)
{
    return quint16((quint8(bytes[index]) << 8) | quint8(bytes[index + 1]));
}

// An error packet is the error opcode, the code and the text with its zero terminator.
QByteArray errorPacket(ErrorCode code, const char* text)
{
    QByteArray packet;
    appendWord(packet, OpError);
    appendWord(packet, code);
    packet.append(text);
    packet.append('\0');
    return packet;
}

// Zero-terminated strings from offset on; a last one without its terminator is not taken.
QList<QByteArray> strings(const QByteArray& packet, int offset, bool& complete)
{
    QList<QByteArray> list;
    complete = true;
    int start = offset;
    // "blksize\0" "1024\0" gives two strings and complete stays true; "a\0b" gives only "a" with
    // complete false.
    while (start < packet.size()) {
        const qsizetype end = packet.indexOf('\0', start);
        if (end < 0) {
            complete = false;
            break;
        }
        list.append(packet.mid(start, end - start));
        start = int(end) + 1;
    }
    return list;
}

class Transfer
{
public:
    Transfer(QUdpSocket& socket, const QHostAddress& host, quint16 port, int timeoutMs,
             const TNetSettings& settings)
        : m_socket(socket), m_host(host), m_port(port), m_timeoutMs(timeoutMs), m_settings(settings)
    {
    }

    void send(const QByteArray& packet)
    {
        m_lastPacket = packet;
        // Until the first answer from the server is seen, packets go to the well-known port; after
        // it, to the port that answer came from.
        SendDatagramOrRaise(m_socket, packet, m_host, m_locked ? m_peerPort : m_port, m_settings);
    }

    // The next datagram of the server's transfer port, within the time-out. While none comes, the last
    // packet sent goes out again every resend interval: the packet or its answer may have been lost.
    QByteArray receive()
    {
        QElapsedTimer waited;
        waited.start();
        // Clamped to at least 1 ms, so a zero setting cannot resend on every pass; with 15000 and
        // 2000 the last packet goes out again up to seven times.
        const qint64 resendMs = std::max(1, m_settings.TftpResendMs);
        qint64 nextResend = resendMs;
        for (;;) {
            const qint64 elapsed = waited.elapsed();
            const qint64 left = m_timeoutMs - elapsed;
            if (left <= 0)
                throw Exception(Format(kTimeout, m_timeoutMs));
            if (elapsed >= nextResend) {
                send(m_lastPacket);
                nextResend = elapsed + resendMs;
                // After a resend the time left is checked again before the next wait.
                continue;
            }
            // The wait ends at the time-out or at the next resend, whichever is sooner; an empty
            // wait just loops.
            if (!WaitForDatagramProcessingEvents(m_socket, int(std::min(left, nextResend - elapsed))))
                continue;
            // 65536 bytes hold any UDP datagram, so none is cut when read.
            QByteArray packet(kMaxDatagram, Qt::Uninitialized);
            QHostAddress sender;
            quint16 senderPort = 0;
            const qint64 size = m_socket.readDatagram(packet.data(), packet.size(), &sender, &senderPort);
            if (size < 0)
                throw Exception(m_socket.errorString());
            packet.truncate(size);
            // A datagram without a single byte is no packet at all: it neither ends nor answers anything.
            if (size == 0)
                continue;
            // TolerantConversion lets an IPv4 sender match the host given in its IPv6-mapped form
            // and back.
            const bool fromServer = sender.isEqual(m_host, QHostAddress::TolerantConversion);
            if (!fromServer || (m_locked && senderPort != m_peerPort)) {
                // Someone else's packet: tell its sender, and go on with ours. Errors are never answered.
                if (size < 2 || wordAt(packet, 0) != OpError)
                    SendDatagram(m_socket, errorPacket(ErrUnknownTransfer, "Unknown transfer ID"), sender,
                                 senderPort, m_settings);
                continue;
            }
            // The first datagram from the host fixes its port; from then on only that port counts
            // as the server.
            if (!m_locked) {
                m_locked = true;
                m_peerPort = senderPort;
            }
            // Fewer than four bytes cannot hold the opcode and the block or error word; the server
            // is told and the transfer ends.
            if (size < 4)
                fail(ErrIllegalOperation, "Illegal TFTP operation",
                     Format(kBadPacket, size < 2 ? 0 : wordAt(packet, 0)));
            // The error text starts after the opcode and the code; with no text the message shows
            // the code.
            if (wordAt(packet, 0) == OpError) {
                bool complete = false;
                const QList<QByteArray> text = strings(packet, 4, complete);
                const QString message = text.isEmpty() ? QString() : FromCp1251(text.first());
                throw Exception(message.isEmpty() ? Format(kServerError, wordAt(packet, 2)) : message);
            }
            // Any other opcode is returned as it is; the callers decide whether it fits.
            return packet;
        }
    }

    [[noreturn]] void fail(ErrorCode code, const char* text, const QString& message)
    {
        // Sent to the locked peer port, so fail is used only after an answer from the server came.
        SendDatagram(m_socket, errorPacket(code, text), m_host, m_peerPort, m_settings);
        throw Exception(message);
    }

private:
    QUdpSocket& m_socket;
    QHostAddress m_host;
    quint16 m_port;
    int m_timeoutMs;
    const TNetSettings& m_settings;
    bool m_locked = false;
    quint16 m_peerPort = 0;
    QByteArray m_lastPacket;
};

// The block size an option acknowledgement agrees to; what the server may not answer ends the transfer.
int agreedBlockSize(Transfer& transfer, const QByteArray& packet, int requested)
{
    bool complete = false;
    const QList<QByteArray> options = strings(packet, 2, complete);
    if (!complete || options.size() % 2 != 0)
        transfer.fail(ErrOptionRefused, "Option negotiation failed",
                      Format(kBadOption, QuotedText(FromCp1251(packet.mid(2)))));
    int size = kDefaultBlockSize;
    for (int i = 0; i < options.size(); i += 2) {
        const QString name = FromCp1251(options[i]);
        const QString value = FromCp1251(options[i + 1]);
        if (name.compare(QLatin1String("blksize"), Qt::CaseInsensitive) != 0)
            transfer.fail(ErrOptionRefused, "Option negotiation failed",
                          Format(kBadOption, QuotedText(name)));
        bool ok = false;
        const int agreed = value.toInt(&ok);
        const bool digits = std::all_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digits || agreed < kMinBlockSize || agreed > requested)
            transfer.fail(ErrOptionRefused, "Option negotiation failed",
                          Format(kBadBlockSize, QuotedText(value)));
        size = agreed;
    }
    return size;
}

} // namespace

// The block size asked for comes from the settings and is fixed for this client.
TTftpClient::TTftpClient(const TNetSettings& settings, const QString& host)
    : m_settings(settings), m_host(host), m_requestedBlockSize(settings.TftpBlockSize)
{
}

void TTftpClient::Put(const QByteArray& data, const QString& remoteName)
{
    const QHostAddress host = ResolveHost(m_host);
    // Each put uses a new socket bound to a free port, and that port stays the same for the whole
    // transfer.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0))
        throw Exception(socket.errorString());
    Transfer transfer(socket, host, m_settings.TftpPort, m_settings.TftpTimeoutMs, m_settings);

    QByteArray request;
    appendWord(request, OpWrite);
    request.append(ToCp1251(remoteName));
    request.append('\0');
    request.append("octet");
    request.append('\0');
    request.append("blksize");
    request.append('\0');
    // The value is sent as decimal text, as the option expects.
    request.append(QByteArray::number(m_requestedBlockSize));
    request.append('\0');
    transfer.send(request);

    // The first answer settles the block size: an option acknowledgement, or a plain acknowledgement of
    // block 0 from a server that takes no options.
    m_blockSize = kDefaultBlockSize;
    const QByteArray first = transfer.receive();
    const quint16 opcode = wordAt(first, 0);
    if (opcode == OpOptionAck)
        m_blockSize = agreedBlockSize(transfer, first, m_requestedBlockSize);
    else if (opcode != OpAck || wordAt(first, 2) != 0)
        transfer.fail(ErrIllegalOperation, "Illegal TFTP operation", Format(kBadPacket, opcode));

    // The last block is shorter than the others, and empty when the size is a multiple of the block size.
    const qsizetype blocks = data.size() / m_blockSize + 1;
    for (qsizetype index = 0; index < blocks; ++index) {
        // The cast wraps the block number to 0 after 65535.
        const quint16 number = quint16(index + 1);
        QByteArray packet;
        appendWord(packet, OpData);
        appendWord(packet, number);
        // mid past the end of data gives an empty array, which makes the empty last block.
        packet.append(data.mid(index * m_blockSize, m_blockSize));
        transfer.send(packet);
        for (;;) {
            const QByteArray answer = transfer.receive();
            const quint16 code = wordAt(answer, 0);
            const quint16 acked = wordAt(answer, 2);
            if (code == OpAck && acked == number)
                break;
            // A repeated acknowledgement of the previous block (or of the options) is not answered: resending
            // on duplicates would double every packet from then on.
            if ((code == OpAck && acked == quint16(number - 1)) || (code == OpOptionAck && index == 0))
                continue;
            // Any other answer, an error packet aside, ends the transfer with an error sent to the
            // server.
            transfer.fail(ErrIllegalOperation, "Illegal TFTP operation", Format(kBadPacket, code));
        }
    }
}

// One client for one put, with the block size from the settings.
void TftpPut(const TNetSettings& settings, const QString& host, const QByteArray& data,
             const QString& remoteName)
{
    TTftpClient client(settings, host);
    client.Put(data, remoteName);
}

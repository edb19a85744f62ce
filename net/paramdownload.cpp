/*
 * Reads a controller's parameter files over its UDP service port. DownloadParams binds one socket
 * and calls ReadControllerFile for each name of DownloadFileNames in turn. Each read sends
 * "*name", takes a first reply holding a two-byte size and the first data, then sends "+" and
 * appends each "+" reply's data until a "-" reply ends the file. The bytes collected are the file
 * followed by one checksum byte, checked against the size and against checksum. ExceptionNoAnswer
 * and a cancel end the whole run; every other failure costs only the file it hit.
 */
#include "net/paramdownload.h"

#include "model/files/downloadedparams.h"
#include "net/datagramsend.h"
#include "net/netsettings.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <memory>
#include <optional>

namespace {

const QString kReading = QStringLiteral("Чтение файла %s ...");
const QString kOk = QStringLiteral(" OK");
const QString kUnknownError = QStringLiteral("неизвестная ошибка ");
const QString kNoAnswer = QStringLiteral("нет ответа");
const QString kFileNotFound = QStringLiteral("файл не найден");
const QString kUnknownReply = QStringLiteral("неизвестный ответ");
const QString kTimeout = QStringLiteral("ошибка таймаута");
const QString kWrongSize = QStringLiteral("неверный размер файла");
const QString kWrongChecksum = QStringLiteral("несовпадение контрольной суммы");
const QString kReplyTooLong = QStringLiteral("ответ длиннее %d байт");
const QString kLinkError = QStringLiteral("Ошибка связи: ");
const QString kServiceServerError = QStringLiteral("Ошибка связи с сервисным UDP сервером");

// The controller's pieces fit a receive buffer of this size: 998 data bytes after "*" and the size, 1000
// after "+".
constexpr qint64 kReceiveBuffer = 1001;
// A controller that keeps answering "+" without data is given up after this many such replies in a row.
constexpr int kEmptyPiecesMax = 16;

// The next reply from whoever answers, or nothing when none came in time. A datagram longer than the
// receive buffer is an error: reading it into the buffer would cut it without a word.
std::optional<QByteArray> receiveReply(QUdpSocket& socket, int timeoutMs, const TCancelCheck& cancelled)
{
    if (!WaitForDatagram(socket, timeoutMs, cancelled))
        return std::nullopt;
    // pendingDatagramSize gives -1 when nothing is pending, so the buffer size below is clamped to
    // zero.
    const qint64 size = socket.pendingDatagramSize();
    if (size > kReceiveBuffer) {
        DiscardPendingDatagrams(socket);
        throw Exception(Format(kReplyTooLong, int(kReceiveBuffer)));
    }
    QByteArray data(qMax<qint64>(size, 0), '\0');
    const qint64 read = socket.readDatagram(data.data(), data.size());
    if (read < 0)
        throw Exception(socket.errorString());
    // readDatagram may return fewer bytes than announced, so the array is cut to what was actually
    // read.
    data.truncate(read);
    return data;
}

// Adds the bytes modulo 256 and subtracts the sum from 0xFF: bytes 0x01 and 0x02 sum to 0x03 and
// give 0xFC. A sum past 255 wraps because it is kept in a quint8.
quint8 checksum(const QByteArray& data)
{
    quint8 sum = 0;
    for (const char byte : data)
        sum = quint8(sum + quint8(byte));
    return quint8(0xFF - sum);
}

} // namespace

const QStringList& DownloadFileNames()
{
    static const QStringList names{
        QStringLiteral("common.dat"), QStringLiteral("comm.dat"),   QStringLiteral("debug.dat"),
        QStringLiteral("modem.dat"),  QStringLiteral("subscr.dat"), QStringLiteral("aist.dat"),
        QStringLiteral("granit.dat"), QStringLiteral("grankp.dat"), QStringLiteral("iec101.dat"),
        QStringLiteral("iec104.dat"), QStringLiteral("kompas.dat"), QStringLiteral("modbus.dat"),
        QStringLiteral("client.dat"), QStringLiteral("client.map"), QStringLiteral("tk113.dat"),
        QStringLiteral("konus.dat"),  QStringLiteral("konpu.dat"),  QStringLiteral("tm800a.dat"),
        QStringLiteral("tm512.dat"),  QStringLiteral("icp.dat"),    QStringLiteral("modbustcp.dat"),
    };
    return names;
}

bool ReadControllerFile(QUdpSocket& client, const QString& host, const TNetSettings& settings,
                        TDownloadedParams& files, const QString& name, TTransferLog& log,
                        const TCancelCheck& cancelled)
{
    // The line number is kept so every outcome below is appended to this same line.
    const int line = log.AddLogLine(Format(kReading, name));
    try {
        const QHostAddress address = ResolveHost(host);
        const int timeoutMs = settings.ServiceReplyTimeoutMs;
        // A reply that came after an earlier wait gave up must not answer this request.
        DiscardPendingDatagrams(client);
        SendDatagramOrRaise(client, '*' + name.toLatin1(), address, settings.ServicePort, settings);
        // Only this first reply raises ExceptionNoAnswer; a later missing reply is a time-out of
        // this file alone.
        std::optional<QByteArray> reply = receiveReply(client, timeoutMs, cancelled);
        if (!reply)
            throw ExceptionNoAnswer(kNoAnswer);
        if (reply->startsWith('-'))
            throw Exception(kFileNotFound);
        if (!reply->startsWith('*') || reply->size() < 3)
            throw Exception(kUnknownReply);
        // Little-endian: bytes 0x10 and 0x02 give 0x0210, a file of 528 bytes.
        const int size = quint8(reply->at(1)) | (quint8(reply->at(2)) << 8);
        // The file's bytes followed by its checksum byte.
        QByteArray data = reply->mid(3);
        // Counts "+" replies without data in a row; any reply carrying data resets it.
        int emptyPieces = 0;
        while (true) {
            SendDatagramOrRaise(client, QByteArray("+"), address, settings.ServicePort, settings);
            reply = receiveReply(client, timeoutMs, cancelled);
            if (!reply)
                throw Exception(kTimeout);
            if (!reply->startsWith('+'))
                break;
            if (reply->size() > 1) {
                data.append(reply->mid(1));
                emptyPieces = 0;
                // data may hold at most size + 1 bytes, the file and its checksum: with size 528
                // it may reach 529.
                if (data.size() > size + 1)
                    throw Exception(kWrongSize);
            } else if (++emptyPieces >= kEmptyPiecesMax) {
                throw Exception(kWrongSize);
            }
        }
        // A closing reply other than "-" leaves the file out with only a blank appended to its
        // line.
        if (!reply->startsWith('-')) {
            log.AppendLogLine(line, QStringLiteral(" "));
            return false;
        }
        // Pieces without a single byte bring not even the checksum.
        if (data.isEmpty())
            throw Exception(kWrongSize);
        // The last collected byte is the checksum and is removed before the size is compared.
        const quint8 expected = quint8(data.back());
        data.chop(1);
        if (data.size() != size)
            throw Exception(kWrongSize);
        if (checksum(data) != expected)
            throw Exception(kWrongChecksum);
        log.AppendLogLine(line, kOk);
        // Only a file that passed the size and checksum checks reaches files.
        files.Add(name, std::make_unique<TDataFile>(data));
        return true;
    } catch (const ExceptionNoAnswer&) {
        throw;
    } catch (const EOperationCancelled&) {
        throw;
    } catch (const Exception& e) {
        // Any other Exception, including a failed send or host lookup, is logged on the file's
        // line and the next file follows.
        log.AppendLogLine(line, kUnknownError + e.Message());
        return false;
    }
}

void DownloadParams(const QString& host, const TNetSettings& settings, TDownloadedParams& files,
                    TTransferLog& log, const TCancelCheck& cancelled)
{
    // Cleared first, so after a failed run files holds only what this run read.
    files.Clear();
    try {
        QUdpSocket client;
        if (!client.bind(QHostAddress::AnyIPv4, 0))
            throw Exception(client.errorString());
        // The result of each read is ignored: a failed file does not stop the files after it.
        for (const QString& name : DownloadFileNames())
            ReadControllerFile(client, host, settings, files, name, log, cancelled);
    } catch (const EOperationCancelled&) {
        throw;
    } catch (const ExceptionNoAnswer& e) {
        // A controller that did not answer ends the run here; the files read before it stay in
        // files.
        log.AddLogLine(kLinkError + e.Message());
    } catch (const std::exception&) {
        // Any std::exception that leaves the loop gives this one fixed line, without its own
        // message.
        log.AddLogLine(kServiceServerError);
    }
}

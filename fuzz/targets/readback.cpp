// The replies a controller's service port gives a parameter read-back, through loopback (run it inside the
// network jail). The first byte picks the file; then each reply is two bytes of length (low byte first) and
// its bytes, sent to the program's socket just before the request it answers. A file that comes whole is
// imported and everything is written again.
#include "fuzz/fuzzsupport.h"

#include "model/files/downloadedparams.h"
#include "net/netsettings.h"
#include "net/paramdownload.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

class NoLog : public TTransferLog
{
public:
    int AddLogLine(const QString&) override { return 0; }
    void AppendLogLine(int, const QString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static QUdpSocket controller;
    static QUdpSocket client;
    if (controller.state() != QAbstractSocket::BoundState &&
        (!controller.bind(QHostAddress::LocalHost, 0) || !client.bind(QHostAddress::LocalHost, 0)))
        Finding("no loopback sockets");
    while (controller.hasPendingDatagrams())
        controller.receiveDatagram();

    size_t at = 1;
    TNetSettings settings;
    settings.ServicePort = controller.localPort();
    settings.ServiceReplyTimeoutMs = 1;
    settings.SendGuard = [&](const QHostAddress& address) {
        if (!address.isLoopback())
            Finding("a request beyond loopback");
        if (at + 2 <= size) {
            const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
            controller.writeDatagram(reinterpret_cast<const char*>(data + at + 2), qint64(length),
                                     QHostAddress::LocalHost, client.localPort());
            at += 2 + length;
        }
        return true;
    };
    const QString name = DownloadFileNames()[data[0] % DownloadFileNames().size()];
    TDownloadedParams files;
    NoLog log;
    try {
        if (!ReadControllerFile(client, QStringLiteral("127.0.0.1"), settings, files, name, log))
            return 0;
    } catch (const ExceptionNoAnswer&) {
        return 0;
    }
    TTervixDoc doc;
    TDataFile* file = files.Find(name);
    if (!file)
        Finding("a file read back is not kept");
    ImportFiles(*doc.Tervixs().Add(), {{name, file->data()}});
    WriteEverything(doc);
    return 0;
}

// The packets a TFTP server answers a write with, through loopback (run it inside the network jail): each
// answer is two bytes of length (low byte first) and its bytes, sent back to whatever the program sent
// last; once they run out the server answers with an error, which ends the transfer.
#include "fuzz/fuzzsupport.h"

#include "model/sysutils.h"
#include "net/netsettings.h"
#include "net/tftpclient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QUdpSocket server;
    if (server.state() != QAbstractSocket::BoundState && !server.bind(QHostAddress::LocalHost, 0))
        Finding("no loopback socket");
    while (server.hasPendingDatagrams())
        server.receiveDatagram();

    size_t at = 0;
    const QMetaObject::Connection answering = QObject::connect(&server, &QUdpSocket::readyRead, [&] {
        while (server.hasPendingDatagrams()) {
            const QNetworkDatagram request = server.receiveDatagram();
            QByteArray answer = QByteArray::fromHex("0005000000");
            if (at + 2 <= size) {
                const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
                answer = QByteArray(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
                at += 2 + length;
            }
            server.writeDatagram(answer, request.senderAddress(), quint16(request.senderPort()));
        }
    });
    TNetSettings settings;
    settings.TftpPort = server.localPort();
    settings.TftpTimeoutMs = 20;
    settings.SendGuard = [](const QHostAddress& address) {
        if (!address.isLoopback())
            Finding("a packet beyond loopback");
        return true;
    };
    try {
        TftpPut(settings, QStringLiteral("127.0.0.1"), QByteArray(1200, 'x'), QStringLiteral("tervix.cob"));
    } catch (const Exception&) {
    }
    QObject::disconnect(answering);
    return 0;
}

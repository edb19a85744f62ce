#include "app/ipchange.h"

#include "app/trxframe.h"
#include "editor/filedialog.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "pages/controllerpage.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

const QString kNoAnswer = QStringLiteral("Нет отклика от контроллера.");
const QString kWrongAnswer = QStringLiteral("Получен неверный отклик.");
const QString kCaption = QStringLiteral("Смена адреса");
const QString kPrompt = QStringLiteral("Введите новый адрес IP:");

constexpr qint64 kReplyMaxSize = 256;

// The first datagram within the wait, or raises "Нет отклика от контроллера.".
QNetworkDatagram receiveOne(QUdpSocket& socket, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.hasPendingDatagrams()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            throw Exception(kNoAnswer);
        socket.waitForReadyRead(int(left));
    }
    return socket.receiveDatagram(kReplyMaxSize);
}

} // namespace

void RunIPChange(TTrxFrame& frame)
{
    TTervix* controller = frame.GetSelectedController();
    if (!controller)
        return;
    const TNetSettings& settings = frame.NetSettings();
    QUdpSocket& client = frame.ActiveUdpClient();
    const QString oldAddress = controller->SourceIP();
    const QHostAddress address = ResolveHost(oldAddress);

    // An answer left over from an earlier exchange must not pass for this controller's.
    while (client.hasPendingDatagrams())
        client.receiveDatagram(kReplyMaxSize);
    SendDatagramOrRaise(client, QueryRequest(), address, settings.DeviceServerPort, settings);
    const QNetworkDatagram reply = receiveOne(client, settings.DeviceReplyTimeoutMs);
    // The IP set goes to whoever has the MAC it names: it must come from this controller and carry one.
    if (reply.senderAddress().toIPv4Address() != address.toIPv4Address() || !IsMacReply(reply.data()))
        throw Exception(kWrongAnswer);
    const TMacBytes mac = ReplyMac(reply.data());

    const std::optional<QString> text = DialogService().InputQuery(kCaption, kPrompt, oldAddress, &frame);
    if (!text)
        return;
    std::array<quint8, 4> newAddress{};
    StrToIPBytes(*text, newAddress);
    SendDatagramOrRaise(client, IPSetRequest(mac, newAddress), address, settings.DeviceServerPort, settings);

    if (IControllerPage* page = frame.ShownControllerPage()) {
        controller->SetSourceIP(*text);
        page->TakeNewAddress(*text);
    }
}

#include "app/ipchange.h"

#include "app/trxframe.h"
#include "editor/filedialog.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "net/messages.h"
#include "pages/controllerpage.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

const QString kCaption = QStringLiteral("Смена адреса");
const QString kPrompt = QStringLiteral("Введите новый адрес IP:");

constexpr qint64 kReplyMaxSize = 256;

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
    DiscardPendingDatagrams(client);
    SendDatagramOrRaise(client, QueryRequest(), address, settings.DeviceServerPort, settings);
    {
        // The window stays live while the controller is awaited, and "Отмена" ends the wait.
        TBusyOperation busy(frame);
        try {
            if (!WaitForDatagram(client, settings.DeviceReplyTimeoutMs, frame.CancelCheck()))
                throw Exception(kNoControllerAnswer);
        } catch (const EOperationCancelled&) {
            return;
        }
    }
    const QNetworkDatagram reply = client.receiveDatagram(kReplyMaxSize);
    // The IP set goes to whoever has the MAC it names: it must come from this controller and carry one.
    if (reply.senderAddress().toIPv4Address() != address.toIPv4Address() || !IsMacReply(reply.data()))
        throw Exception(kWrongControllerAnswer);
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

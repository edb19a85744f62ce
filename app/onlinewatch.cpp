#include "app/onlinewatch.h"

#include "app/trxframe.h"
#include "model/document.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "pages/controllerpage.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Longer datagrams are cut here; nothing the watch reads lies beyond.
constexpr qint64 kAnswerMaxSize = 256;
// While the polls go out, the answers already back are taken in after every so many polls: with hundreds
// of controllers they would otherwise overflow the socket's buffer and be lost.
constexpr int kPollsBetweenReads = 32;

} // namespace

void TOnlineWatch::Tick()
{
    QTimer* timer = m_frame.OnlineTimer();
    timer->stop();
    // Whatever happens below, the watch goes on ticking while it is on.
    struct Restart
    {
        TTrxFrame& frame;
        ~Restart()
        {
            if (frame.OnlineView())
                frame.OnlineTimer()->start();
        }
    } restart{m_frame};

    TTervixDoc* document = m_frame.Document();
    if (!document)
        return;
    TTervixCollection& controllers = document->Tervixs();
    if (m_state.Evaluate(controllers))
        m_frame.RepaintOnlineState();

    int polls = 0;
    for (TTervix* controller : TOnlineState::PollTargets(controllers)) {
        if (++polls % kPollsBetweenReads == 0)
            Read();
        if (poll(controller) || controller->Model() == TervixModelUnknown)
            continue;
        // Nobody could be asked which model it is.
        controller->SetModel(TervixModelUnknown);
        modelChanged();
    }
    m_state.PollsSent(controllers);
}

bool TOnlineWatch::poll(TTervix* controller)
{
    QUdpSocket& socket = *m_frame.UdpServer();
    const TNetSettings& settings = m_frame.NetSettings();
    const QByteArray query = QueryRequest();
    // Only a dotted address is sent to: looking up a host name here would hold up every tick, and its
    // answers would never match the name anyway.
    if (SendDatagram(socket, query, IPv4Literal(controller->SourceIP()), settings.DeviceServerPort, settings))
        return true;
    return SendDatagram(socket, query, IPv4Literal(settings.BroadcastAddress), settings.DeviceServerPort,
                        settings);
}

void TOnlineWatch::Read()
{
    QUdpSocket& socket = *m_frame.UdpServer();
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram(kAnswerMaxSize);
        TTervixDoc* document = m_frame.Document();
        if (!document || datagram.data().isEmpty())
            continue;
        // The socket listens on IPv4 only, so the sender is a plain dotted address.
        const QString sender = datagram.senderAddress().toString();
        const TOnlineState::Answer answer = m_state.Take(document->Tervixs(), sender, datagram.data());
        for (TTervix* controller : answer.Answered) {
            if (controller == m_frame.WaitController())
                m_frame.CloseRestartWait();
        }
        if (!answer.ModelChanged.empty()) {
            try {
                modelChanged();
            } catch (...) {
                // The model is stored; the page shows it the next time it loads.
            }
        }
    }
}

void TOnlineWatch::modelChanged()
{
    if (IControllerPage* page = m_frame.ShownControllerPage()) {
        page->ShowModel();
        m_frame.SetModified(true);
    }
}

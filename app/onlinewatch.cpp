#include "app/onlinewatch.h"

#include "app/trxframe.h"
#include "model/document.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "pages/controllerpage.h"

#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

// Longer datagrams are cut here; nothing the watch reads lies beyond.
constexpr qint64 kAnswerMaxSize = 256;
// Polls sent, and answers taken in, in one turn of the event loop: a fraction of a millisecond each. The
// answers are read faster than the polls go out, so they never pile up in the socket's buffer.
constexpr size_t kPollsPerSlice = 8;
constexpr size_t kAnswersPerSlice = 32;

} // namespace

TOnlineWatch::TOnlineWatch(TTrxFrame& frame) : m_frame(frame)
{
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(0);
    QObject::connect(&m_readTimer, &QTimer::timeout, &m_frame, [this] { runGuarded([this] { Read(); }); });
    // The answers already back are taken in between two slices, when the event loop reads the socket.
    QObject::connect(&m_sliceTimer, &QTimer::timeout, &m_frame, [this] {
        runGuarded([this] {
            // Switched off meanwhile: the socket is closed, and the rest of the tick goes with it.
            if (!m_frame.OnlineView()) {
                m_targets.clear();
                m_next = 0;
                return;
            }
            sendSlice(kPollsPerSlice);
        });
    });
}

void TOnlineWatch::Tick()
{
    m_frame.OnlineTimer()->stop();
    // A tick that comes while the last one still polls finishes that one first.
    if (Polling())
        sendSlice(m_targets.size());
    m_targets.clear();
    m_next = 0;

    TTervixDoc* document = m_frame.Document();
    if (!document) {
        roundDone();
        return;
    }
    TTervixCollection& controllers = document->Tervixs();
    if (m_state.Evaluate(controllers))
        m_frame.RepaintOnlineState();
    m_targets = TOnlineState::PollTargets(controllers);
    sendSlice(kPollsPerSlice);
}

void TOnlineWatch::sendSlice(size_t count)
{
    const size_t begin = m_next;
    const size_t end = std::min(m_targets.size(), m_next + count);
    m_next = end;
    // Whatever happens below, the watch goes on: with the next slice, or ticking again in its interval.
    const auto next = qScopeGuard([this] {
        if (Polling())
            m_sliceTimer.start();
        else
            roundDone();
    });
    for (size_t i = begin; i < end; ++i) {
        TTervix* controller = m_targets[i];
        if (!controller || poll(controller) || controller->Model() == TervixModelUnknown)
            continue;
        // Nobody could be asked which model it is.
        controller->SetModel(TervixModelUnknown);
        modelChanged();
    }
}

void TOnlineWatch::roundDone()
{
    m_sliceTimer.stop();
    if (TTervixDoc* document = m_frame.Document())
        m_state.PollsSent(document->Tervixs());
    m_targets.clear();
    m_next = 0;
    if (m_frame.OnlineView())
        m_frame.OnlineTimer()->start();
}

void TOnlineWatch::Forget(TTervix* controller)
{
    std::replace(m_targets.begin() + qsizetype(m_next), m_targets.end(), controller,
                 static_cast<TTervix*>(nullptr));
    m_state.Forget(controller);
}

void TOnlineWatch::Clear()
{
    m_sliceTimer.stop();
    m_targets.clear();
    m_next = 0;
    m_state.Clear();
    // The polls that went out belong to the document that is gone.
    if (m_frame.OnlineView() && !m_frame.OnlineTimer()->isActive())
        m_frame.OnlineTimer()->start();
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
    // A slice of the answers per turn of the event loop, as with the polls; the rest come next turn.
    for (size_t taken = 0; socket.hasPendingDatagrams(); ++taken) {
        if (taken == kAnswersPerSlice) {
            m_readTimer.start();
            return;
        }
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

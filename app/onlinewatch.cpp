#include "app/onlinewatch.h"

#include "app/trxframe.h"
#include "model/document.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "pages/controllerpage.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>

namespace {

// Longer datagrams are cut here; nothing the watch reads lies beyond.
constexpr qint64 kAnswerMaxSize = 256;
// How long one turn of the event loop works for the watch before the window has its events again. A poll
// or an answer takes a few microseconds, so a turn sends a poll or two, or takes in the answers that came,
// or evaluates some dozens of controllers: the window waits no longer than for any other small event.
constexpr std::chrono::nanoseconds kTurn(3000);
// Controllers evaluated between two looks at the clock.
constexpr size_t kEvaluationsPerLook = 8;

} // namespace

TOnlineWatch::TOnlineWatch(TTrxFrame& frame) : m_frame(frame), m_query(QueryRequest())
{
    // Started again at the end of each turn that leaves work: a timer of the window that fell due meanwhile
    // then comes first.
    m_turnTimer.setSingleShot(true);
    m_turnTimer.setInterval(0);
    m_frame.AddQuietObject(&m_turnTimer);
    QObject::connect(&m_turnTimer, &QTimer::timeout, &m_frame, [this] {
        runGuarded([this] {
            // Switched off meanwhile: the socket is closed, and the rest of the tick goes with it.
            if (!m_frame.OnlineView()) {
                m_turnTimer.stop();
                dropTick();
                m_answersWaiting = false;
                return;
            }
            turn();
        });
    });
}

void TOnlineWatch::Tick()
{
    // A tick that comes while the last one is still at work finishes that one first.
    while (Polling()) {
        if (m_step == Step::Evaluating)
            evaluateSome(QDeadlineTimer(QDeadlineTimer::Forever));
        else
            pollNext();
    }
    m_frame.OnlineTimer()->stop();

    TTervixDoc* document = m_frame.Document();
    if (!document) {
        tickDone();
        return;
    }
    const TTervixCollection& controllers = document->Tervixs();
    m_controllers.resize(size_t(controllers.Count()));
    for (int i = 0; i < controllers.Count(); ++i)
        m_controllers[size_t(i)] = controllers.Items(i);
    m_state.BeginTick();
    m_onlineChanged = false;
    m_step = Step::Evaluating;
    m_next = 0;
    // The answers waiting count for the next tick all the same; this turn goes to the tick itself.
    const QDeadlineTimer turnEnd(kTurn, Qt::PreciseTimer);
    const auto next = qScopeGuard([this] { scheduleTurn(); });
    workOnTick(turnEnd);
    // A small document is polled in the tick's own turn, however slow the machine.
    if (m_step == Step::Polling && m_next == 0)
        pollNext();
}

void TOnlineWatch::Read()
{
    m_answersWaiting = true;
    // A turn is to come anyway, and takes them in first.
    if (m_turnTimer.isActive())
        return;
    turn();
}

void TOnlineWatch::turn()
{
    const QDeadlineTimer turnEnd(kTurn, Qt::PreciseTimer);
    // Whatever happens below, what is left goes on with the next turn.
    const auto next = qScopeGuard([this] { scheduleTurn(); });
    // The answers first, so that they never pile up in the socket's buffer while the polls go out.
    if (m_answersWaiting) {
        QUdpSocket& socket = *m_frame.UdpServer();
        while (socket.hasPendingDatagrams()) {
            takeAnswer(socket);
            if (turnEnd.hasExpired())
                return;
        }
        m_answersWaiting = false;
    }
    if (Polling())
        workOnTick(turnEnd);
}

void TOnlineWatch::workOnTick(const QDeadlineTimer& turnEnd)
{
    if (m_step == Step::Evaluating)
        evaluateSome(turnEnd);
    while (m_step == Step::Polling && !turnEnd.hasExpired())
        pollNext();
}

void TOnlineWatch::scheduleTurn()
{
    if (m_answersWaiting || Polling())
        m_turnTimer.start();
    else
        m_turnTimer.stop();
}

void TOnlineWatch::takeAnswer(QUdpSocket& socket)
{
    char data[kAnswerMaxSize];
    QHostAddress senderAddress;
    const qint64 size = socket.readDatagram(data, kAnswerMaxSize, &senderAddress);
    TTervixDoc* document = m_frame.Document();
    if (!document || size <= 0)
        return;
    // The socket listens on IPv4 only, so the sender is a plain dotted address.
    const QString sender = senderAddress.toString();
    const TOnlineState::Answer answer =
        m_state.Take(document->Tervixs(), sender, QByteArray::fromRawData(data, qsizetype(size)));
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

void TOnlineWatch::evaluateSome(const QDeadlineTimer& until)
{
    // A few controllers between two looks at the clock, so that a small document is evaluated at once.
    do {
        const size_t end = std::min(m_controllers.size(), m_next + kEvaluationsPerLook);
        for (; m_next < end; ++m_next) {
            if (TTervix* controller = m_controllers[m_next])
                m_onlineChanged = m_state.Evaluate(*controller) || m_onlineChanged;
        }
    } while (m_next < m_controllers.size() && !until.hasExpired());
    if (m_next < m_controllers.size())
        return;
    m_step = Step::Polling;
    m_next = 0;
    if (m_onlineChanged)
        m_frame.RepaintOnlineState();
}

void TOnlineWatch::pollNext()
{
    // Whatever happens below, the tick ends with its last poll.
    const auto last = qScopeGuard([this] {
        if (m_next >= m_controllers.size())
            tickDone();
    });
    if (m_next >= m_controllers.size())
        return;
    TTervix* controller = m_controllers[m_next++];
    if (!controller || !TOnlineState::Polled(*controller) || poll(controller) ||
        controller->Model() == TervixModelUnknown)
        return;
    // Nobody could be asked which model it is.
    controller->SetModel(TervixModelUnknown);
    modelChanged();
}

void TOnlineWatch::tickDone()
{
    dropTick();
    if (TTervixDoc* document = m_frame.Document())
        m_state.PollsSent(document->Tervixs());
    if (m_frame.OnlineView())
        m_frame.OnlineTimer()->start();
}

void TOnlineWatch::dropTick()
{
    m_step = Step::Idle;
    m_controllers.clear();
    m_next = 0;
}

void TOnlineWatch::Forget(TTervix* controller)
{
    std::replace(m_controllers.begin(), m_controllers.end(), controller, static_cast<TTervix*>(nullptr));
    m_state.Forget(controller);
}

void TOnlineWatch::Clear()
{
    // A turn still to come takes in the answers waiting, which no longer match anything.
    dropTick();
    m_state.Clear();
    // The polls that went out belong to the document that is gone.
    if (m_frame.OnlineView() && !m_frame.OnlineTimer()->isActive())
        m_frame.OnlineTimer()->start();
}

bool TOnlineWatch::poll(TTervix* controller)
{
    QUdpSocket& socket = *m_frame.UdpServer();
    const TNetSettings& settings = m_frame.NetSettings();
    // Only a dotted address is sent to: looking up a host name here would hold up every tick, and its
    // answers would never match the name anyway.
    if (SendDatagram(socket, m_query, IPv4Literal(controller->SourceIP()), settings.DeviceServerPort,
                     settings))
        return true;
    return SendDatagram(socket, m_query, IPv4Literal(settings.BroadcastAddress), settings.DeviceServerPort,
                        settings);
}

void TOnlineWatch::modelChanged()
{
    if (IControllerPage* page = m_frame.ShownControllerPage()) {
        page->ShowModel();
        m_frame.SetModified(true);
    }
}

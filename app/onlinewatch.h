#pragma once

#include "app/onlinestate.h"

#include <QTimer>

#include <vector>

class QDeadlineTimer;
class QUdpSocket;
class TTrxFrame;

// The main window's online watch: every tick of OnlineTimer evaluates who answered the last poll and
// polls every controller again from the watch's socket (UdpServer), whose answers arrive in Read().
// A tick's work goes on a turn of the event loop at a time, each turn a small slice of time long, so
// that a large installation never holds the window: first the answers waiting on the socket, then the
// evaluation of the next controllers or the next polls. The next tick's interval counts from the last poll.
class TOnlineWatch
{
public:
    explicit TOnlineWatch(TTrxFrame& frame);

    // The tick of OnlineTimer.
    void Tick();
    // The socket has datagrams waiting: they are taken in on this turn, or on the turns to come.
    void Read();

    // A controller that is being deleted: the tick does not evaluate it nor poll it any more.
    void Forget(TTervix* controller);
    // A new or opened document: the tick's work still to do is dropped, nothing answered, nothing polled.
    void Clear();
    // Whether the last tick's evaluation or polls are still to go.
    bool Polling() const { return m_step != Step::Idle; }

    TOnlineState& State() { return m_state; }
    const TOnlineState& State() const { return m_state; }

private:
    enum class Step { Idle, Evaluating, Polling };

    // One turn's work: the answers waiting, then the tick's. What is left goes on with the next turns.
    void turn();
    void workOnTick(const QDeadlineTimer& turnEnd);
    void scheduleTurn();
    // Takes in one datagram waiting on the socket.
    void takeAnswer(QUdpSocket& socket);
    // The tick's next controllers evaluated; after the last one the polls begin.
    void evaluateSome(const QDeadlineTimer& until);
    void pollNext();
    void tickDone();
    void dropTick();
    // The query to one controller; when its address cannot be sent to, to the broadcast address instead.
    bool poll(TTervix* controller);
    void modelChanged();

    TTrxFrame& m_frame;
    TOnlineState m_state;
    const QByteArray m_query;
    // The tick's controllers in document order (not owned; a deleted one becomes null), the step it is
    // at, and the next controller of that step.
    std::vector<TTervix*> m_controllers;
    Step m_step = Step::Idle;
    size_t m_next = 0;
    bool m_onlineChanged = false;
    // The socket told of datagrams, and not all of them have been taken in yet.
    bool m_answersWaiting = false;
    QTimer m_turnTimer;
};

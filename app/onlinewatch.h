#pragma once

#include "app/onlinestate.h"

#include <QTimer>

#include <vector>

class TTrxFrame;

// The main window's online watch: every tick of OnlineTimer evaluates who answered the last poll and
// polls every controller again from the watch's socket (UdpServer), whose answers arrive in Read().
// The polls of a tick go out a slice at a time, one slice per turn of the event loop, so that a large
// installation never holds the window; the next tick's interval counts from the last slice.
class TOnlineWatch
{
public:
    explicit TOnlineWatch(TTrxFrame& frame);

    // The tick of OnlineTimer.
    void Tick();
    // Takes in the datagrams waiting on the watch's socket, a slice of them per turn of the event loop.
    void Read();

    // A controller that is being deleted: no poll of this tick goes to it any more.
    void Forget(TTervix* controller);
    // A new or opened document: the polls still to go are dropped, nothing answered, nothing polled.
    void Clear();
    // Whether polls of the last tick are still to go out.
    bool Polling() const { return m_next < m_targets.size(); }

    TOnlineState& State() { return m_state; }
    const TOnlineState& State() const { return m_state; }

private:
    // Sends the next slice of the tick's polls; after the last one the watch ticks again in its interval.
    void sendSlice(size_t count);
    void roundDone();
    // The query to one controller; when its address cannot be sent to, to the broadcast address instead.
    bool poll(TTervix* controller);
    void modelChanged();

    TTrxFrame& m_frame;
    TOnlineState m_state;
    // The controllers this tick polls (not owned; a deleted one becomes null) and the next to poll.
    std::vector<TTervix*> m_targets;
    size_t m_next = 0;
    QTimer m_sliceTimer;
    QTimer m_readTimer;
};

#pragma once

#include "app/onlinestate.h"

class TTrxFrame;

// The main window's online watch: every tick of OnlineTimer evaluates who answered the last poll and
// polls every controller again from the watch's socket (UdpServer), whose answers arrive in Read().
class TOnlineWatch
{
public:
    explicit TOnlineWatch(TTrxFrame& frame) : m_frame(frame) {}

    // The tick of OnlineTimer.
    void Tick();
    // Takes in every datagram waiting on the watch's socket.
    void Read();

    TOnlineState& State() { return m_state; }
    const TOnlineState& State() const { return m_state; }

private:
    // The query to one controller; when its address cannot be sent to, to the broadcast address instead.
    bool poll(TTervix* controller);
    void modelChanged();

    TTrxFrame& m_frame;
    TOnlineState m_state;
};

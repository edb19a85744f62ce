#pragma once

#include <QtGlobal>

// Where the main window's sockets listen and how long a receive waits. The defaults are what the program
// uses; tests point the sockets at ports of their own and shorten the waits.
struct TNetSettings
{
    // Local port of the online watch's socket; 0 lets the system choose a free one.
    quint16 OnlineWatchPort = 0;
    int ReceiveTimeoutMs = 15000;
};

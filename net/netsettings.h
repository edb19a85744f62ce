#pragma once

#include <QtGlobal>

// Where the main window's sockets listen and how long a receive waits. The defaults are what the program
// uses; tests point the sockets at ports of their own and shorten the waits.
struct TNetSettings
{
    // Local port of the online watch's socket; 0 lets the system choose a free one.
    quint16 OnlineWatchPort = 0;
    int ReceiveTimeoutMs = 15000;

    // Name queries to data suppliers: the port they answer on, how long one name waits for its answer and
    // the slice after which the window handles its events again.
    quint16 ResolvePort = 10000;
    int ResolveReplyTimeoutMs = 5000;
    int ResolveReceiveSliceMs = 500;

    // TFTP transfers to a controller: the server port and the wait for each answer.
    quint16 TftpPort = 69;
    int TftpTimeoutMs = 15000;
};

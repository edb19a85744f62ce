#pragma once

#include "net/ipaddress.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>

// Every address, port and wait the controller operations use, in one place. The main window owns one and
// hands it to every protocol; the defaults are what the program uses on a real network. Tests point the
// ports at free ones on loopback, shorten the waits, give their own local addresses and install a guard
// that refuses any destination but loopback.
struct TNetSettings
{
    // --- Ports and addresses
    // The controllers' device server (configuration datagrams, online poll, search).
    quint16 DeviceServerPort = 30718;
    // The controllers' service port (restart, modem and AIST commands, parameter read-back).
    quint16 ServicePort = 513;
    // The data suppliers' name service.
    quint16 NameServicePort = 10000;
    // The controllers' TFTP server (parameter archive and firmware).
    quint16 TftpPort = 69;
    // Where a poll goes that cannot go to the controller's own address, and the search's last query.
    QString BroadcastAddress = QStringLiteral("255.255.255.255");
    // Local port of the online watch's socket; 0 lets the system choose a free one.
    quint16 OnlineWatchPort = 0;

    // --- Device server (connection test, IP change, online watch)
    // Wait for the reply to the connection test and for the MAC reply of the IP change.
    int DeviceReplyTimeoutMs = 15000;
    // Interval of the online watch's poll.
    int OnlineIntervalMs = 5000;

    // --- Search
    // Pause after the query to each broadcast address.
    int SearchSendPauseMs = 10;
    // Time given to the answers, per broadcast address.
    int SearchWaitPerAddressMs = 100;
    // Receive time-out of the search's socket.
    int SearchReceiveTimeoutMs = 50;
    // Pause between two looks at the answers while the search waits.
    int SearchPollPauseMs = 50;

    // --- Network settings dialog
    // Length of one exchange with the controller.
    int ExchangeWindowMs = 1500;
    // Tick of the exchange's progress timer.
    int ExchangeStepMs = 100;
    // One receive of an exchange, and the pause after it.
    int ExchangeSliceMs = 150;
    // Receives in one exchange at most.
    int ExchangeReceiveCount = 5;
    // The automatic read after the dialog opens, and after a write.
    int AutoReadAfterOpenMs = 1000;
    int AutoReadAfterWriteMs = 5000;
    // Ping: echoes sent, wait for each reply, pause after each.
    int PingCount = 3;
    int PingTimeoutMs = 5000;
    int PingPauseMs = 1000;

    // --- Service port
    // Wait for each reply while the parameter files are read back.
    int ServiceReplyTimeoutMs = 15000;

    // --- Name resolution
    // Wait for an accepted reply after each name query, and one receive within that wait.
    int NameReplyTimeoutMs = 5000;
    int NameReceiveSliceMs = 500;

    // --- TFTP
    // The longest wait for the server's answer to one packet; the transfer fails after it.
    int TftpTimeoutMs = 15000;
    // Within that wait, the last packet goes out again whenever this long passed without an answer: one
    // lost datagram costs a resend, not the transfer.
    int TftpResendMs = 2000;
    // Block size the put asks the server for.
    int TftpBlockSize = 1500;

    // --- Machine
    // The computer's IPv4 addresses as dotted text.
    std::function<QStringList()> LocalAddresses = [] {
        QStringList list;
        GetLocalIPs(list);
        return list;
    };
    // Asked before every datagram the program sends; a destination it refuses counts as a failed send.
    // Empty: every destination is allowed.
    std::function<bool(const QHostAddress&)> SendGuard;
    // Where raw copies of the files read back from a controller are written; empty: the program's folder.
    QString ProgramDirectory;
};

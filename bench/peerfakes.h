#pragma once

#include "support/peers/devicequeryhandler.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/peerthread.h"

#include <QHostAddress>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// count fake controllers at address(0) .. address(count - 1), spread over threads peer threads, each
// answering the device query on port and, with hearBroadcasts, hearing the broadcasts on it too. Empty
// (and the address printed) when one of them cannot listen.
inline std::vector<std::unique_ptr<TPeerThread>> startPeerFakes(int count, int threads, quint16 port,
                                                                const std::function<QString(int)>& address,
                                                                bool hearBroadcasts)
{
    std::vector<std::unique_ptr<TPeerThread>> peers;
    for (int t = 0; t < threads; ++t)
        peers.push_back(std::make_unique<TPeerThread>());
    for (int i = 0; i < count; ++i) {
        TFakeController* fake = peers[size_t(i % threads)]->AddFake(QHostAddress(address(i)));
        if (!fake->AddHandler(std::make_unique<TDeviceQueryHandler>(port)) ||
            (hearBroadcasts && !fake->HearBroadcasts(port))) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(address(i)));
            return {};
        }
    }
    return peers;
}

#pragma once

#include "support/peers/fakehandler.h"

#include <QMutex>

// The service port's text commands: "REST", "REST_MODEM", "aist.suspend", "aist.resume" and
// "aist.refresh" are taken without an answer (the fake records them like every datagram). After "REST"
// the whole fake can stay silent for a while, as a controller does while it starts again.
class TServiceCommandHandler : public TFakeHandler
{
public:
    using TFakeHandler::TFakeHandler;

    // How long the fake answers nothing after "REST"; 0 (the default) restarts at once.
    void SetRestartSilenceMs(int ms);

    bool Handle(TFakeController& fake, const TFakeDatagram& request) override;

private:
    mutable QMutex m_mutex;
    int m_restartSilenceMs = 0;
};

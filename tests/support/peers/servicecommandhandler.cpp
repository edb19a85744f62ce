/*
 * Takes five service commands without replying; "REST" with a silence time set switches the fake's
 * Silent fault on and a timer restores its earlier faults.
 */
#include "support/peers/servicecommandhandler.h"

#include "support/peers/fakecontroller.h"

#include <QMutexLocker>
#include <QTimer>

void TServiceCommandHandler::SetRestartSilenceMs(int ms)
{
    const QMutexLocker lock(&m_mutex);
    m_restartSilenceMs = ms;
}

bool TServiceCommandHandler::Handle(TFakeController& fake, const TFakeDatagram& request)
{
    const QByteArray& data = request.Data;
    const bool known = data == "REST" || data == "REST_MODEM" || data == "aist.suspend" ||
                       data == "aist.resume" || data == "aist.refresh";
    if (!known)
        return false;
    int silenceMs = 0;
    {
        const QMutexLocker lock(&m_mutex);
        // The value is read under the lock because tests set it from their own thread.
        silenceMs = m_restartSilenceMs;
    }
    if (data == "REST" && silenceMs > 0) {
        const TFakeFaults before = fake.Faults();
        TFakeFaults silent = before;
        silent.Silent = true;
        fake.SetFaults(silent);
        // The timer restores the faults as they were at "REST", undoing any change a test made
        // meanwhile; the fake is the timer's context, so the restore is dropped if it goes away.
        QTimer::singleShot(silenceMs, &fake, [&fake, before] { fake.SetFaults(before); });
    }
    return true;
}

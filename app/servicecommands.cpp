/*
 * Sends the main window's UDP service commands (restart, modem restart, and AIST suspend, resume
 * and refresh) to controllers. DeviceUDPCommand finds the triggering action in a table built from
 * the frame's actions and turns the row's command into bytes once. It then hands those bytes to
 * SendServiceCommand, either for one controller or for every controller of the document.
 * SendServiceCommand opens a log line, sends through the frame's active UDP client with the
 * frame's network settings, and then completes that same line.
 */
#include "app/servicecommands.h"

#include "app/trxframe.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "net/serviceport.h"

#include <QAction>

namespace {

const QString kOK = QStringLiteral("OK");

// One row of the action table holds the action that selects it, the command sent, a log format
// whose %s takes the controller's address, and whether the command goes to every controller
// instead of one.
struct CommandDef
{
    QAction* action;
    TServiceCommand command;
    const char* logFormat;
    bool everyController;
};

} // namespace

void SendServiceCommand(TTrxFrame& frame, TTervix& controller, const QByteArray& command,
                        const QString& logFormat)
{
    const int line = frame.AddLogLine(Format(logFormat, controller.SourceIP()));
    SendServiceDatagram(frame.ActiveUdpClient(), controller.SourceIP(), command, frame.NetSettings());
    frame.AppendLogLine(line, kOK);
}

void DeviceUDPCommand(TTrxFrame& frame, QAction* action, TTervix* target)
{
    // The table is built on each call because the actions belong to the frame. The restart and
    // restart-all rows share one command and differ only in everyController.
    const CommandDef defs[] = {
        {frame.acDeviceRestart(), TServiceCommand::Restart, "Рестарт %s...", false},
        {frame.acDeviceRestartAll(), TServiceCommand::Restart, "Рестарт %s...", true},
        {frame.acDeviceModemRestart(), TServiceCommand::ModemRestart, "Рестарт модема на %s...", false},
        {frame.acDeviceAistSuspend(), TServiceCommand::AistSuspend, "Остановка АИСТ на %s...", false},
        {frame.acDeviceAistResume(), TServiceCommand::AistResume, "Запуск АИСТ на %s...", false},
        {frame.acDeviceAistRefresh(), TServiceCommand::AistRefresh, "Обновление АИСТ на %s...", false},
    };
    const CommandDef* def = nullptr;
    for (const CommandDef& d : defs) {
        // A null action matches no row. If two rows held the same action, the later one would win.
        if (action && d.action == action)
            def = &d;
    }
    if (!def)
        return;
    const QByteArray bytes = ServiceCommandBytes(def->command);
    const QString logFormat = QString::fromUtf8(def->logFormat);

    if (def->everyController) {
        // In document order; a failed send ends the round.
        const TTervixCollection& controllers = frame.Document()->Tervixs();
        for (int i = 0; i < controllers.Count(); ++i)
            SendServiceCommand(frame, *controllers.Items(i), bytes, logFormat);
        return;
    }
    TTervix* controller = target ? target : frame.GetSelectedController();
    if (!controller)
        return;
    SendServiceCommand(frame, *controller, bytes, logFormat);
    // Only the single-controller restart waits, and only after the send returned without raising.
    if (action == frame.acDeviceRestart())
        frame.ShowRestartWait(*controller);
}

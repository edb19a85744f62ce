#pragma once

#include <QByteArray>
#include <QString>

class QAction;
class TTervix;
class TTrxFrame;

// The restart, modem restart and AIST commands of the main window. The sending action picks the command;
// the restart of one controller then waits for it to come back. Any other action does nothing. The commands
// for one controller go to target, or to the selected controller when it is null.
void DeviceUDPCommand(TTrxFrame& frame, QAction* action, TTervix* target = nullptr);

// Logs logFormat with the controller's address, sends the command to its service port from the window's
// UDP client and appends "OK" to the log line. A failed send raises and leaves the line without "OK".
void SendServiceCommand(TTrxFrame& frame, TTervix& controller, const QByteArray& command,
                        const QString& logFormat);

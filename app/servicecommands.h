#pragma once

#include <QByteArray>
#include <QString>

class QAction;
class TTervix;
class TTrxFrame;

// The restart, modem restart and AIST commands of the main window. The sending action picks the command;
// the restart of one controller then waits for it to come back. Any other action does nothing.
void DeviceUDPCommand(TTrxFrame& frame, QAction* action);

// Logs logFormat with the controller's address, sends the command to its service port from the window's
// UDP client and appends "OK" to the log line. A failed send raises and leaves the line without "OK".
void SendServiceCommand(TTrxFrame& frame, TTervix& controller, const QByteArray& command,
                        const QString& logFormat);

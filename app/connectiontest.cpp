/*
 * Sends the test request to the selected controller over UDP and reports the outcome in a message
 * box under one caption. A cancelled wait ends the command with no box. Any other exception,
 * including a reply that IsTestReply rejects, is shown as a critical message.
 */
#include "app/connectiontest.h"

#include "app/trxframe.h"
#include "editor/application.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/deviceserver.h"
#include "net/messages.h"
#include "net/udprequest.h"

namespace {

const QString kCaption = QStringLiteral("Проверка связи");
const QString kConnected = QStringLiteral("Связь с контроллером установлена.");

} // namespace

void RunConnectionTest(TTrxFrame& frame)
{
    const TTervix* controller = frame.GetSelectedController();
    if (!controller)
        return;
    try {
        QByteArray reply;
        {
            // The window stays live while the controller is awaited, and "Отмена" ends the wait.
            TBusyOperation busy(frame);
            reply = SendUdpRequest(frame.NetSettings(), controller->SourceIP(), TestRequest(),
                                   frame.CancelCheck());
        }
        if (!IsTestReply(reply))
            throw Exception(kWrongControllerAnswer);
    } catch (const EOperationCancelled&) {
        return;
    } catch (const std::exception& e) {
        Application().MessageBox(ExceptionMessage(e), kCaption, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    Application().MessageBox(kConnected, kCaption, QMessageBox::Ok, QMessageBox::Warning);
}

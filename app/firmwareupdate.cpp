#include "app/firmwareupdate.h"

#include "app/trxframe.h"
#include "editor/application.h"
#include "editor/filedialog.h"
#include "model/document.h"
#include "model/firmwarecheck.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <QBuffer>
#include <QFile>

namespace {

const QString kCannotOpen = QStringLiteral("Cannot open file \"%s\". %s");
const QString kCheckFailed = QStringLiteral("При проверке файла возникли ошибки:\r\n%s");
const QString kSendAnyway = QStringLiteral(
    "\r\n\r\nВозможно этот файл не подходит для прошивки, продолжить обновление программы тервикса?");
const QString kSkipped = QStringLiteral("Программа на %s не загружается: %s");

// The check's message, or an empty text when the image fits the controller.
QString checkImage(const TTervix& controller, QFile& image)
{
    try {
        CheckRomFile(controller.Model(), image);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

void sendImage(TTrxFrame& frame, TTervix& controller, QFile& image)
{
    image.seek(0);
    QBuffer buffer;
    buffer.setData(image.readAll());
    buffer.open(QIODevice::ReadOnly);
    frame.UploadStream(controller, controller.GetModelCode(), buffer);
}

// One controller: false when the image is not to be sent. A controller of unknown model has no image
// name to send it under, so it never gets the choice.
bool confirmImage(TTervix& controller, QFile& image, bool shift)
{
    const QString error = checkImage(controller, image);
    if (error.isEmpty())
        return true;
    const QString text = Format(kCheckFailed, error);
    if (!shift || controller.Model() == TervixModelUnknown) {
        Application().MessageBox(text, Application().Title(), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    return Application().MessageBox(text + kSendAnyway, Application().Title(),
                                    QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Critical) == QMessageBox::Ok;
}

} // namespace

void FirmwareUpdate(TTrxFrame& frame, bool all)
{
    // Read before the dialog: what counts is the key held when the command was chosen.
    const bool shift = Application().ShiftHeld();
    TFileDialog& dialog = frame.OpenROMDialog();
    if (!dialog.Execute(&frame))
        return;
    QFile image(dialog.FileName());
    if (!image.open(QIODevice::ReadOnly))
        throw Exception(Format(kCannotOpen, dialog.FileName(), image.errorString()));

    if (!all) {
        TTervix* controller = frame.GetSelectedController();
        if (!controller || !confirmImage(*controller, image, shift))
            return;
        sendImage(frame, *controller, image);
        if (frame.OnlineView())
            frame.ShowRestartWait(*controller);
        return;
    }
    const TTervixCollection& controllers = frame.Document()->Tervixs();
    for (int i = 0; i < controllers.Count(); ++i) {
        TTervix& controller = *controllers.Items(i);
        const QString error = checkImage(controller, image);
        if (!error.isEmpty()) {
            frame.AddLogLine(Format(kSkipped, controller.SourceIP(), error));
            continue;
        }
        sendImage(frame, controller, image);
    }
}

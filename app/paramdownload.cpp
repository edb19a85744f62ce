#include "app/paramdownload.h"

#include "app/trxfolders.h"
#include "app/trxframe.h"
#include "editor/application.h"
#include "editor/propertyframe.h"
#include "model/files/downloadedparams.h"
#include "model/tervix.h"
#include "net/paramdownload.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kDownloadCancelled = QStringLiteral("Чтение параметров отменено пользователем");

class FrameLog : public TTransferLog
{
public:
    explicit FrameLog(TTrxFrame& frame) : m_frame(frame) {}

    int AddLogLine(const QString& text) override { return m_frame.AddLogLine(text); }
    void AppendLogLine(int index, const QString& text) override { m_frame.AppendLogLine(index, text); }

private:
    TTrxFrame& m_frame;
};

TCustomFolder* controllerFolderOf(TCustomFolder* folder)
{
    for (TCustomFolder* f = folder; f; f = f->Parent()) {
        if (dynamic_cast<TTervixFolder*>(f))
            return f;
    }
    return nullptr;
}

} // namespace

void SaveDownloadedFiles(const TDownloadedParams& files, const QString& directory)
{
    const QDir target(directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory);
    for (int i = 0; i < files.Count(); ++i)
        TTrxFrame::WriteFile(target.filePath(files.Names(i)), files.Files(i)->data());
}

void ParamDownload(TTrxFrame& frame)
{
    frame.ApplyChanges();
    TTervix* controller = frame.GetSelectedController();
    TCustomFolder* folder = controllerFolderOf(frame.Folder());
    if (!controller || !folder)
        return;

    TDownloadedParams files;
    QStringList importLines;
    const auto logImportLines = [&] {
        for (const QString& line : importLines)
            frame.AddLogLine(line);
    };
    try {
        FrameLog log(frame);
        try {
            // The window stays live while the controller is awaited, and "Отмена" ends the read-back. The
            // controller's pages take no input meanwhile: the import would replace whatever was typed there.
            TBusyOperation busy(frame, controller);
            DownloadParams(controller->SourceIP(), frame.NetSettings(), files, log, frame.CancelCheck());
        } catch (const EOperationCancelled&) {
            // What came so far is not taken: the controller is left as it was.
            frame.AddLogLine(kDownloadCancelled);
            return;
        }
        if (Application().ShiftHeld())
            SaveDownloadedFiles(files, frame.NetSettings().ProgramDirectory);
        // The user may have gone elsewhere meanwhile; what is typed there stays as it is.
        const bool controllerShown = frame.GetSelectedController() == controller;
        // The import frees the objects below the controller, and with them whatever a page below it shows.
        // Nothing was typed on those pages while they were locked.
        if (controllerShown)
            frame.ShowFolder(folder);
        controller->LoadDownloadedParams(files, &importLines);
        folder->Reload();
        if (controllerShown) {
            if (TPropertyFrame* page = frame.Page())
                page->Reload();
            frame.ApplyChanges();
        } else if (TCustomFolder* current = frame.Folder()) {
            // The controller's row in a list may show its new name.
            current->RefreshItems();
        }
        // Also when no page is shown, where applying marks nothing.
        frame.SetModified(true);
    } catch (...) {
        logImportLines();
        throw;
    }
    logImportLines();
}

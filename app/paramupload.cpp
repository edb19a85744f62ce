#include "app/paramupload.h"

#include "app/trxfolders.h"
#include "app/trxframe.h"
#include "app/trxkinds.h"
#include "editor/application.h"
#include "model/binarystream.h"
#include "model/document.h"
#include "model/helpers.h"
#include "model/objectstate.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/mappingline.h"
#include "net/tftpclient.h"

#include <QAction>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStyleHints>
#include <QUdpSocket>

namespace {

const QString kCancelledByUser = QStringLiteral("Обновление параметров отменено пользователем");
// A line feed, then a carriage return.
const QString kRestartQuestion =
    QStringLiteral("Обновление конфигурации выполнено. Изменения вступят в силу после рестарта устройств.\n\r"
                   "Выполнить рестарт немедленно?");

const QString kAistUnresolved = QStringLiteral("Разрешение имён Аист: %d %s");
const QString kSignalsUnresolved = QStringLiteral("Разрешение имён Борейка-Компас: %d %s");
const QString kUnresolvedOne = QStringLiteral("неразрешенный элемент");
const QString kUnresolvedFew = QStringLiteral("неразрешенных элемента");
const QString kUnresolvedMany = QStringLiteral("неразрешенных элементов");
// "Cмотрите" starts with a Latin C.
const QString kAistStopped = QStringLiteral(
    "Обновление параметров остановлено: ошибка разрешения имён Аист (неразрешено %u шт.). Cмотрите лог");
const QString kSignalsStopped = QStringLiteral(
    "Обновление параметров остановлено: ошибка разрешения имён Boreika (неразрешено %u шт.). Cмотрите лог");

const QString kOldFormatQuestion =
    QStringLiteral("В параметрах обнаружены опции, предназначенные для старых версий пошивок.\r\n"
                   "Обновить параметры:\r\n"
                   "    в формате для старых прошивок (Да)\r\n"
                   "    в текущем формате (Нет)?");
const QString kOldFormatCaption = QStringLiteral("Параметры старой версии");
const QString kConfigErrors = QStringLiteral("Ошибки в конфигурации");
const QString kUploadFailed = QStringLiteral("Ошибка загруки параметров в контроллер");
const QString kUnknownModel = QStringLiteral("Ошибка записи конфигурации: неверный вид тервикса (XPORT)");
const QString kSignalLineRefused = QStringLiteral("Контроллер \"%s\", список \"%s\", строка %d \"%s\": %s");
const QString kSignalsUnfilled = QStringLiteral("Параметры загружены, список сигналов: %d %s");

const QString kNoAddress = QStringLiteral("Укажите правильный адрес IP устройства для начала загрузки.");
const QString kTransferLine = QStringLiteral("Загрузка данных на %s:%s (%d байт)...");
// Latin letters, unlike the "ОК" of the name resolution.
const QString kTransferOk = QStringLiteral("OK");
const QString kTransferFailed =
    QStringLiteral("При загрузке произошла ошибка. Проверьте правильность подключения устройства, указаный "
                   "IP-адрес и повторите попытку.");

const QString kParamRemoteName = QStringLiteral("WEB1");
const QString kLastConfigFile = QStringLiteral("_lastcfg.dat");

QString unresolvedWord(int n)
{
    return FormatPlural(n, kUnresolvedMany, kUnresolvedOne, kUnresolvedFew);
}

// Runs f; on an exception logs line first and lets the exception go on.
template <class F> auto logOnFailure(TTrxFrame& frame, const QString& line, F&& f)
{
    try {
        return f();
    } catch (...) {
        frame.AddLogLine(line);
        throw;
    }
}

} // namespace

TParamUpload::TParamUpload(TTrxFrame& frame)
    : m_frame(frame), m_clock([] { return QDeadlineTimer::current().deadline(); })
{
}

// --- The command

void TParamUpload::Execute(bool all)
{
    if (m_frame.CancelRequested())
        return;
    if (m_frame.ParamBusy()) {
        // The first press of a double click turns the command into "Отмена" under the pointer; the second
        // press only repeats the start, it is no cancel.
        if (m_startPress &&
            m_clock() - *m_startPress < QGuiApplication::styleHints()->mouseDoubleClickInterval())
            return;
        // This press is the "Отмена" of the update that runs; it sees the flag at its next check.
        m_frame.SetCancelRequested(true);
        m_frame.acDeviceParam()->setEnabled(false);
        Application().ProcessMessages();
        return;
    }
    m_startPress = m_clock();
    const auto started = qScopeGuard([this] {
        m_startPress.reset();
        m_modifiedBefore.reset();
    });
    // Applying marks the document modified even when the page held no edits; a refused update puts back
    // the flag as it was before.
    m_modifiedBefore = m_frame.Modified() || m_frame.PageModified();
    m_frame.ApplyChanges();

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    m_frame.SetParamBusy(true);
    bool completed = true;
    TTervix* updated = nullptr;
    const auto cleanUp = [&] {
        try {
            m_frame.SetParamBusy(false);
        } catch (...) {
        }
        if (m_frame.CancelRequested()) {
            m_frame.AddLogLine(kCancelledByUser);
            m_frame.SetCancelRequested(false);
        }
    };
    try {
        if (!all) {
            updated = m_frame.GetSelectedController();
            if (updated)
                completed = UpdateParams(*updated, stream);
        } else {
            TTervixCollection& controllers = m_frame.Document()->Tervixs();
            for (int i = 0; i < controllers.Count() && completed; ++i)
                completed = UpdateParams(*controllers.Items(i), stream);
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (!completed)
        return;

    if (Application().MessageBox(kRestartQuestion, Application().Title(), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Question) != QMessageBox::Yes)
        return;
    // Restarted is what was updated: the user may have gone elsewhere while the names were resolved.
    if (all)
        m_frame.RestartUpdated(nullptr);
    else if (updated)
        m_frame.RestartUpdated(updated);
}

bool TParamUpload::checkCancel()
{
    Application().ProcessMessages();
    return m_frame.CancelRequested();
}

bool TParamUpload::UpdateParams(TTervix& controller, QBuffer& stream)
{
    // The resolution rebuilds the servers and the signal list's address map; an update refused before
    // anything is sent leaves the controller and the document's modified flag as they were.
    const TObjectState before(controller);
    const bool modified = m_modifiedBefore.value_or(m_frame.Modified());
    m_sending = false;
    m_rebuilt = false;
    try {
        const bool updated = updateParams(controller, stream);
        // The next controller of "всем" starts from what this one left.
        if (m_modifiedBefore)
            m_modifiedBefore = m_frame.Modified();
        return updated;
    } catch (...) {
        if (!m_sending) {
            // The servers' folders go with the rebuilt servers and come back with the kept ones.
            const bool rebuilt = m_rebuilt;
            if (rebuilt)
                ServersRebuilding(controller);
            before.Restore(controller);
            if (rebuilt)
                ServersRebuilt(controller);
            m_frame.SetModified(modified);
        }
        throw;
    }
}

bool TParamUpload::updateParams(TTervix& controller, QBuffer& stream)
{
    controller.SetUseOldVersionParam(false);

    // A resolution the user cancelled leaves names unanswered; that is the cancel, not a failure.
    int unresolved = ResolveAistNames(controller);
    if (m_frame.CancelRequested())
        return false;
    if (unresolved > 0) {
        AddLogLine(Format(kAistUnresolved, unresolved, unresolvedWord(unresolved)));
        Application().ProcessMessages();
        throw Exception(Format(kAistStopped, unresolved));
    }
    if (checkCancel())
        return false;

    m_unfilledSignals = 0;
    if (!controller.UseOldVersionParam()) {
        unresolved = ResolveBoreikaKompasNames(controller);
        if (m_frame.CancelRequested())
            return false;
        if (unresolved > 0) {
            AddLogLine(Format(kSignalsUnresolved, unresolved, unresolvedWord(unresolved)));
            throw Exception(Format(kSignalsStopped, unresolved));
        }
    }

    // Firmware that predates servers and IEC peers reads KOMPAS data subscriptions only in the old layout.
    if (!controller.UseOldVersionParam() && controller.Servers().Count() == 0 &&
        controller.IecClients().Count() == 0 && controller.Kompas().Devices().Count() > 0 &&
        controller.Subscribers().Count() > 0)
        controller.SetUseOldVersionParam(true);
    if (checkCancel())
        return false;

    const bool archived = logOnFailure(m_frame, kConfigErrors, [&] {
        if (controller.UseOldVersionParam()) {
            const QMessageBox::StandardButton answer = Application().MessageBox(
                kOldFormatQuestion, kOldFormatCaption,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::No)
                controller.SetUseOldVersionParam(false);
        }
        TBinaryWriter archive;
        controller.SaveParamArchive(archive, controller.UseOldVersionParam());
        stream.buffer() = archive.data();
        return true;
    });
    if (!archived)
        return false;
    if (checkCancel())
        return false;

    logOnFailure(m_frame, kUploadFailed, [&] {
        stream.seek(0);
        if (controller.Model() == TervixModelUnknown)
            throw Exception(kUnknownModel);
        UploadStream(controller, kParamRemoteName, stream);
    });
    // Everything resolved, yet entries of the signal list could not be filled: the log must not end on
    // a success.
    if (m_unfilledSignals > 0)
        AddLogLine(Format(kSignalsUnfilled, m_unfilledSignals, unresolvedWord(m_unfilledSignals)));

    stream.buffer().clear();
    stream.seek(0);
    return true;
}

// --- Transfer

bool TParamUpload::UploadStream(TTervix& controller, const QString& remoteName, QBuffer& stream)
{
    if (controller.SourceIP().isEmpty()) {
        m_frame.NavigateTo(m_frame.CommonFolder());
        throw Exception(kNoAddress);
    }
    const QByteArray bytes = stream.data().mid(stream.pos());
    const int line = AddLogLine(Format(kTransferLine, controller.SourceIP(), remoteName, int(bytes.size())));

    m_frame.SetTransferRunning(true);
    try {
        Application().ProcessMessages();
        TTrxFrame::WriteFile(QDir::current().filePath(kLastConfigFile), bytes);
        stream.seek(0);
        try {
            m_sending = true;
            TftpPut(controller.SourceIP(), stream, remoteName);
        } catch (const std::exception& e) {
            AppendLogLine(line, ExceptionMessage(e));
            throw Exception(kTransferFailed);
        }
        AppendLogLine(line, kTransferOk);
    } catch (...) {
        m_frame.SetTransferRunning(false);
        throw;
    }
    m_frame.SetTransferRunning(false);
    return true;
}

void TParamUpload::TftpPut(const QString& host, QBuffer& stream, const QString& remoteName)
{
    ::TftpPut(m_frame.NetSettings(), host, stream.data().mid(stream.pos()), remoteName);
}

// --- Name resolution

int TParamUpload::ResolveAistNames(TTervix& controller)
{
    TNameResolver resolver(*this, *m_frame.UdpClient(), m_frame.NetSettings());
    return resolver.ResolveAistNames(controller);
}

int TParamUpload::ResolveBoreikaKompasNames(TTervix& controller)
{
    TNameResolver resolver(*this, *m_frame.UdpClient(), m_frame.NetSettings());
    int unresolved = 0;
    try {
        unresolved = resolver.ResolveBoreikaKompasNames(controller);
    } catch (const ESignalListLine& e) {
        // The line as the user finds it: the list's page under its controller.
        throw Exception(Format(kSignalLineRefused, QuotedText(controller.Name()),
                               FindTrxKind(int(TrxKind::ServersList))->Caption, e.Line(),
                               QuotedText(e.Text()), e.Reason()));
    }
    m_unfilledSignals = resolver.UnfilledSignalCount();
    return unresolved;
}

int TParamUpload::AddLogLine(const QString& text)
{
    return m_frame.AddLogLine(text);
}

void TParamUpload::AppendLogLine(int index, const QString& text)
{
    m_frame.AppendLogLine(index, text);
}

void TParamUpload::ProcessMessages()
{
    Application().ProcessMessages();
}

bool TParamUpload::CancelRequested() const
{
    return m_frame.CancelRequested();
}

TCustomFolder* TParamUpload::controllerFolder(const TTervix& controller) const
{
    TCustomFolder* root = m_frame.CommonFolder();
    if (!root)
        return nullptr;
    for (TCustomFolder* f : root->Subfolders()) {
        if (auto* folder = dynamic_cast<TTervixFolder*>(f); folder && folder->Data() == &controller)
            return folder;
    }
    return nullptr;
}

TCustomFolder* TParamUpload::serverGroupFolder(const TTervix& controller) const
{
    TCustomFolder* folder = controllerFolder(controller);
    if (!folder)
        return nullptr;
    for (TCustomFolder* f : folder->Subfolders()) {
        if (f->GetKind() == TrxKind::ServerGroup)
            return f;
    }
    return nullptr;
}

void TParamUpload::ServersRebuilding(TTervix& controller)
{
    m_rebuilt = true;
    TCustomFolder* group = serverGroupFolder(controller);
    m_groupSubfoldersLoaded = group && group->SubfoldersLoaded();
    m_groupItemsLoaded = group && group->ItemsLoaded();
    if (!group)
        return;
    // The folders of the servers go with the servers; nothing shown may be one of them.
    TCustomFolder* current = m_frame.Folder();
    if (current && current->HasAncestor(group))
        m_frame.ShowFolder(controllerFolder(controller));
    group->ClearSubfolders();
}

void TParamUpload::ServersRebuilt(TTervix& controller)
{
    TCustomFolder* group = serverGroupFolder(controller);
    if (!group)
        return;
    if (m_groupSubfoldersLoaded)
        group->SetSubfoldersLoaded(true);
    if (m_groupItemsLoaded)
        group->LoadItems();
    group->UpdateNode();
    if (TCustomFolder* current = m_frame.Folder(); current && current != group)
        current->RefreshItems();
}

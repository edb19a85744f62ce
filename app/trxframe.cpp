#include "app/trxframe.h"

#include "app/appimages.h"
#include "app/commandshortcuts.h"
#include "app/connectiontest.h"
#include "app/documentpreload.h"
#include "app/firmwareupdate.h"
#include "app/formipmaskgate.h"
#include "app/ipchange.h"
#include "app/onlinewatch.h"
#include "app/paramdownload.h"
#include "app/paramupload.h"
#include "app/searchform.h"
#include "app/servicecommands.h"
#include "app/trxpages.h"
#include "editor/aboutform.h"
#include "editor/listview.h"
#include "editor/propertyframe.h"
#include "editor/showntext.h"
#include "editor/treeview.h"
#include "editor/waitdialog.h"
#include "model/binarystream.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "pages/controllerpage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QUdpSocket>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("TERVIX Configurator");
const QString kLogLine = QStringLiteral("%s> %s");
const QString kVersionPanel = QStringLiteral("Версия: ");
const QString kParamCaption = QStringLiteral("Обновить параметры");
const QString kCancelCaption = QStringLiteral("Отмена");
const QString kDocumentFilter = QStringLiteral("Конфигурация TERVIX (*.tvx)|*.tvx|Все файлы|*.*");
const QString kRomFilter = QStringLiteral("Программа (*.rom)|*.rom|Все файлы|*.*");
const QString kCobFilter = QStringLiteral("Архив COB (*.cob)|*.cob|Все файлы|*.*");
const QString kSelectArchiveDirectory =
    QStringLiteral("Пожалуйста, укажите каталог для сохранения файлов архива:");
const QString kCannotCreateFile = QStringLiteral("Cannot create file \"%s\". %s");
const QString kSettingsWriteError = QStringLiteral("Error creating system registry entry");

// Where the window keeps what it remembers between runs.
const QString kSettingsOrganization = QStringLiteral("Kalmorant");
const QString kSettingsApplication = QStringLiteral("TervixCfg");
const QString kRecentFile = QStringLiteral("RecentFile");
const QString kRecentROM = QStringLiteral("RecentROM");

constexpr int kOutputHeight = 69;
constexpr int kWatchReceiveBuffer = 1 << 20;
constexpr int kVersionPanelWidth = 130;

QString readSetting(const QString& name)
{
    return QSettings(kSettingsOrganization, kSettingsApplication).value(name).toString();
}

// The depth of a node: 0 for "Контроллеры", 1 for a controller.
int nodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

QSize TTrxFrame::StartSize()
{
    return QSize(1216, 820);
}

// The reading of the start document begins before anything of the window is built.
TTrxFrame::TTrxFrame(QWidget* parent) : TTrxFrame(parent, TDocumentPreload::Reader()) {}

TTrxFrame::TTrxFrame(QWidget* parent, TDocumentPreload::Reader readDocument)
    : TTrxFrame(parent, std::make_unique<TDocumentPreload>(readSetting(kRecentFile), std::move(readDocument)))
{
}

TTrxFrame::TTrxFrame(QWidget* parent, std::unique_ptr<TDocumentPreload> documents)
    : TConfigFrame(parent), m_documents(std::move(documents)),
      m_paramUpload(std::make_unique<TParamUpload>(*this)),
      m_onlineWatch(std::make_unique<TOnlineWatch>(*this))
{
    setObjectName(QStringLiteral("TrxFrame"));
    loadObjectImages(SmallObjectImages(), LargeObjectImages());
    buildLog();
    buildStatusPanels();

    OpenDialog().SetFilter(kDocumentFilter);
    SaveDialog().SetFilter(kDocumentFilter);
    SaveDialog().SetDefaultExt(QStringLiteral("tvx"));
    m_openROMDialog.SetFilter(kRomFilter);
    m_saveCOBDialog.SetFilter(kCobFilter);

    m_onlineTimer = new QTimer(this);
    m_onlineTimer->setObjectName(QStringLiteral("OnlineTimer"));
    connect(m_onlineTimer, &QTimer::timeout, this, [this] { runGuarded([this] { OnlineTimerTimer(); }); });

    // The window still builds the buttons of the object bar; the "Создать" menus serve instead.
    ObjectBar()->hide();
    resize(StartSize());

    createTrxActions();
    buildTrxMenus();

    connect(TreeView(), &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { runGuarded([&] { TreeViewExpanding(node); }); });
    connect(TreeView(), &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* node) { runGuarded([&] { TreeViewMouseDown(node); }); });
    connect(acHelpAbout(), &QAction::triggered, this,
            [this] { runGuarded([this] { acHelpAboutExecute(); }); });
}

TTrxFrame::~TTrxFrame()
{
    // The folders go before the document they show.
    try {
        CloseDocument();
    } catch (...) {
    }
    if (m_exceptionHandlerInstalled)
        Application().SetExceptionHandler(std::move(m_previousExceptionHandler));
}

void TTrxFrame::buildLog()
{
    QWidget* base = takeCentralWidget();
    m_logSplitter = new QSplitter(Qt::Vertical, this);
    m_logSplitter->setObjectName(QStringLiteral("Splitter2"));
    m_logSplitter->setChildrenCollapsible(false);
    m_logSplitter->addWidget(base);

    m_output = new QPlainTextEdit(m_logSplitter);
    m_output->setObjectName(QStringLiteral("Output"));
    m_output->setReadOnly(true);
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    m_output->setFont(font);
    QPalette palette = m_output->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    m_output->setPalette(palette);
    m_output->setMinimumHeight(1);
    m_logSplitter->addWidget(m_output);

    // The log keeps its height when the window grows; the user moves the splitter to see more of it.
    m_logSplitter->setStretchFactor(0, 1);
    m_logSplitter->setStretchFactor(1, 0);
    m_logSplitter->setSizes({height() - kOutputHeight, kOutputHeight});
    setCentralWidget(m_logSplitter);
}

void TTrxFrame::buildStatusPanels()
{
    // Panel 0 (the hints) takes what the version panel leaves.
    m_versionPanel = new QLabel(statusBar());
    m_versionPanel->setObjectName(QStringLiteral("StatusPanel1"));
    m_versionPanel->setMinimumWidth(kVersionPanelWidth);
    statusBar()->addPermanentWidget(m_versionPanel);
}

void TTrxFrame::createTrxActions()
{
    struct Def
    {
        QAction** action;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        int tag;
        const char* category;
        std::function<void()> execute;
    };
    const Def defs[] = {
        {&m_acDeviceUpload, "acDeviceUpload", "Обновить программу...", QKeySequence(Qt::CTRL | Qt::Key_U), 0,
         "Device", [this] { acDeviceUploadExecute(false); }},
        {&m_acDeviceUploadAll, "acDeviceUploadAll", "Обновить программу всем...",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), 1, "Device",
         [this] { acDeviceUploadExecute(true); }},
        {&m_acDeviceParam, "acDeviceParam", "Обновить параметры", QKeySequence(Qt::CTRL | Qt::Key_P), 0,
         "Device", [this] { acDeviceParamExecute(false); }},
        {&m_acDeviceParamAll,
         "acDeviceParamAll",
         "Обновить параметры всем",
         {},
         1,
         "Device",
         [this] { acDeviceParamExecute(true); }},
        {&m_acDeviceParamDownload,
         "acDeviceParamDownload",
         "Считать параметры",
         {},
         0,
         "Device",
         [this] { acDeviceParamDownloadExecute(); }},
        {&m_acDeviceRestart,
         "acDeviceRestart",
         "Рестарт",
         {},
         0,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceRestart); }},
        {&m_acDeviceRestartAll,
         "acDeviceRestartAll",
         "Рестарт всех",
         {},
         1,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceRestartAll); }},
        {&m_acDeviceModemRestart,
         "acDeviceModemRestart",
         "Рестарт модема",
         {},
         0,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceModemRestart); }},
        {&m_acDeviceAistSuspend,
         "acDeviceAistSuspend",
         "Остановить АИСТ",
         {},
         0,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceAistSuspend); }},
        {&m_acDeviceAistResume,
         "acDeviceAistResume",
         "Запустить АИСТ",
         {},
         0,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceAistResume); }},
        {&m_acDeviceAistRefresh,
         "acDeviceAistRefresh",
         "Обновить АИСТ",
         {},
         0,
         "Device",
         [this] { acDeviceUDPCommandExecute(m_acDeviceAistRefresh); }},
        {&m_acControllerTest,
         "acControllerTest",
         "Проверить связь",
         {},
         0,
         "Device",
         [this] { acControllerTestExecute(); }},
        {&m_acControllerAssignIP,
         "acControllerAssignIP",
         "Сменить IP-адрес...",
         {},
         0,
         "Device",
         [this] { acControllerAssignIPExecute(); }},
        {&m_acDeviceAssignIpMaskGate,
         "acDeviceAssignIpMaskGate",
         "Сменить IP, маску, шлюз",
         {},
         0,
         "Device",
         [this] { acDeviceAssignIpMaskGateExecute(); }},
        {&m_acDeviceSearch,
         "acDeviceSearch",
         "Поиск...",
         {},
         0,
         "Device",
         [this] { acDeviceSearchExecute(); }},
        {&m_acViewOnline,
         "acViewOnline",
         "Затенять отключенные",
         {},
         0,
         "View",
         [this] { SetOnlineView(!m_onlineView); }},
        {&m_acOneExpanded,
         "acOneExpanded",
         "Держать один раскрытым",
         {},
         0,
         "View",
         [this] {
             SetOneExpanded(!m_oneExpanded);
             update();
         }},
        // Attached to the subscribers' folder; what it would add is not decided.
        {&m_acDeviceAddSubscs, "acDeviceAddSubscs", "Добавить подписанные", {}, 0, "Device", [] {}},
        {&m_acFileSaveCob,
         "acFileSaveCob",
         "Сохранить архив...",
         {},
         0,
         "File",
         [this] { acFileSaveCobExecute(); }},
        {&m_acFileSaveData,
         "acFileSaveData",
         "Сохранить каталог...",
         {},
         0,
         "File",
         [this] { acFileSaveDataExecute(); }},
    };
    std::vector<QAction*> withShortcut;
    for (const Def& d : defs) {
        QAction* action = CreateAction(QString::fromLatin1(d.name), QString::fromUtf8(d.caption),
                                       QString::fromUtf8(d.caption), d.execute);
        action->setShortcut(d.shortcut);
        action->setProperty("tag", d.tag);
        action->setProperty("category", QString::fromLatin1(d.category));
        // Shortcuts work wherever the focus is in the window.
        addAction(action);
        *d.action = action;
        if (!d.shortcut.isEmpty())
            withShortcut.push_back(action);
    }
    // Also where a text field has the focus that the desktop's key bindings would give the key to.
    new TCommandShortcuts(this, std::move(withShortcut));
    m_acViewOnline->setCheckable(true);
    m_acOneExpanded->setCheckable(true);
}

void TTrxFrame::buildTrxMenus()
{
    FileMenu()->addSeparator();
    FileMenu()->addActions({m_acFileSaveCob, m_acFileSaveData});

    ViewMenu()->addSeparator();
    ViewMenu()->addActions({m_acViewOnline, m_acOneExpanded});

    // Before "Справка", which stays the last menu.
    m_controllerMenu = new QMenu(QStringLiteral("Контроллер"), MainMenu());
    m_controllerMenu->setObjectName(QStringLiteral("ControllerMenu"));
    m_controllerMenu->addAction(m_acControllerTest);
    m_controllerMenu->addSeparator();
    m_controllerMenu->addActions(
        {m_acDeviceUpload, m_acDeviceParam, m_acDeviceRestart, m_acDeviceModemRestart});
    m_controllerMenu->addSeparator();
    m_controllerMenu->addActions({m_acDeviceUploadAll, m_acDeviceParamAll, m_acDeviceRestartAll});
    m_controllerMenu->addSeparator();
    m_controllerMenu->addAction(m_acDeviceSearch);
    MainMenu()->insertMenu(HelpMenu()->menuAction(), m_controllerMenu);
}

// --- Start

void TTrxFrame::RegisterObjects()
{
    TConfigFrame::RegisterObjects();
    RegisterTrxObjects(*this);
}

void TTrxFrame::FormCreate()
{
    RegisterTrxPages(*this);

    AddObjectAction(TrxKind::Tervix, m_acDeviceUpload, false);
    AddObjectAction(TrxKind::Tervix, m_acDeviceParam, false);
    AddObjectAction(TrxKind::Tervix, m_acDeviceRestart, false);
    AddObjectAction(TrxKind::SubscrRoot, m_acDeviceAddSubscs, false);
    AddObjectAction(TrxKind::Modem, m_acDeviceModemRestart, false);

    m_openROMDialog.SetFileName(readSetting(kRecentROM));

    m_udpClient = new QUdpSocket(this);
    m_udpClient->setObjectName(QStringLiteral("UdpClient"));
    m_udpServer = new QUdpSocket(this);
    m_udpServer->setObjectName(QStringLiteral("UdpServer"));
    connect(m_udpServer, &QUdpSocket::readyRead, this, [this] { runGuarded([this] { OnlineUDPRead(); }); });
    // Answers to the watch arrive by the thousand on a large installation.
    AddQuietObject(m_udpServer);
    // Tests shorten the interval between construction and Init.
    m_onlineTimer->setInterval(m_netSettings.OnlineIntervalMs);

    bool serverActive = true;
    try {
        activateUdpServer();
    } catch (const std::exception& e) {
        // Our own handler is not installed yet: the plain error box, once; the watch stays off.
        Application().ShowException(e);
        serverActive = false;
        m_onlineView = false;
        m_onlineTimer->stop();
    }

    m_previousExceptionHandler =
        Application().SetExceptionHandler([this](const std::exception& e) { AppException(e); });
    m_exceptionHandlerInstalled = true;

    if (serverActive)
        SetOnlineView(true);
    SetOneExpanded(false);
    m_versionPanel->setText(kVersionPanel + GetFileVersionText());
    m_paramBusy = false;
    m_cancelRequested = false;
}

QString TTrxFrame::GetFileVersionText()
{
#ifdef TERVIX_VERSION
    return QStringLiteral(TERVIX_VERSION);
#else
    return QString();
#endif
}

void TTrxFrame::OpenStartDocument()
{
    const QString recent = readSetting(kRecentFile);
    if (!recent.isEmpty() && QFileInfo(recent).isFile()) {
        try {
            OpenFile(recent);
        } catch (const std::exception& e) {
            // The file last worked on is there but cannot be read: the empty document shown in its place
            // says why, as an Open would. No search follows: the user has a file to see to.
            AppException(e);
            return;
        }
    } else {
        NewFile();
    }
    if (m_document && m_document->Tervixs().Count() == 0)
        acDeviceSearchExecute();
}

// --- Document

void TTrxFrame::CreateRootFolders()
{
    TConfigFrame::CreateRootFolders();
    m_commonFolder = NewFolder<TTrxCommonFolder>(this, m_document.get());
    AddRootFolder(m_commonFolder);
}

void TTrxFrame::ClearRootFolders()
{
    m_commonFolder = nullptr;
    TConfigFrame::ClearRootFolders();
}

void TTrxFrame::NewDocument()
{
    forgetControllers();
    m_document.reset();
    m_document = std::make_unique<TTervixDoc>();
    m_document->New();
}

void TTrxFrame::LoadDocument(const QString& fileName)
{
    std::unique_ptr<TTervixDoc> document = m_documents->Open(fileName);
    forgetControllers();
    m_document = std::move(document);
}

void TTrxFrame::SaveDocument(const QString& fileName)
{
    m_document->DoSave(fileName);
    UpdateCaption();
}

void TTrxFrame::forgetControllers()
{
    m_onlineWatch->Clear();
    m_waitController = nullptr;
    CloseRestartWait();
}

void TTrxFrame::ControllerDeleting(TTervix* controller)
{
    m_onlineWatch->Forget(controller);
    if (m_waitController == controller) {
        // Nothing will ever answer for it any more.
        m_waitController = nullptr;
        CloseRestartWait();
    }
}

// --- Restart wait

void TTrxFrame::ShowRestartWait(TTervix& controller)
{
    if (!m_waitDialog) {
        m_waitDialog = new TWaitDialog(this);
        connect(m_waitDialog, &QDialog::finished, this, [this] { WaitDialogClosed(); });
    }
    if (m_waitDialog->isVisible())
        return;
    m_waitController = &controller;
    // The dialog's modality keeps the window from taking input; disabling the window would disable the
    // dialog too.
    m_waitDialog->exec();
}

void TTrxFrame::WaitDialogClosed()
{
    m_waitController = nullptr;
}

void TTrxFrame::FormClose()
{
    TConfigFrame::FormClose();
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.setValue(kRecentFile, FileName());
    settings.setValue(kRecentROM, m_openROMDialog.FileName());
    settings.sync();
    // Not worth keeping the window open for: the next start just does not remember.
    if (settings.status() != QSettings::NoError)
        AppException(Exception(kSettingsWriteError));
}

// --- Objects

void TTrxFrame::DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder)
{
    TConfigFrame::DrawFolder(option, folder);
    if (IsFolderDimmed(folder)) {
        // The button shadow colour, as disabled things are drawn on the desktop.
        const QColor grey = QApplication::palette().color(QPalette::Dark);
        option.palette.setColor(QPalette::Text, grey);
        option.palette.setColor(QPalette::WindowText, grey);
    }
}

void TTrxFrame::CreateObject(TCustomFolder* parentFolder, int kind)
{
    TFolder* folder = CreateTrxObject(parentFolder, kind);
    if (!folder)
        return;
    ShowFolder(folder);
    // After ShowFolder: leaving the previous folder applies its edits, which ends an earlier creation.
    m_newObjectPending = true;
    SetPageModified(true);
    if (TPropertyFrame* page = Page()) {
        if (auto* nameEdit = page->findChild<QLineEdit*>(QStringLiteral("NameEdit")))
            nameEdit->setFocus();
        else
            page->setFocus();
    }
}

TCustomFolder* TTrxFrame::CopyObject(TCustomFolder* folder, TCustomFolder* target)
{
    return CopyTrxObject(folder, target);
}

void TTrxFrame::ApplyChanges()
{
    // An address may change.
    m_onlineWatch->State().ControllersChanged();
    TConfigFrame::ApplyChanges();
    // A kind without a page has nothing to apply; the flag a creation set must go all the same.
    if (!Page() && PageModified())
        SetPageModified(false);
    m_newObjectPending = false;
}

void TTrxFrame::CancelChanges()
{
    if (!m_newObjectPending) {
        TConfigFrame::CancelChanges();
        return;
    }
    // Cancelling a new object deletes it again.
    if (IsBusy())
        return;
    m_newObjectPending = false;
    SetPageModified(false);
    TCustomFolder* created = Folder();
    if (!created)
        return;
    ShowFolder(created->Parent());
    created->Delete();
    if (Folder())
        Folder()->RefreshItems();
}

TBusyOperation::TBusyOperation(TTrxFrame& frame, TTervix* readBack) : m_frame(frame)
{
    m_frame.SetParamBusy(true);
    m_frame.SetReadBackController(readBack);
}

TBusyOperation::~TBusyOperation()
{
    try {
        m_frame.SetReadBackController(nullptr);
        m_frame.SetParamBusy(false);
    } catch (...) {
    }
    m_frame.SetCancelRequested(false);
}

void TTrxFrame::SetParamBusy(bool busy)
{
    m_paramBusy = busy;
    m_acDeviceParam->setText(busy ? kCancelCaption : kParamCaption);
    // The enable rules read the state; brought up to date at once rather than at the next idle moment.
    UpdateActions();
}

void TTrxFrame::SetReadBackController(TTervix* controller)
{
    m_readBackController = controller;
    updatePageLock();
}

void TTrxFrame::updatePageLock()
{
    TPropertyFrame* page = Page();
    const bool lock = page && m_readBackController && GetSelectedController() == m_readBackController;
    if (m_lockedPage && (m_lockedPage != page || !lock)) {
        m_lockedPage->SetLocked(false);
        m_lockedPage = nullptr;
    }
    if (lock && !m_lockedPage) {
        page->SetLocked(true);
        m_lockedPage = page;
    }
}

void TTrxFrame::LeaveFolder(TCustomFolder* folder)
{
    // The page gets its controls back before it shows the next folder, which may set them otherwise; the
    // lock comes back once that folder is shown, if it too belongs to the controller being read back.
    if (m_lockedPage) {
        m_lockedPage->SetLocked(false);
        m_lockedPage = nullptr;
    }
    TConfigFrame::LeaveFolder(folder);
}

void TTrxFrame::FolderShown(TCustomFolder* folder)
{
    TConfigFrame::FolderShown(folder);
    updatePageLock();
}

void TTrxFrame::FolderDestroyed(TCustomFolder* folder)
{
    // While a new object waits for Apply or Cancel its folder is the current one. Freed another way (its
    // page's "Удалить", a refresh), it leaves nothing behind for a later Cancel to remove: that Cancel
    // belongs to whatever object is shown next.
    if (m_newObjectPending && folder == Folder())
        m_newObjectPending = false;
    TConfigFrame::FolderDestroyed(folder);
}

TTervix* TTrxFrame::GetSelectedController() const
{
    return ::GetSelectedController(Folder());
}

void TTrxFrame::UpdateActions()
{
    TConfigFrame::UpdateActions();
    if (!m_acDeviceUpload)
        return;
    // Each action is set once to its final state (see TConfigFrame::UpdateActions).
    const bool controller = GetSelectedController() != nullptr;
    // Two exchanges must never interleave on a controller: while one runs, nothing else that talks to
    // controllers is offered, those for every controller included.
    const bool exchange = ExchangeRunning();
    for (QAction* action :
         {m_acDeviceUpload, m_acDeviceParamDownload, m_acDeviceRestart, m_acDeviceModemRestart,
          m_acDeviceAistSuspend, m_acDeviceAistResume, m_acDeviceAistRefresh})
        action->setEnabled(controller && !exchange);
    for (QAction* action : {m_acFileSaveCob, m_acFileSaveData})
        action->setEnabled(controller);
    for (QAction* action : {m_acControllerTest, m_acControllerAssignIP, m_acDeviceAssignIpMaskGate,
                            m_acDeviceSearch, m_acDeviceUploadAll, m_acDeviceParamAll, m_acDeviceRestartAll})
        action->setEnabled(!exchange);
    // While an operation runs this is its cancel command, wherever the user has gone meanwhile.
    // Pressed once as "Отмена", it stays grey until the operation has stopped. A transfer cannot be
    // cancelled, and the restart wait has a dialog of its own.
    m_acDeviceParam->setEnabled((controller || m_paramBusy) && !m_cancelRequested && !m_transferRunning &&
                                !m_waitController);
    m_acViewOnline->setChecked(m_onlineView);
    m_acOneExpanded->setChecked(m_oneExpanded);
}

bool TTrxFrame::CanCancelChanges() const
{
    // Cancelling a new object deletes it, which must wait until the operation is over.
    return !(IsBusy() && m_newObjectPending);
}

void TTrxFrame::SetTransferRunning(bool running)
{
    m_transferRunning = running;
    centralWidget()->setEnabled(!running);
    menuBar()->setEnabled(!running);
    ToolBar()->setEnabled(!running);
    ObjectBar()->setEnabled(!running);
    UpdateActions();
}

// --- Files

void TTrxFrame::WriteFile(const QString& fileName, const QByteArray& bytes)
{
    // Builds nothing on disk until the bytes are complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(Format(kCannotCreateFile, fileName, file.errorString()));
}

// --- Output log

int TTrxFrame::AddLogLine(const QString& text)
{
    // Messages arrive with the line ends of any system: CR LF and LF CR each make one break, as does a lone
    // CR or LF.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\r|\n"));
    // A message may quote a text from a document or a controller, of any length.
    QString lines = ShownText(text);
    lines.replace(lineBreak, QStringLiteral("\n"));
    // An empty log still has its one empty line, which the first entry takes.
    const int first = m_output->document()->isEmpty() ? 0 : m_output->document()->blockCount();
    m_output->appendPlainText(
        Format(kLogLine, QTime::currentTime().toString(QStringLiteral("hh:mm:ss zzz")), lines));
    return first;
}

void TTrxFrame::AppendLogLine(int index, const QString& text)
{
    const QTextBlock line = m_output->document()->findBlockByNumber(index);
    if (!line.isValid())
        return;
    QTextCursor cursor(line);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(ShownText(text));
}

void TTrxFrame::AppException(const std::exception& e)
{
    const QString message = ExceptionMessage(e);
    AddLogLine(message);
    Application().MessageBox(message, Application().Title(), QMessageBox::Ok, QMessageBox::Critical);
}

// --- Online watch and tree modes

void TTrxFrame::activateUdpServer()
{
    if (m_udpServer->state() == QAbstractSocket::BoundState)
        return;
    // IPv4 only: a dual-stack socket reports controllers as ::ffff:a.b.c.d.
    if (!m_udpServer->bind(QHostAddress::AnyIPv4, m_netSettings.OnlineWatchPort))
        throw Exception(m_udpServer->errorString());
    // Every controller answers within moments of its poll; the default buffer holds a few hundred answers.
    m_udpServer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kWatchReceiveBuffer);
}

void TTrxFrame::SetOnlineView(bool value)
{
    if (value) {
        try {
            activateUdpServer();
        } catch (...) {
            // Nothing watches, and the menu must not say otherwise.
            m_onlineView = false;
            m_onlineTimer->stop();
            m_acViewOnline->setChecked(false);
            throw;
        }
        m_onlineView = true;
        m_acViewOnline->setChecked(true);
        m_onlineTimer->start();
        return;
    }
    m_onlineView = false;
    m_acViewOnline->setChecked(false);
    m_udpServer->close();
    m_onlineTimer->stop();
    // Nothing is drawn grey while nobody watches.
    if (m_document) {
        for (int i = 0; i < m_document->Tervixs().Count(); ++i)
            m_document->Tervixs().Items(i)->SetOnline(true);
    }
    RepaintOnlineState();
}

void TTrxFrame::OnlineTimerTimer()
{
    m_onlineWatch->Tick();
}

void TTrxFrame::OnlineUDPRead()
{
    m_onlineWatch->Read();
}

void TTrxFrame::RepaintOnlineState()
{
    TreeView()->viewport()->update();
    ListView()->CurrentView()->viewport()->update();
}

const std::vector<TTervix*>& TTrxFrame::OnlineList() const
{
    return m_onlineWatch->State().OnlineList();
}

void TTrxFrame::CloseRestartWait()
{
    if (m_waitDialog && m_waitDialog->isVisible())
        m_waitDialog->done(QDialog::Accepted);
}

IControllerPage* TTrxFrame::ShownControllerPage() const
{
    return dynamic_cast<IControllerPage*>(Page());
}

QUdpSocket& TTrxFrame::ActiveUdpClient()
{
    if (m_udpClient->state() != QAbstractSocket::BoundState && !m_udpClient->bind(QHostAddress::AnyIPv4, 0))
        throw Exception(m_udpClient->errorString());
    return *m_udpClient;
}

void TTrxFrame::SetOneExpanded(bool value)
{
    m_oneExpanded = value;
}

void TTrxFrame::TreeViewExpanding(QTreeWidgetItem* node)
{
    if (!m_oneExpanded || nodeLevel(node) != 1)
        return;
    // Every other open node goes, each by itself; the root (the first node) stays open.
    std::vector<QTreeWidgetItem*> open;
    int position = 0;
    for (QTreeWidgetItemIterator it(TreeView()); *it; ++it, ++position) {
        if (position >= 1 && *it != node && (*it)->isExpanded())
            open.push_back(*it);
    }
    for (QTreeWidgetItem* item : open)
        item->setExpanded(false);
}

void TTrxFrame::TreeViewMouseDown(QTreeWidgetItem* node)
{
    if (m_oneExpanded && node && nodeLevel(node) == 1)
        ExpandNodeFully(node);
}

void TTrxFrame::ExpandNodeFully(QTreeWidgetItem* node)
{
    // Expanding loads a folder's children, so they are there to be expanded in turn.
    TreeView()->ExpandSubtree(node, [](QTreeWidgetItem* child) {
        return child->childCount() > 0 || child->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    });
}

// --- Commands

void TTrxFrame::acHelpAboutExecute()
{
    ShowAboutBox(kTitle);
}

void TTrxFrame::acFileSaveCobExecute()
{
    if (!m_saveCOBDialog.Execute(this))
        return;
    TTervix* controller = GetSelectedController();
    if (!controller)
        return;
    TBinaryWriter stream;
    controller->SaveParamArchive(stream, controller->UseOldVersionParam());
    WriteFile(m_saveCOBDialog.FileName(), stream.data());
}

void TTrxFrame::acFileSaveDataExecute()
{
    TTervix* controller = GetSelectedController();
    if (!controller)
        return;
    const std::optional<QString> chosen =
        DialogService().SelectDirectory(kSelectArchiveDirectory, QString(), this);
    if (!chosen)
        return;
    const QDir directory(*chosen);
    // The numbered files only: client.dat and client.map are not among them.
    for (int index = 0; index < controller->GetParamFileCount(); ++index) {
        QString name;
        TBinaryWriter stream;
        controller->GetParamFile(index, name, controller->UseOldVersionParam(), stream);
        WriteFile(directory.filePath(name), stream.data());
    }
}

void TTrxFrame::acDeviceUploadExecute(bool all)
{
    if (ExchangeRunning())
        return;
    FirmwareUpdate(*this, all);
}

void TTrxFrame::acDeviceParamExecute(bool all)
{
    // While an operation runs, the single update command is its "Отмена" and nothing else.
    if (all ? ExchangeRunning() : m_transferRunning || m_waitController)
        return;
    m_paramUpload->Execute(all);
}

bool TTrxFrame::UploadStream(TTervix& controller, const QString& remoteName, QBuffer& stream)
{
    return m_paramUpload->UploadStream(controller, remoteName, stream);
}

void TTrxFrame::acDeviceParamDownloadExecute()
{
    if (ExchangeRunning())
        return;
    ParamDownload(*this);
}

void TTrxFrame::acDeviceUDPCommandExecute(QAction* action)
{
    if (ExchangeRunning())
        return;
    DeviceUDPCommand(*this, action, action == m_acDeviceRestart ? m_restartTarget : nullptr);
}

void TTrxFrame::RestartUpdated(TTervix* controller)
{
    if (!controller) {
        acDeviceUDPCommandExecute(m_acDeviceRestartAll);
        return;
    }
    if (!m_document || m_document->Tervixs().IndexOf(controller) < 0)
        return;
    m_restartTarget = controller;
    const auto restore = qScopeGuard([this] { m_restartTarget = nullptr; });
    acDeviceUDPCommandExecute(m_acDeviceRestart);
}

void TTrxFrame::acControllerTestExecute()
{
    if (ExchangeRunning())
        return;
    RunConnectionTest(*this);
}

void TTrxFrame::acControllerAssignIPExecute()
{
    if (ExchangeRunning())
        return;
    RunIPChange(*this);
}

void TTrxFrame::acDeviceAssignIpMaskGateExecute()
{
    if (ExchangeRunning())
        return;
    RunNetworkSettings(*this);
}

void TTrxFrame::acDeviceSearchExecute()
{
    if (ExchangeRunning())
        return;
    DeviceSearch(*this);
}

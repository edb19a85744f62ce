#pragma once

#include "net/messages.h"
#include "net/netsettings.h"
#include "app/documentpreload.h"
#include "app/trxfolders.h"
#include "editor/application.h"
#include "editor/configframe.h"

#include <QPointer>

#include <memory>
#include <vector>

class IControllerPage;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QTreeWidgetItem;
class QUdpSocket;
class TOnlineWatch;
class TTervix;
class TTervixDoc;
class TParamUpload;
class TTrxCommonFolder;
class QBuffer;
class TWaitDialog;
class TTrxFrame;

// The busy state around one operation that waits on a controller with the window live (see
// TTrxFrame::SetParamBusy); leaving it clears a cancel the user asked for.
class TBusyOperation
{
public:
    // The pages of readBack, when given, stay locked meanwhile: what it holds is about to be replaced.
    explicit TBusyOperation(TTrxFrame& frame, TTervix* readBack = nullptr);
    ~TBusyOperation();
    TBusyOperation(const TBusyOperation&) = delete;
    TBusyOperation& operator=(const TBusyOperation&) = delete;

private:
    TTrxFrame& m_frame;
};

// The main window: the editor window over a TERVIX installation, with the output log that every controller
// operation writes to, the controller commands, the online watch's socket and the export of a controller's
// parameter files.
//
// Built in two steps like every editor window: construct (tests may adjust NetSettings() then), Init().
class TTrxFrame : public TConfigFrame, public TControllerObserver
{
    Q_OBJECT
public:
    explicit TTrxFrame(QWidget* parent = nullptr);
    ~TTrxFrame() override;

    // --- Overrides of the editor window
    void DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder) override;
    void CreateRootFolders() override;
    void ClearRootFolders() override;
    void RegisterObjects() override;
    void FormCreate() override;
    void CreateObject(TCustomFolder* parentFolder, int kind) override;
    TCustomFolder* CopyObject(TCustomFolder* folder, TCustomFolder* target) override;
    void NewDocument() override;
    void LoadDocument(const QString& fileName) override;
    void SaveDocument(const QString& fileName) override;
    void OpenStartDocument() override;
    void ApplyChanges() override;
    void CancelChanges() override;
    void FormClose() override;
    void UpdateActions() override;
    // An operation that processes events works on a controller: an upload, a transfer, a read-back, a
    // connection test or an IP change.
    bool IsBusy() const override { return m_paramBusy || m_transferRunning; }
    // An exchange with controllers runs: one of the operations above, or the wait for a restarted controller.
    // No other command may talk to a controller meanwhile.
    bool ExchangeRunning() const { return IsBusy() || m_waitController; }
    bool CanCancelChanges() const override;

    void ControllerDeleting(TTervix* controller) override;

    // --- Output log
    // Adds "hh:mm:ss zzz> text" as a new entry and returns the index of its first line. CR LF, LF CR, CR and
    // LF each break the text into one more line.
    int AddLogLine(const QString& text);
    // Appends text to the end of the line at index; long operations report their outcome this way.
    void AppendLogLine(int index, const QString& text);
    // The application-wide handler: the message goes to the log and into an error box.
    void AppException(const std::exception& e);

    // The controller every controller command acts on, or null on "Контроллеры".
    TTervix* GetSelectedController() const;
    // Restarts, with the window's restart command, the controller an operation has just updated, or every
    // controller when it is null, whatever the user has selected meanwhile. A controller that is no longer
    // in the document is not restarted.
    void RestartUpdated(TTervix* controller);

    // --- Online watch and keep-one-expanded mode
    bool OnlineView() const { return m_onlineView; }
    // Switches the watch's socket and timer; off marks every controller online. Raises when the socket
    // cannot listen, leaving the watch off.
    void SetOnlineView(bool value);
    // The tick of OnlineTimer and the read handler of the watch's socket.
    void OnlineTimerTimer();
    void OnlineUDPRead();
    // Repaints the tree and the list after controllers went online or offline.
    void RepaintOnlineState();
    bool OneExpanded() const { return m_oneExpanded; }
    void SetOneExpanded(bool value);
    // Expands a node and every node below it, loading their children on the way.
    void ExpandNodeFully(QTreeWidgetItem* node);

    TTervixDoc* Document() const { return m_document.get(); }
    TTrxCommonFolder* CommonFolder() const { return m_commonFolder; }
    TNetSettings& NetSettings() { return m_netSettings; }
    QUdpSocket* UdpClient() const { return m_udpClient; }
    // The UDP client, bound to a port of the system's choice on first use; raises when it cannot be.
    QUdpSocket& ActiveUdpClient();
    QUdpSocket* UdpServer() const { return m_udpServer; }
    const std::vector<TTervix*>& OnlineList() const;
    TOnlineWatch& OnlineWatch() { return *m_onlineWatch; }
    TTervix* WaitController() const { return m_waitController; }
    // The page on show when it is the controller page, otherwise null.
    IControllerPage* ShownControllerPage() const;

    // --- Restart wait
    // Shows the wait dialog for controller until it answers the online watch again or the user closes the
    // dialog. Does nothing while the dialog is open already.
    void ShowRestartWait(TTervix& controller);
    // Ends the wait however the dialog was closed.
    void WaitDialogClosed();
    // Closes an open wait dialog: the controller in WaitController() answered the online watch, or it is
    // gone.
    void CloseRestartWait();
    TWaitDialog* WaitDialog() const { return m_waitDialog; }

    // An operation runs that waits on a controller while the window stays live (a parameter upload, a
    // connection test, an IP change, a read-back): the commands that talk to one controller are refused,
    // and the update command becomes its cancel command ("Отмена").
    void SetParamBusy(bool busy);
    bool ParamBusy() const { return m_paramBusy; }
    // The controller being read back, whose pages take no input until the read-back ends, or null.
    void SetReadBackController(TTervix* controller);
    TTervix* ReadBackController() const { return m_readBackController; }
    // The user asked the running operation to stop; it stops at its next check and clears the flag.
    bool CancelRequested() const { return m_cancelRequested; }
    void SetCancelRequested(bool value) { m_cancelRequested = value; }
    // For the waits of such an operation: true once the user pressed "Отмена".
    TCancelCheck CancelCheck() const
    {
        return [this] { return m_cancelRequested; };
    }

    // A TFTP transfer runs: it cannot be cancelled, so the window takes no input meanwhile. Its menus, tool
    // bars and central widgets are disabled and so is every controller command; the window itself stays
    // enabled, since disabling it would disable the message boxes it parents too.
    void SetTransferRunning(bool running);
    bool TransferRunning() const { return m_transferRunning; }

    // --- Parameter upload (paramupload.h)
    TParamUpload& ParamUpload() { return *m_paramUpload; }
    // Sends a stream to a controller by TFTP with its log line; shared with the firmware update.
    bool UploadStream(TTervix& controller, const QString& remoteName, QBuffer& stream);

    // Writes a whole file or nothing: an existing file is replaced only once the new bytes are written.
    static void WriteFile(const QString& fileName, const QByteArray& bytes);
    // The size the window opens with (limited to the free area of its screen): the widest and the tallest
    // property pages show whole in it, every tab title in sight, without a scroll bar. A constant, so that
    // start-up builds no page to measure; the window's tests show every page at this size.
    static QSize StartSize();
    bool NewObjectPending() const { return m_newObjectPending; }

    QPlainTextEdit* Output() const { return m_output; }
    QLabel* VersionPanel() const { return m_versionPanel; }
    QTimer* OnlineTimer() const { return m_onlineTimer; }
    TFileDialog& OpenROMDialog() { return m_openROMDialog; }
    TFileDialog& SaveCOBDialog() { return m_saveCOBDialog; }
    QMenu* ControllerMenu() const { return m_controllerMenu; }

    QAction* acDeviceUpload() const { return m_acDeviceUpload; }
    QAction* acDeviceUploadAll() const { return m_acDeviceUploadAll; }
    QAction* acDeviceParam() const { return m_acDeviceParam; }
    QAction* acDeviceParamAll() const { return m_acDeviceParamAll; }
    QAction* acDeviceParamDownload() const { return m_acDeviceParamDownload; }
    QAction* acDeviceRestart() const { return m_acDeviceRestart; }
    QAction* acDeviceRestartAll() const { return m_acDeviceRestartAll; }
    QAction* acDeviceModemRestart() const { return m_acDeviceModemRestart; }
    QAction* acDeviceAistSuspend() const { return m_acDeviceAistSuspend; }
    QAction* acDeviceAistResume() const { return m_acDeviceAistResume; }
    QAction* acDeviceAistRefresh() const { return m_acDeviceAistRefresh; }
    QAction* acControllerTest() const { return m_acControllerTest; }
    QAction* acControllerAssignIP() const { return m_acControllerAssignIP; }
    QAction* acDeviceAssignIpMaskGate() const { return m_acDeviceAssignIpMaskGate; }
    QAction* acDeviceSearch() const { return m_acDeviceSearch; }
    QAction* acViewOnline() const { return m_acViewOnline; }
    QAction* acOneExpanded() const { return m_acOneExpanded; }
    QAction* acDeviceAddSubscs() const { return m_acDeviceAddSubscs; }
    QAction* acFileSaveCob() const { return m_acFileSaveCob; }
    QAction* acFileSaveData() const { return m_acFileSaveData; }

    // The program's version as the status bar and the About box show it; empty when it is unknown.
    static QString GetFileVersionText();

protected:
    void FolderDestroyed(TCustomFolder* folder) override;
    void LeaveFolder(TCustomFolder* folder) override;
    void FolderShown(TCustomFolder* folder) override;

    // --- Controller commands; each later grows into its operation.
    virtual void acDeviceUploadExecute(bool all);
    virtual void acDeviceParamExecute(bool all);
    virtual void acDeviceParamDownloadExecute();
    virtual void acDeviceUDPCommandExecute(QAction* action);
    virtual void acControllerTestExecute();
    virtual void acControllerAssignIPExecute();
    virtual void acDeviceAssignIpMaskGateExecute();
    virtual void acDeviceSearchExecute();

    void acFileSaveCobExecute();
    void acFileSaveDataExecute();
    void acHelpAboutExecute();

    // Reads every document it opens with `readDocument`, the recent one while the window is built.
    TTrxFrame(QWidget* parent, TDocumentPreload::Reader readDocument);

private:
    TTrxFrame(QWidget* parent, std::unique_ptr<TDocumentPreload> documents);

    void buildLog();
    void buildStatusPanels();
    void createTrxActions();
    void buildTrxMenus();
    void TreeViewExpanding(QTreeWidgetItem* node);
    void TreeViewMouseDown(QTreeWidgetItem* node);
    // Activates the online watch's socket; raises when it cannot listen.
    void activateUdpServer();
    void forgetControllers();
    // Locks the shown page while it belongs to the controller being read back, and unlocks it otherwise.
    // Called only where the page is filled for the current folder: a lock keeps the states it finds.
    void updatePageLock();

    std::unique_ptr<TTervixDoc> m_document;
    // Reads the documents opened; the one the window last had while the window is built and shown.
    std::unique_ptr<TDocumentPreload> m_documents;
    TTrxCommonFolder* m_commonFolder = nullptr; // owned by the editor window's root list
    TNetSettings m_netSettings;
    std::unique_ptr<TParamUpload> m_paramUpload;
    QUdpSocket* m_udpClient = nullptr;
    QUdpSocket* m_udpServer = nullptr;
    TApplication::ExceptionHandler m_previousExceptionHandler;
    bool m_exceptionHandlerInstalled = false;

    bool m_newObjectPending = false;
    std::unique_ptr<TOnlineWatch> m_onlineWatch;
    bool m_onlineView = false;
    TTervix* m_waitController = nullptr; // not owned
    // What the restart command acts on instead of the selection while RestartUpdated runs; not owned.
    TTervix* m_restartTarget = nullptr;
    TWaitDialog* m_waitDialog = nullptr; // created on first use, a child of the window
    bool m_oneExpanded = false;
    bool m_paramBusy = false;
    bool m_cancelRequested = false;
    bool m_transferRunning = false;
    TTervix* m_readBackController = nullptr; // not owned
    QPointer<TPropertyFrame> m_lockedPage;

    QSplitter* m_logSplitter = nullptr;
    QPlainTextEdit* m_output = nullptr;
    QLabel* m_versionPanel = nullptr;
    QTimer* m_onlineTimer = nullptr;
    TFileDialog m_openROMDialog{TFileDialogRequest::Kind::Open};
    TFileDialog m_saveCOBDialog{TFileDialogRequest::Kind::Save};
    QMenu* m_controllerMenu = nullptr;

    QAction* m_acDeviceUpload = nullptr;
    QAction* m_acDeviceUploadAll = nullptr;
    QAction* m_acDeviceParam = nullptr;
    QAction* m_acDeviceParamAll = nullptr;
    QAction* m_acDeviceParamDownload = nullptr;
    QAction* m_acDeviceRestart = nullptr;
    QAction* m_acDeviceRestartAll = nullptr;
    QAction* m_acDeviceModemRestart = nullptr;
    QAction* m_acDeviceAistSuspend = nullptr;
    QAction* m_acDeviceAistResume = nullptr;
    QAction* m_acDeviceAistRefresh = nullptr;
    QAction* m_acControllerTest = nullptr;
    QAction* m_acControllerAssignIP = nullptr;
    QAction* m_acDeviceAssignIpMaskGate = nullptr;
    QAction* m_acDeviceSearch = nullptr;
    QAction* m_acViewOnline = nullptr;
    QAction* m_acOneExpanded = nullptr;
    QAction* m_acDeviceAddSubscs = nullptr;
    QAction* m_acFileSaveCob = nullptr;
    QAction* m_acFileSaveData = nullptr;
};

#include "editor/configframe.h"

#include "editor/application.h"
#include "editor/folder.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "editor/propertyframe.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets a flag for the length of a block, also when the block raises.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

// Lets the window adjust the font and colours of a folder's node or row before it is drawn.
class TFolderDelegate : public QStyledItemDelegate
{
public:
    using FolderAt = std::function<TCustomFolder*(const QModelIndex&)>;

    TFolderDelegate(TConfigFrame* frame, FolderAt folderAt, QObject* parent)
        : QStyledItemDelegate(parent), m_frame(frame), m_folderAt(std::move(folderAt))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Paint code must not throw: a failing override draws the folder unchanged.
        try {
            if (TCustomFolder* folder = m_folderAt(index))
                m_frame->DrawFolder(*option, folder);
        } catch (...) {
        }
    }

private:
    TConfigFrame* m_frame;
    FolderAt m_folderAt;
};

} // namespace

TConfigFrame::TConfigFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ConfigFrame"));
    buildControls();
    createActions();
}

TConfigFrame::~TConfigFrame()
{
    m_destroying = true;
    if (m_hintHandlerInstalled)
        Application().SetHintHandler({});
    CloseDocument();
    m_page = nullptr;
    for (TPropertyFrame* page : m_pages)
        delete page;
    m_pages.clear();
    m_currentView = nullptr;
    m_views.clear();
    m_descriptors.clear();
    m_modified = false;
    m_fileName.clear();
}

void TConfigFrame::Init()
{
    RegisterObjects();
    FormCreate();
    UpdateActions();
}

void TConfigFrame::buildControls()
{
    auto* basePanel = new QWidget(this);
    basePanel->setObjectName(QStringLiteral("BasePanel"));
    auto* baseLayout = new QHBoxLayout(basePanel);
    baseLayout->setContentsMargins(0, 0, 0, 0);

    m_splitter = new QSplitter(Qt::Horizontal, basePanel);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    baseLayout->addWidget(m_splitter);

    m_treeView = new TTreeView(m_splitter);
    m_treeView->SetImages(&m_smallObjectImages);
    m_treeView->setItemDelegate(new TFolderDelegate(
        this,
        [this](const QModelIndex& index) {
            TTreeNode* node = m_treeView->NodeAt(index);
            return node ? node->Folder() : nullptr;
        },
        m_treeView));

    auto* clientPanel = new QWidget(m_splitter);
    clientPanel->setObjectName(QStringLiteral("ClientPanel"));
    auto* clientLayout = new QVBoxLayout(clientPanel);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    m_dialogSplitter = new QSplitter(Qt::Vertical, clientPanel);
    m_dialogSplitter->setObjectName(QStringLiteral("DialogSplitter"));
    m_dialogSplitter->setChildrenCollapsible(false);
    m_dialogSplitter->setHandleWidth(4);
    clientLayout->addWidget(m_dialogSplitter);

    m_listView = new TListView(m_dialogSplitter);
    m_listView->SetSmallImages(&m_smallObjectImages);
    m_listView->SetLargeImages(&m_largeObjectImages);
    m_listView->ReportView()->setItemDelegate(new TFolderDelegate(
        this,
        [this](const QModelIndex& index) -> TCustomFolder* {
            TListItem* item = m_listView->ItemAt(index);
            auto* row = item ? dynamic_cast<TSubfolderItem*>(item->Data()) : nullptr;
            return row ? row->Subfolder() : nullptr;
        },
        m_listView));
    m_listView->hide();

    m_dialogView = new QScrollArea(m_dialogSplitter);
    m_dialogView->setObjectName(QStringLiteral("DialogView"));
    m_dialogView->setWidgetResizable(true);
    m_dialogView->setFrameShape(QFrame::NoFrame);
    m_pageHost = new QWidget;
    m_pageHost->setObjectName(QStringLiteral("PageHost"));
    m_pageLayout = new QVBoxLayout(m_pageHost);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    // The page area holds its one host widget for the window's lifetime: setWidget would free it.
    m_dialogView->setWidget(m_pageHost);
    m_dialogView->hide();

    m_dialogSplitter->setStretchFactor(0, 0);
    m_dialogSplitter->setStretchFactor(1, 1);
    m_dialogSplitter->setSizes({256, 300});
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({257, 543});
    setCentralWidget(basePanel);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    m_statusPanel = new QLabel(status);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    status->addWidget(m_statusPanel, 1);
    setStatusBar(status);

    resize(800, 560);

    connect(m_treeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { treeCurrentChanged(current); });
    connect(m_treeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        runGuarded([&] {
            TTreeNode* node = TTreeView::Node(item);
            if (node && node->Folder())
                node->Folder()->SetSubfoldersLoaded(true);
        });
    });
    // Commands are enabled by state that changes with everything the user does: bring them up to date
    // whenever the event queue has drained.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!m_destroying)
                runGuarded([this] { UpdateActions(); });
        });
    }
}

QAction* TConfigFrame::CreateAction(const QString& name, const QString& caption, const QString& hint,
                                    std::function<void()> execute)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(GetShortHint(hint));
    // The whole hint travels as the status tip; the status bar shows its long part (AppHint).
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [this, action, execute = std::move(execute)] {
        runGuarded([&] {
            UpdateActions();
            if (action->isEnabled())
                execute();
        });
        runGuarded([this] { UpdateActions(); });
    });
    return action;
}

void TConfigFrame::createActions()
{
    m_acFileNew = CreateAction(QStringLiteral("acFileNew"), QStringLiteral("Создать"),
                               QStringLiteral("Создать"), [this] { NewFile(); });
    m_acFileOpen = CreateAction(QStringLiteral("acFileOpen"), QStringLiteral("Открыть..."),
                                QStringLiteral("Открыть"), [this] {
                                    if (m_openDialog.Execute(this))
                                        OpenFile(m_openDialog.FileName());
                                });
    m_acFileSave = CreateAction(QStringLiteral("acFileSave"), QStringLiteral("Сохранить"),
                                QStringLiteral("Сохранить"), [this] { Save(); });
    m_acFileSaveAs = CreateAction(QStringLiteral("acFileSaveAs"), QStringLiteral("Сохранить как..."),
                                  QStringLiteral("Сохранить как"), [this] { SaveAs(); });
    m_acEditApply = CreateAction(QStringLiteral("acEditApply"), QStringLiteral("Применить"),
                                 QStringLiteral("Применить"), [this] { ApplyChanges(); });
    m_acEditCancel = CreateAction(QStringLiteral("acEditCancel"), QStringLiteral("Отменить"),
                                  QStringLiteral("Вернуть"), [this] { CancelChanges(); });
    m_saveDialog.SetOverwritePrompt(true);
}

void TConfigFrame::UpdateActions()
{
    m_acFileSave->setEnabled(m_modified || m_pageModified);
    m_acEditApply->setEnabled(m_pageModified);
    m_acEditCancel->setEnabled(m_pageModified);
}

// --- Registry

void TConfigFrame::RegisterObject(int kind, const QString& caption, int imageIndex, int selectedIndex)
{
    auto descriptor = std::make_unique<TObjectDescriptor>();
    descriptor->Kind = kind;
    descriptor->Caption = caption;
    descriptor->ImageIndex = imageIndex;
    descriptor->SelectedIndex = selectedIndex;
    m_descriptors.push_back(std::move(descriptor));
}

void TConfigFrame::RegisterCreation(int kind, const std::vector<int>& parentKinds, int group)
{
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    descriptor.Creatable = true;
    descriptor.Group = group;
    descriptor.ParentKinds.insert(descriptor.ParentKinds.end(), parentKinds.begin(), parentKinds.end());
}

TFolderView* TConfigFrame::CreateView(const std::vector<TColumnDef>& columns)
{
    auto view = std::make_unique<TFolderView>();
    for (const TColumnDef& c : columns)
        view->AddColumn(c.Id, c.Caption, c.Width, c.Alignment);
    m_views.push_back(std::move(view));
    return m_views.back().get();
}

void TConfigFrame::AssignView(const std::vector<int>& kinds, TFolderView* view)
{
    for (int kind : kinds)
        GetDescriptor(kind).View = view;
}

void TConfigFrame::AddObjectAction(int kind, QAction* action, bool inCreateMenu)
{
    GetDescriptor(kind).Actions.push_back(TObjectAction{action, inCreateMenu});
}

TPropertyFrame* TConfigFrame::RegisterPage(int kind, const std::type_info& pageClass,
                                           const std::function<TPropertyFrame*()>& create)
{
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    TPropertyFrame* page = FindPageByClass(pageClass);
    if (!page)
        page = createPage(create);
    descriptor.Page = page;
    return page;
}

TPropertyFrame* TConfigFrame::createPage(const std::function<TPropertyFrame*()>& create)
{
    TPropertyFrame* page = create();
    page->hide();
    page->setParent(m_pageHost);
    page->SetConfigFrame(this);
    m_pageLayout->addWidget(page);
    page->hide();
    m_pages.push_back(page);
    return page;
}

void TConfigFrame::AddRootFolder(TCustomFolder* folder)
{
    folder->SetObserver(this);
    m_rootFolders.push_back(folder);
}

TObjectDescriptor* TConfigFrame::FindDescriptor(int kind) const
{
    for (const auto& descriptor : m_descriptors) {
        if (descriptor->Kind == kind)
            return descriptor.get();
    }
    return nullptr;
}

TObjectDescriptor& TConfigFrame::GetDescriptor(int kind) const
{
    TObjectDescriptor* descriptor = FindDescriptor(kind);
    if (!descriptor)
        throw Exception(Format(kDescriptorNotFound, kind));
    return *descriptor;
}

TPropertyFrame* TConfigFrame::FindPageByClass(const std::type_info& pageClass) const
{
    for (TPropertyFrame* page : m_pages) {
        if (typeid(*page) == pageClass)
            return page;
    }
    return nullptr;
}

TCustomFolder* TConfigFrame::FindRootFolder(int kind) const
{
    for (TCustomFolder* folder : m_rootFolders) {
        if (folder->GetKind() == kind)
            return folder;
    }
    return nullptr;
}

bool TConfigFrame::HasPage() const
{
    if (!m_folder)
        return false;
    const TObjectDescriptor* descriptor = FindDescriptor(m_folder->GetKind());
    return descriptor && descriptor->Page;
}

// --- Overridable operations

void TConfigFrame::DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder)
{
    if (folder == m_folder)
        option.font.setBold(m_pageModified);
}

TCustomFolder* TConfigFrame::FindCreateTarget(int kind, TCustomFolder* folder)
{
    const TObjectDescriptor& descriptor = GetDescriptor(kind);
    if (!descriptor.Creatable)
        return nullptr;
    const std::vector<int>& parents = descriptor.ParentKinds;
    for (TCustomFolder* f = folder; f; f = f->Parent()) {
        if (std::find(parents.begin(), parents.end(), f->GetKind()) != parents.end())
            return f;
    }
    if (parents.size() == 1)
        return FindRootFolder(parents.front());
    return nullptr;
}

TPropertyFrame* TConfigFrame::GetFolderPage(TCustomFolder* folder)
{
    return GetDescriptor(folder->GetKind()).Page;
}

bool TConfigFrame::CanCreate(int kind)
{
    return FindCreateTarget(kind, m_folder) != nullptr;
}

void TConfigFrame::ClearRootFolders()
{
    // Taken out first: freeing a root reports it back through FolderDestroyed.
    const std::vector<TCustomFolder*> roots = std::exchange(m_rootFolders, {});
    for (TCustomFolder* root : roots)
        delete root;
}

void TConfigFrame::CreateObject(TCustomFolder*, int)
{
    throw Exception(kCannotCreate);
}

void TConfigFrame::MoveObject(TCustomFolder*, TCustomFolder*)
{
    throw Exception(kCannotMove);
}

TCustomFolder* TConfigFrame::CopyObject(TCustomFolder*, TCustomFolder*)
{
    throw Exception(kCannotCopy);
}

void TConfigFrame::LoadDocument(const QString&) {}

void TConfigFrame::SaveDocument(const QString&) {}

void TConfigFrame::LeaveFolder(TCustomFolder*) {}

void TConfigFrame::AfterApply(TCustomFolder*) {}

void TConfigFrame::AfterCancel(TCustomFolder*) {}

void TConfigFrame::ShiftObject(int delta, TCustomFolder* folder)
{
    if (auto* f = dynamic_cast<TFolder*>(folder))
        f->MoveItem(delta);
}

void TConfigFrame::OpenStartDocument()
{
    NewFile();
}

void TConfigFrame::UpdateCaption()
{
    const QString& title = Application().Title();
    setWindowTitle(m_fileName.isEmpty() ? title : title + QStringLiteral(" - ") + m_fileName);
}

void TConfigFrame::ApplyChanges()
{
    if (!m_page)
        return;
    if (m_page->GetModified())
        m_page->ApplyChanges();
    AfterApply(m_folder);
    SetPageModified(false);
    m_modified = true;
}

void TConfigFrame::CancelChanges()
{
    if (!m_page)
        return;
    m_page->Reload();
    AfterCancel(m_folder);
    SetPageModified(false);
}

void TConfigFrame::InitFrame()
{
    setWindowTitle(Application().Title());
    Application().SetHintHandler([this] { AppHint(); });
    m_hintHandlerInstalled = true;
    AppHint();
    m_showProperties = true;
    try {
        OpenStartDocument();
    } catch (...) {
        // A start document that cannot be shown is not worth a message: the user gets an empty one.
        NewFile();
    }
}

bool TConfigFrame::CloseQuery()
{
    if (!m_modified && !m_pageModified)
        return true;
    const QString name = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
    const QMessageBox::StandardButton answer = Application().MessageBox(
        Format(kConfigChanged, name), Application().Title(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning);
    if (answer == QMessageBox::Yes)
        return Save();
    if (answer == QMessageBox::No) {
        CancelChanges();
        return true;
    }
    return false;
}

void TConfigFrame::FormClose()
{
    ApplyChanges();
    if (m_currentView)
        m_currentView->SaveLayout();
}

// --- Window core

void TConfigFrame::ShowFolder(TCustomFolder* folder)
{
    if (folder == m_folder)
        return;
    m_treeView->CancelEdit();
    const FlagGuard changing(m_changing);
    if (m_folder) {
        if (m_pageModified)
            ApplyChanges();
        m_folder->ClearItems();
        LeaveFolder(m_folder);
    }
    m_folder = folder;
    m_survivor = nullptr;
    showContents(folder);
}

void TConfigFrame::showContents(TCustomFolder* folder)
{
    const FlagGuard changing(m_changing);
    m_listView->Clear();
    selectFolderNode(folder);
    if (folder)
        folder->LoadItems();

    const TObjectDescriptor* descriptor = folder ? &GetDescriptor(folder->GetKind()) : nullptr;
    SetView(folder ? folder->GetView() : nullptr);
    SetPage(folder ? GetFolderPage(folder) : nullptr);
    m_listView->setVisible(descriptor && descriptor->View);
    m_dialogView->setVisible(!descriptor || (descriptor->Page && m_showProperties) || !descriptor->View);
    UpdateLayout();

    if (m_page) {
        m_page->Image()->setPixmap(m_largeObjectImages.Pixmap(folder->GetImageIndex()));
        m_page->SetFolder(folder);
        SetPageModified(false);
    }
    UpdateActions();
}

void TConfigFrame::selectFolderNode(TCustomFolder* folder)
{
    const FlagGuard changing(m_changing);
    if (folder && folder->Node()) {
        m_treeView->setCurrentItem(folder->Node());
        m_treeView->scrollToItem(folder->Node());
    } else {
        m_treeView->setCurrentItem(nullptr);
        m_treeView->clearSelection();
    }
}

void TConfigFrame::NavigateTo(TCustomFolder* folder)
{
    ShowFolder(folder);
    if (!folder)
        return;
    m_history.resize(size_t(m_historyIndex + 1));
    m_history.push_back(folder);
    m_historyIndex = int(m_history.size()) - 1;
}

void TConfigFrame::SetPageModified(bool value)
{
    if (value != m_pageModified) {
        m_pageModified = value;
        m_treeView->viewport()->update();
    }
    UpdateActions();
}

void TConfigFrame::SetView(TFolderView* view)
{
    if (view == m_currentView)
        return;
    if (m_currentView)
        m_currentView->SaveLayout();
    m_currentView = view;
    if (view)
        view->ApplyTo(m_listView);
}

void TConfigFrame::SetPage(TPropertyFrame* page)
{
    if (page == m_page)
        return;
    if (m_page)
        m_page->hide();
    m_page = page;
    if (m_page)
        m_page->show();
}

void TConfigFrame::UpdateLayout()
{
    // A page is always shown from its top left corner. The splitter between the list and the page area
    // shows its handle only while both are visible.
    m_dialogView->horizontalScrollBar()->setValue(0);
    m_dialogView->verticalScrollBar()->setValue(0);
}

void TConfigFrame::CloseDocument()
{
    m_history.clear();
    m_historyIndex = -1;
    SetView(nullptr);
    SetPage(nullptr);
    ShowFolder(nullptr);
    ClearRootFolders();
}

void TConfigFrame::ShowDocument()
{
    CloseDocument();
    CreateRootFolders();
    if (m_rootFolders.empty())
        return;
    TCustomFolder* first = m_rootFolders.front();
    NavigateTo(first);
    first->SetExpanded(true);
}

void TConfigFrame::NewFile()
{
    if ((m_modified || m_pageModified) && !CloseQuery())
        return;
    CloseDocument();
    m_fileName.clear();
    NewDocument();
    m_untitled = true;
    m_modified = false;
    UpdateCaption();
    ShowDocument();
}

void TConfigFrame::OpenFile(const QString& fileName)
{
    if ((m_modified || m_pageModified) && !CloseQuery())
        return;
    CloseDocument();
    try {
        LoadDocument(fileName);
    } catch (...) {
        m_fileName.clear();
        m_untitled = true;
        m_modified = false;
        NewFile();
        throw;
    }
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
    UpdateCaption();
    ShowDocument();
}

bool TConfigFrame::Save()
{
    ApplyChanges();
    if (m_untitled)
        return SaveAs();
    SaveToFile(m_fileName);
    return true;
}

bool TConfigFrame::SaveAs()
{
    ApplyChanges();
    m_saveDialog.SetFileName(m_fileName);
    if (!m_saveDialog.Execute(this))
        return false;
    SaveToFile(m_saveDialog.FileName());
    return true;
}

void TConfigFrame::SaveToFile(const QString& fileName)
{
    ApplyChanges();
    // A failed save raises here and leaves the name and the flags as they were.
    SaveDocument(fileName);
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
    UpdateCaption();
}

void TConfigFrame::AppHint()
{
    const QString hint = GetLongHint(Application().Hint());
    m_statusPanel->setText(hint.isEmpty() ? kReady : hint);
}

// --- Events

bool TConfigFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TConfigFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // Runs once the window has been shown and painted.
    QMetaObject::invokeMethod(
        this, [this] { runGuarded([this] { InitFrame(); }); }, Qt::QueuedConnection);
}

void TConfigFrame::closeEvent(QCloseEvent* event)
{
    bool close = false;
    runGuarded([&] {
        UpdateActions();
        if (CloseQuery()) {
            FormClose();
            close = true;
        }
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

void TConfigFrame::treeCurrentChanged(QTreeWidgetItem* current)
{
    TTreeNode* node = TTreeView::Node(current);
    if (!node || m_changing || m_destroying)
        return;
    TCustomFolder* folder = node->Folder();
    if (!folder || folder == m_folder)
        return;
    try {
        if (m_pageModified)
            ApplyChanges();
        NavigateTo(folder);
    } catch (const std::exception& e) {
        // The page stays on the folder it shows, and so must the tree: a following command acts on the
        // selected node.
        selectFolderNode(m_folder);
        Application().HandleException(e);
    }
    runGuarded([this] { UpdateActions(); });
}

void TConfigFrame::FolderDestroyed(TCustomFolder* folder)
{
    m_rootFolders.erase(std::remove(m_rootFolders.begin(), m_rootFolders.end(), folder), m_rootFolders.end());
    if (m_destroying) {
        if (folder == m_folder)
            m_folder = nullptr;
        return;
    }

    int removedBefore = 0;
    for (int i = 0; i < int(m_history.size()) && i <= m_historyIndex; ++i) {
        if (m_history[size_t(i)] == folder)
            ++removedBefore;
    }
    m_history.erase(std::remove(m_history.begin(), m_history.end(), folder), m_history.end());
    m_historyIndex = std::min(m_historyIndex - removedBefore, int(m_history.size()) - 1);
    if (m_historyIndex < 0 && !m_history.empty())
        m_historyIndex = 0;

    for (TPropertyFrame* page : m_pages) {
        if (page->Folder() == folder)
            page->forgetFolder();
    }

    if (folder == m_survivor)
        m_survivor = folder->Parent();
    if (folder == m_folder) {
        // Edits of a freed object have nowhere to go.
        m_folder = nullptr;
        SetPage(nullptr);
        SetPageModified(false);
        m_survivor = folder->Parent();
        // The folder may be freed from deep inside a folder operation; show what is left once it is over.
        QMetaObject::invokeMethod(
            this, [this] { showSurvivor(); }, Qt::QueuedConnection);
    }
}

void TConfigFrame::showSurvivor()
{
    if (m_folder || m_destroying) {
        m_survivor = nullptr;
        return;
    }
    TCustomFolder* survivor = std::exchange(m_survivor, nullptr);
    runGuarded([&] {
        if (survivor)
            NavigateTo(survivor);
        else
            showContents(nullptr);
    });
}

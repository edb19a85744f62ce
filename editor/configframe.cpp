/*
 * Runs the editor's main window: a tree of the document's folders on the left, and on the right a
 * list of the current folder's items above a scrollable property page. Each object kind is
 * registered as a descriptor giving its caption, images, creation rules, list view and page class;
 * showing a folder looks up that descriptor to choose the list columns, the page and which of the
 * two areas is visible. Navigation goes through ShowFolder and NavigateTo, with a back/forward
 * history, and unapplied page edits are applied before the shown folder changes. Commands are
 * QActions whose enabled state UpdateActions recomputes before and after each command and whenever
 * the event loop goes idle after activity. Folders report their own destruction through
 * FolderDestroyed, which repairs the history and pages and later shows the nearest surviving
 * parent.
 */
#include "editor/configframe.h"

#include "editor/actionimages.h"
#include "editor/activityfilter.h"
#include "editor/application.h"
#include "editor/collectionfolder.h"
#include "editor/folder.h"
#include "editor/folderdelegate.h"
#include "editor/folderview.h"
#include "editor/itemsizes.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "editor/pageapply.h"
#include "editor/propertyframe.h"
#include "editor/treeview.h"
#include "editor/windowfit.h"
#include "model/helpers.h"
#include "model/sysutils.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Caption of each of the three create submenus buildMenus makes.
const QString kCreateMenu = QStringLiteral("Создать");

// Images of the commands: their indexes in the list loadEditorActionImages fills.
enum ActionImage {
    // Values start at zero and follow the list's order, so an entry added here must match an image
    // added there at the same place.
    imgNew,
    imgOpen,
    imgSave,
    imgBack,
    imgForward,
    imgLevelUp,
    imgRefresh,
    imgLargeIcons,
    imgSmallIcons,
    imgList,
    imgReport,
    imgDelete,
    imgProperties,
    imgUp,
    imgDown,
};

} // namespace

// Only builds widgets and commands; the registry, the object bar and the create menus' contents
// come from Init.
TConfigFrame::TConfigFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ConfigFrame"));
    buildControls();
    createActions();
}

TConfigFrame::~TConfigFrame()
{
    // Set first so that treeCurrentChanged, FolderDestroyed, event() and the idle handler skip
    // their normal work while folders and widgets are torn down below.
    m_destroying = true;
    // It reads members that go before the window's children do.
    qApp->removeEventFilter(m_activityFilter);
    // The application's hint handler captures this window, so it is removed only when InitFrame
    // installed it.
    if (m_hintHandlerInstalled)
        Application().SetHintHandler({});
    // Frees the root folders; with m_destroying set, FolderDestroyed only drops them from the root
    // list and clears m_folder.
    CloseDocument();
    m_page = nullptr;
    // Pages are deleted here, while the page host still exists; deleting a child widget removes it
    // from its parent, so the widget tree does not free them again.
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
    // GetDescriptor throws for a kind that is not registered, so the registry must be filled
    // before anything built from it: the object bar, the create menus and the command states.
    RegisterObjects();
    FormCreate();
    BuildObjectBar();
    UpdateObjectBar();
    for (QMenu* menu : m_createMenus)
        BuildCreateMenu(menu);
    UpdateActions();
}

void TConfigFrame::buildControls()
{
    // The window is a horizontal splitter with the tree beside a client panel; the client panel
    // holds a vertical splitter with the list above the page area.
    auto* basePanel = new QWidget(this);
    basePanel->setObjectName(QStringLiteral("BasePanel"));
    auto* baseLayout = new QHBoxLayout(basePanel);
    baseLayout->setContentsMargins(0, 0, 0, 0);

    m_splitter = new QSplitter(Qt::Horizontal, basePanel);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    baseLayout->addWidget(m_splitter);

    // The list's report shows the captions of the tree's nodes once more; its icon view wraps them.
    const auto captionSizes = std::make_shared<TItemSizes>();
    m_treeView = new TTreeView(m_splitter);
    m_treeView->SetImages(&m_smallObjectImages);
    // The delegate finds the folder of a tree row through its node, and a finished in-place edit
    // is routed to treeNodeRenamed as a command.
    m_treeView->setItemDelegate(new TFolderDelegate(
        this,
        [this](const QModelIndex& index) {
            TTreeNode* node = m_treeView->NodeAt(index);
            return node ? node->Folder() : nullptr;
        },
        [this](const QModelIndex& index, const QString& text) {
            if (TTreeNode* node = m_treeView->NodeAt(index))
                runCommand([&] { treeNodeRenamed(node, text); });
        },
        m_treeView, captionSizes));
    // Drag-over only asks dragOver for an answer; the drop itself runs as a command, like other
    // user actions here.
    m_treeView->SetDragOverHandler(
        [this](QWidget* source, TTreeNode* node) { return dragOver(source, node); });
    m_treeView->SetDropHandler(
        [this](QWidget* source, TTreeNode* node) { runCommand([&] { dropOn(source, node); }); });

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
    // Maps a list row to the subfolder it stands for; rows whose data is not a TSubfolderItem, or
    // that have no data, give null, so the delegate treats them as plain rows.
    const auto rowFolder = [this](const QModelIndex& index) -> TCustomFolder* {
        TListItem* item = m_listView->ItemAt(index);
        auto* row = item ? dynamic_cast<TSubfolderItem*>(item->Data()) : nullptr;
        return row ? row->Subfolder() : nullptr;
    };
    const auto rowRenamed = [this](const QModelIndex& index, const QString& text) {
        if (TListItem* item = m_listView->ItemAt(index))
            runCommand([&] { listItemRenamed(item, text); });
    };
    m_listView->ReportView()->setItemDelegate(
        new TFolderDelegate(this, rowFolder, rowRenamed, m_listView, captionSizes));
    // The icon view's delegate gets no shared caption sizes, unlike the tree and the report view.
    m_listView->IconView()->setItemDelegate(new TFolderDelegate(this, rowFolder, rowRenamed, m_listView));
    // The list's sort uses CompareListItems, which reads the sort column and direction kept by
    // this window.
    m_listView->SetCompare([this](const TListItem* a, const TListItem* b) { return CompareListItems(a, b); });
    // Hidden until showContents decides from the shown folder's descriptor whether a list is
    // wanted.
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
    // Hidden until showContents decides whether the page area is shown.
    m_dialogView->hide();

    // The fitter keeps references to the window, both splitters, the list and the page area; the
    // splitters' resize events reach it through eventFilter.
    m_fit = std::make_unique<TWindowFit>(*this, *m_splitter, *m_dialogSplitter, *m_listView, *m_dialogView);
    m_dialogSplitter->installEventFilter(this);
    m_splitter->installEventFilter(this);
    setCentralWidget(basePanel);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    // The single status panel shows the long part of the application's current hint, set by
    // AppHint.
    m_statusPanel = new QLabel(status);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    status->addWidget(m_statusPanel, 1);
    setStatusBar(status);

    resize(800, 560);

    // treeCurrentChanged ignores changes made while m_changing is set, so only the user's
    // selection navigates.
    connect(m_treeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { treeCurrentChanged(current); });
    // The tree reports the request position in viewport coordinates, which must be mapped to
    // global ones; the list already gives a global position.
    connect(m_treeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_treePopup->popup(m_treeView->viewport()->mapToGlobal(pos)); });
    connect(m_listView, &TListView::contextMenuRequested, this,
            [this](const QPoint& globalPos) { m_listPopup->popup(globalPos); });
    connect(m_listView, &TListView::columnClicked, this, [this](int column) {
        // The column's tag is its place in the applied view, which is what the sort column counts.
        runCommand([&] { SortBy(m_listView->Column(column).tag); });
    });
    connect(m_listView, &TListView::itemDoubleClicked, this, [this](TListItem* item) {
        runCommand([&] {
            // A subfolder row shows its folder through ShowFolder, which does not add an entry to
            // the history; any other row opens itself.
            TFolderItem* row = item->Data();
            if (!row)
                return;
            if (auto* subfolderRow = dynamic_cast<TSubfolderItem*>(row)) {
                if (subfolderRow->Subfolder())
                    ShowFolder(subfolderRow->Subfolder());
            } else {
                row->Open();
            }
        });
    });
    // Expanding a node marks its folder's subfolders as loaded.
    connect(m_treeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        runGuarded([&] {
            TTreeNode* node = TTreeView::Node(item);
            if (node && node->Folder())
                node->Folder()->SetSubfoldersLoaded(true);
        });
    });
    // Commands are enabled by state that changes with everything the user does: bring them up to date
    // whenever the event queue has drained after an event (other than for a quiet object) was delivered.
    m_activityFilter = new TActivityFilter(this, m_quietObjects, m_actionsStale);
    qApp->installEventFilter(m_activityFilter);
    // There may be no dispatcher, in which case commands are only refreshed by CreateAction and
    // explicit calls.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // std::exchange clears the flag as it tests it, so each burst of activity causes one
            // update when the queue drains, and none after the window starts being destroyed.
            if (m_destroying || !std::exchange(m_actionsStale, false))
                return;
            runGuarded([this] { UpdateActions(); });
        });
    }
}

// Makes a window-owned command from a hint of the form "short|long" and a function to run when it
// is triggered.
QAction* TConfigFrame::CreateAction(const QString& name, const QString& caption, const QString& hint,
                                    std::function<void()> execute)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // The tooltip gets only the short part of the hint.
    action->setToolTip(GetShortHint(hint));
    // The whole hint travels as the status tip; the status bar shows its long part (AppHint).
    action->setStatusTip(hint);
    // Command state is refreshed before running, so a shortcut pressed while the states were stale
    // cannot run a disabled command, and again afterwards, because the command usually changes
    // what is enabled.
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
    // Must be loaded before any icon is taken from it and before buildToolBar reads its size.
    loadEditorActionImages(m_actionImages);
    const auto image = [this](QAction* action, int index) { action->setIcon(m_actionImages.Icon(index)); };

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
    m_acFileExit = CreateAction(QStringLiteral("acFileExit"), QStringLiteral("Выход"),
                                QStringLiteral("Выход"), [this] { close(); });
    // The main window binds the About box to it.
    m_acHelpAbout = CreateAction(QStringLiteral("acHelpAbout"), QStringLiteral("О программе..."),
                                 QStringLiteral("О программе"), [] {});
    // The selection this acts on is the focused list row or the current folder, as UpdateActions
    // decides.
    m_acEditDelete =
        CreateAction(QStringLiteral("acEditDelete"), QStringLiteral("Удалить"),
                     QStringLiteral("Удалить|Удаление выделенного объекта"), [this] { deleteSelected(); });
    m_acEditRename = CreateAction(QStringLiteral("acEditRename"), QStringLiteral("Переименовать"),
                                  QStringLiteral("Переименовать|Переименование выделенного объекта"),
                                  [this] { renameSelected(); });
    m_acEditRename->setShortcut(QKeySequence(Qt::Key_F2));
    m_acEditDublicate = CreateAction(QStringLiteral("acEditDublicate"), QStringLiteral("Создать копию"),
                                     QString(), [this] { duplicate(); });

    // Exclusive, so checking one list style unchecks the others.
    m_viewStyles = new QActionGroup(this);
    m_viewStyles->setExclusive(true);
    struct Style
    {
        QAction** action;
        const char* name;
        const char* caption;
        const char* hint;
        int image;
    };
    // The entries' order is the order of TViewStyle values: each one's index is cast to a style
    // and stored as the action's data.
    const Style styles[] = {
        {&m_acViewLargeIcons, "acViewLargeIcons", "Большие значки",
         "Большие значки|Показывать список с большими значками", imgLargeIcons},
        {&m_acViewSmallIcons, "acViewSmallIcons", "Маленькие значки",
         "Маленькие значки|Показывать список с маленькими значками", imgSmallIcons},
        {&m_acViewList, "acViewList", "Список", "Список|Показывать объекты простым списком", imgList},
        {&m_acViewReport, "acViewReport", "Таблица", "Таблица|Показывать объекты в виде таблицы", imgReport},
    };
    // Four is the number of entries in styles.
    for (int tag = 0; tag < 4; ++tag) {
        const Style& st = styles[tag];
        QAction* action = CreateAction(QString::fromLatin1(st.name), QString::fromUtf8(st.caption),
                                       QString::fromUtf8(st.hint),
                                       [this, tag] { m_listView->SetViewStyle(TViewStyle(tag)); });
        // UpdateActions checks the action whose data equals the list's current style.
        action->setData(tag);
        action->setCheckable(true);
        image(action, st.image);
        m_viewStyles->addAction(action);
        *st.action = action;
    }

    // Enabled only when the current folder has a parent, and CreateAction runs nothing that is
    // disabled, so m_folder is set when this runs.
    m_acViewLevelUp =
        CreateAction(QStringLiteral("acViewLevelUp"), QStringLiteral("На уровень вверх"),
                     QStringLiteral("На уровень вверх"), [this] { ShowFolder(m_folder->Parent()); });
    m_acViewBack = CreateAction(QStringLiteral("acViewBack"), QStringLiteral("Назад"),
                                QStringLiteral("Назад"), [this] { goHistory(-1); });
    m_acViewForward = CreateAction(QStringLiteral("acViewForward"), QStringLiteral("Вперед"),
                                   QStringLiteral("Вперед"), [this] { goHistory(+1); });
    // Toggles whether the page area is shown beside the list for kinds that have both.
    m_acViewProperties =
        CreateAction(QStringLiteral("acViewProperties"), QStringLiteral("Свойства"),
                     QStringLiteral("Свойства"), [this] { SetShowProperties(!m_showProperties); });
    m_acViewProperties->setCheckable(true);
    m_acViewRefresh = CreateAction(QStringLiteral("acViewRefresh"), QStringLiteral("Обновить"),
                                   QStringLiteral("Обновить"), [this] { refresh(); });
    m_acViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_acViewUpNode = CreateAction(QStringLiteral("acViewUpNode"), QStringLiteral("Переместить вверх"),
                                  QStringLiteral("Перместить элемент выше"), [this] { shiftNode(-1); });
    m_acViewDownNode = CreateAction(QStringLiteral("acViewDownNode"), QStringLiteral("Переместить вниз"),
                                    QStringLiteral("Переместить элемент ниже"), [this] { shiftNode(+1); });

    image(m_acFileNew, imgNew);
    image(m_acFileOpen, imgOpen);
    image(m_acFileSave, imgSave);
    // The save-as command shares its picture with the down command.
    image(m_acFileSaveAs, imgDown);
    image(m_acEditDelete, imgDelete);
    image(m_acViewLevelUp, imgLevelUp);
    image(m_acViewBack, imgBack);
    image(m_acViewForward, imgForward);
    image(m_acViewProperties, imgProperties);
    image(m_acViewRefresh, imgRefresh);
    image(m_acViewUpNode, imgUp);
    image(m_acViewDownNode, imgDown);
    // Shortcuts work wherever the focus is in the window.
    addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));

    // The save dialog asks before replacing an existing file.
    m_saveDialog.SetOverwritePrompt(true);
    // Menus and toolbars are built last, since they hold the actions made above.
    buildMenus();
    buildToolBar();
}

void TConfigFrame::buildMenus()
{
    m_mainMenu = new QMenuBar(this);
    m_mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(m_mainMenu);

    m_fileMenu = m_mainMenu->addMenu(QStringLiteral("Файл"));
    m_fileMenu->setObjectName(QStringLiteral("FileMenu"));
    m_fileMenu->addAction(m_acFileNew);
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({m_acFileOpen, m_acFileSave, m_acFileSaveAs});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_acFileExit);

    // The edit menu and both pop-up menus: "Создать", the duplicate command, then the object commands of
    // the current kind, then the commands on the selection.
    const auto contextMenu = [this](QMenu* menu, const QString& createName, bool withApply) {
        QMenu* create = menu->addMenu(kCreateMenu);
        create->setObjectName(createName);
        connect(create, &QMenu::aboutToShow, this,
                [this, create] { runGuarded([&] { UpdateCreateMenu(create); }); });
        // Kept so Init can fill each create submenu through BuildCreateMenu.
        m_createMenus.push_back(create);
        menu->addAction(m_acEditDublicate);
        // The separator is recorded so InsertObjectActions can place the current kind's object
        // commands relative to it each time the menu opens.
        ObjectEntries entries;
        entries.before = menu->addSeparator();
        // Only the main edit menu carries the apply and cancel commands; the pop-up menus do not.
        if (withApply) {
            menu->addActions({m_acEditApply, m_acEditCancel});
            menu->addSeparator();
        }
        menu->addActions({m_acEditRename, m_acEditDelete});
        m_objectEntries.emplace_back(menu, entries);
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { runCommand([&] { InsertObjectActions(menu); }); });
    };

    m_objectMenu = m_mainMenu->addMenu(QStringLiteral("Правка"));
    m_objectMenu->setObjectName(QStringLiteral("ObjectMenu"));
    contextMenu(m_objectMenu, QStringLiteral("miCreate1"), true);

    m_viewMenu = m_mainMenu->addMenu(QStringLiteral("Вид"));
    m_viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    m_viewMenu->addActions({m_acViewBack, m_acViewForward, m_acViewLevelUp});
    m_viewMenu->addSeparator();
    m_viewMenu->addActions(m_viewStyles->actions());
    m_viewMenu->addSeparator();
    m_viewMenu->addActions({m_acViewRefresh, m_acViewProperties});

    m_helpMenu = m_mainMenu->addMenu(QStringLiteral("Справка"));
    m_helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    m_helpMenu->addAction(m_acHelpAbout);

    m_listPopup = new QMenu(this);
    m_listPopup->setObjectName(QStringLiteral("ListPopup"));
    contextMenu(m_listPopup, QStringLiteral("miCreate2"), false);
    m_treePopup = new QMenu(this);
    m_treePopup->setObjectName(QStringLiteral("TreePopup"));
    contextMenu(m_treePopup, QStringLiteral("miCreate3"), false);
}

void TConfigFrame::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(m_actionImages.Size());
    m_toolBar->addActions({m_acFileNew, m_acFileOpen, m_acFileSave});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acViewBack, m_acViewForward, m_acViewLevelUp});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acViewUpNode, m_acViewDownNode});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acEditDelete, m_acViewRefresh});
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_acViewProperties);
    m_toolBar->addSeparator();
    m_toolBar->addActions(m_viewStyles->actions());
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The object bar is sized for the small object images and stays empty here; Init fills it
    // through BuildObjectBar.
    m_objectBar = new QToolBar(this);
    m_objectBar->setObjectName(QStringLiteral("ObjectBar"));
    m_objectBar->setMovable(false);
    m_objectBar->setIconSize(m_smallObjectImages.Size());
    addToolBar(Qt::TopToolBarArea, m_objectBar);
}

void TConfigFrame::UpdateActions()
{
    // Each action is set once, to its final state: setting one on and off again within an update schedules
    // a repaint, and an update runs whenever the event loop is about to wait.
    const bool busy = IsBusy();
    // While busy, saving under the current name keeps everything in place; an untitled document would ask
    // for a new one first.
    m_acFileSave->setEnabled((m_modified || m_pageModified) && !(busy && m_untitled));
    m_acEditApply->setEnabled(m_pageModified);
    m_acEditCancel->setEnabled(m_pageModified && CanCancelChanges());

    // Delete and rename act on the first selected list row when the list has the focus, otherwise
    // on the current folder; rename also needs the list to be visible.
    const bool listFocused = listHasFocus();
    const TListItem* row = firstSelectedRow();
    const TFolderItem* folderRow = row ? row->Data() : nullptr;
    if (listFocused)
        m_acEditDelete->setEnabled(!busy && folderRow && folderRow->CanDelete());
    else
        m_acEditDelete->setEnabled(!busy && m_folder && m_folder->CanDelete());
    if (listFocused && m_listView->isVisible())
        m_acEditRename->setEnabled(!busy && folderRow && folderRow->CanRename());
    else
        m_acEditRename->setEnabled(!busy && m_folder && m_folder->CanRename());
    // Duplicate needs a place where the current folder's kind can be created, found the same way
    // FindCreateTarget finds one.
    m_acEditDublicate->setEnabled(!busy && m_folder && CanCreate(m_folder->GetKind()));

    for (QAction* action : m_viewStyles->actions())
        action->setChecked(action->data().toInt() == int(m_listView->ViewStyle()));
    // History positions run from 0 to size minus one: with three entries and index 2, back is on
    // and forward is off.
    m_acViewLevelUp->setEnabled(m_folder && m_folder->Parent());
    m_acViewBack->setEnabled(m_historyIndex > 0);
    m_acViewForward->setEnabled(m_historyIndex < int(m_history.size()) - 1);

    const TObjectDescriptor* descriptor = m_folder ? FindDescriptor(m_folder->GetKind()) : nullptr;
    const bool page = descriptor && descriptor->PageClass;
    const bool view = descriptor && descriptor->View;
    // The toggle is offered only for kinds with both a page and a list; a kind with a page but no
    // list always shows its page, so its toggle shows checked but disabled.
    m_acViewProperties->setEnabled(page && view);
    m_acViewProperties->setChecked((page && m_showProperties) || (descriptor && !view));

    // Up and down are offered only where the document keeps an order the move changes.
    TTreeNode* node = m_treeView->Selected();
    const auto* nodeFolder = node ? dynamic_cast<const TFolder*>(node->Folder()) : nullptr;
    // Called only when nodeFolder is set, so node is not null; the sibling index is taken within
    // the parent, or among the tree's top-level items for a root. For index 0 of 3 siblings, up is
    // off (−1 < 0) and down is on (1 < 3).
    const auto hasSibling = [node](int delta) {
        QTreeWidgetItem* parent = node->parent();
        const QTreeWidget* tree = node->treeWidget();
        const int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        return index + delta >= 0 && index + delta < count;
    };
    m_acViewUpNode->setEnabled(nodeFolder && hasSibling(-1) && nodeFolder->CanMoveItem(-1));
    m_acViewDownNode->setEnabled(nodeFolder && hasSibling(+1) && nodeFolder->CanMoveItem(+1));

    // File and refresh commands are off while an operation runs.
    for (QAction* action : {m_acFileNew, m_acFileOpen, m_acFileSaveAs, m_acFileExit, m_acViewRefresh})
        action->setEnabled(!busy);
    // The object bar is refreshed on every update too, so its buttons follow the current folder.
    UpdateObjectBar();
}

bool TConfigFrame::listHasFocus() const
{
    return m_listView->HasFocus();
}

TListItem* TConfigFrame::firstSelectedRow() const
{
    return m_listView->Selected();
}

// --- The list's order

namespace {

// Reduces a difference to −1, 0 or 1; the callers compute differences in qint64 so that
// subtracting two ints cannot overflow.
int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Each text is split into a name and a number by SplitNameNumber, then the parts are compared by
// CompareNameNumber; only the sign of that result is kept.
int compareNatural(const QString& a, const QString& b)
{
    QString nameA, nameB;
    qint32 numberA = 0, numberB = 0;
    bool firstA = false, firstB = false;
    SplitNameNumber(a, nameA, numberA, firstA);
    SplitNameNumber(b, nameB, numberB, firstB);
    return sign(CompareNameNumber(nameA, numberA, firstA, nameB, numberB, firstB));
}

} // namespace

int TConfigFrame::CompareListItems(const TListItem* a, const TListItem* b) const
{
    // Called by the list while it sorts: a failing folder leaves the two rows where they are.
    try {
        // Two subfolder rows are ordered by kind, then by the text of the sort column; any other
        // pair, including a mixed one, is ordered by image index, then by caption. The direction
        // flips only the text comparisons, never the kind or image order.
        const auto* rowA = dynamic_cast<const TSubfolderItem*>(a->Data());
        const auto* rowB = dynamic_cast<const TSubfolderItem*>(b->Data());
        const TCustomFolder* folderA = rowA ? rowA->Subfolder() : nullptr;
        const TCustomFolder* folderB = rowB ? rowB->Subfolder() : nullptr;
        if (folderA && folderB) {
            // Widened before subtracting: for kinds INT_MAX and −1 the int difference would
            // overflow, while the qint64 one is positive.
            const int byKind = sign(qint64(folderA->GetKind()) - folderB->GetKind());
            if (byKind != 0)
                return byKind;
            // The columns come from the view of the folder the first row belongs to; m_sortColumn
            // indexes them, and an index past the last column makes the rows equal.
            const TFolderView* view = rowA->Folder() ? rowA->Folder()->GetView() : nullptr;
            if (!view || view->Count() <= m_sortColumn)
                return 0;
            const int id = view->Columns(m_sortColumn)->Id();
            const int byText = compareNatural(folderA->GetColumnText(id), folderB->GetColumnText(id));
            return m_sortAscending ? byText : -byText;
        }
        // Rows with data use the data's image and caption; rows without data fall back to what the
        // list item holds itself.
        const int imageA = a->Data() ? a->Data()->GetImageIndex() : a->ImageIndex();
        const int imageB = b->Data() ? b->Data()->GetImageIndex() : b->ImageIndex();
        const int byImage = sign(qint64(imageA) - imageB);
        if (byImage != 0)
            return byImage;
        const QString captionA = a->Data() ? a->Data()->GetCaption() : a->Caption();
        const QString captionB = b->Data() ? b->Data()->GetCaption() : b->Caption();
        const int byText = compareNatural(captionA, captionB);
        return m_sortAscending ? byText : -byText;
    } catch (...) {
        return 0;
    }
}

// --- Registry

void TConfigFrame::RegisterObject(int kind, const QString& caption, int imageIndex, int selectedIndex)
{
    // Kinds are not checked for duplicates: FindDescriptor returns the first descriptor registered
    // for a kind.
    auto descriptor = std::make_unique<TObjectDescriptor>();
    descriptor->Kind = kind;
    descriptor->Caption = caption;
    descriptor->ImageIndex = imageIndex;
    descriptor->SelectedIndex = selectedIndex;
    m_descriptors.push_back(std::move(descriptor));
}

void TConfigFrame::RegisterCreation(int kind, const std::vector<int>& parentKinds, int group)
{
    // Throws for a kind not registered yet. Parent kinds are appended, so repeated calls add up,
    // while the group is replaced.
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    descriptor.Creatable = true;
    descriptor.Group = group;
    descriptor.ParentKinds.insert(descriptor.ParentKinds.end(), parentKinds.begin(), parentKinds.end());
}

TFolderView* TConfigFrame::CreateView(const std::vector<TColumnDef>& columns)
{
    // Views are owned by m_views; the returned pointer stays valid until the destructor clears
    // that list.
    auto view = std::make_unique<TFolderView>();
    for (const TColumnDef& c : columns)
        view->AddColumn(c.Id, c.Caption, c.Width, c.Alignment);
    m_views.push_back(std::move(view));
    return m_views.back().get();
}

void TConfigFrame::AssignView(const std::vector<int>& kinds, TFolderView* view)
{
    // Several kinds can share one view; assigning to the same kind again replaces its view.
    for (int kind : kinds)
        GetDescriptor(kind).View = view;
}

void TConfigFrame::AddObjectAction(int kind, QAction* action, bool inCreateMenu)
{
    // The flag marks whether the action is also offered in the create menus.
    GetDescriptor(kind).Actions.push_back(TObjectAction{action, inCreateMenu});
}

void TConfigFrame::RegisterPage(int kind, const std::type_info& pageClass,
                                const std::function<TPropertyFrame*()>& create)
{
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    // Kinds with the same page class share one page: an existing page of that class is reused,
    // otherwise DescriptorPage creates one on first use.
    descriptor.PageClass = &pageClass;
    descriptor.CreatePage = create;
    descriptor.Page = FindPageByClass(pageClass);
}

TPropertyFrame* TConfigFrame::DescriptorPage(TObjectDescriptor& descriptor)
{
    // Looks again for a page of the class before creating one, because another kind with the same
    // page class may have created it since registration.
    if (!descriptor.Page && descriptor.PageClass) {
        descriptor.Page = FindPageByClass(*descriptor.PageClass);
        if (!descriptor.Page)
            descriptor.Page = createPage(descriptor.CreatePage);
    }
    return descriptor.Page;
}

TPropertyFrame* TConfigFrame::createPage(const std::function<TPropertyFrame*()>& create)
{
    // Hidden before reparenting so it does not appear on its own; the page is then placed in the
    // page host's layout and recorded in m_pages for lookup and for deletion in the destructor.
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
    // The observer link is how the folder reports its destruction to FolderDestroyed.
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
    // The exception message carries the kind that was not found.
    if (!descriptor)
        throw Exception(Format(kDescriptorNotFound, kind));
    return *descriptor;
}

TPropertyFrame* TConfigFrame::FindPageByClass(const std::type_info& pageClass) const
{
    for (TPropertyFrame* page : m_pages) {
        // Compares the dynamic type exactly, so a page of a derived class does not match its base
        // class.
        if (typeid(*page) == pageClass)
            return page;
    }
    return nullptr;
}

TCustomFolder* TConfigFrame::FindRootFolder(int kind) const
{
    for (TCustomFolder* folder : m_rootFolders) {
        // Returns the first root of the kind, or null when none is registered.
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
    return descriptor && descriptor->PageClass;
}

// --- Overridable operations

void TConfigFrame::DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder)
{
    // The current folder's caption is bold while its page has unapplied edits; SetPageModified
    // repaints the tree when that flag changes.
    if (folder == m_folder)
        option.font.setBold(m_pageModified);
}

TCustomFolder* TConfigFrame::FindCreateTarget(int kind, TCustomFolder* folder)
{
    // Throws for an unregistered kind.
    const TObjectDescriptor& descriptor = GetDescriptor(kind);
    if (!descriptor.Creatable)
        return nullptr;
    const std::vector<int>& parents = descriptor.ParentKinds;
    // Walks from the folder itself up through its parents and returns the first whose kind is an
    // allowed parent. With parent kinds {5}, a kind-7 folder under a kind-5 folder gives that
    // kind-5 folder; with no such ancestor, the root of kind 5 is used, or null when there is
    // none. With two or more parent kinds and no match, the answer is null.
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
    // Throws when the folder's kind is not registered, and gives null when the kind has no page
    // class.
    return DescriptorPage(GetDescriptor(folder->GetKind()));
}

bool TConfigFrame::CanCreate(int kind)
{
    // With no current folder the walk finds nothing, but a kind with exactly one parent kind can
    // still be created under that kind's root.
    return FindCreateTarget(kind, m_folder) != nullptr;
}

void TConfigFrame::ClearRootFolders()
{
    // Taken out first: freeing a root reports it back through FolderDestroyed.
    const std::vector<TCustomFolder*> roots = std::exchange(m_rootFolders, {});
    for (TCustomFolder* root : roots)
        delete root;
}

void TConfigFrame::CreateObject(TCustomFolder* parentFolder, int)
{
    // The base window can only add items to collection folders; the kind argument is not used
    // here.
    auto* collection = dynamic_cast<TCollectionFolder*>(parentFolder);
    if (!collection)
        throw Exception(kCannotCreate);
    // Loaded first, so that the new item gets exactly one folder.
    collection->SetSubfoldersLoaded(true);
    TCollectionItem* item = collection->AddItem();
    // Shown with ShowFolder, so the new item does not become a history entry.
    ShowFolder(collection->CreateItemFolder(item));
    m_modified = true;
}

void TConfigFrame::MoveObject(TCustomFolder*, TCustomFolder*)
{
    // The base window refuses moves; a derived window supplies them.
    throw Exception(kCannotMove);
}

TCustomFolder* TConfigFrame::CopyObject(TCustomFolder*, TCustomFolder*)
{
    // The base window refuses copies; a derived window supplies them.
    throw Exception(kCannotCopy);
}

// Hooks a derived window overrides; the base ones do nothing.
void TConfigFrame::LoadDocument(const QString&) {}

void TConfigFrame::SaveDocument(const QString&) {}

void TConfigFrame::LeaveFolder(TCustomFolder*) {}

void TConfigFrame::FolderShown(TCustomFolder*) {}

void TConfigFrame::AfterApply(TCustomFolder*) {}

void TConfigFrame::AfterCancel(TCustomFolder*) {}

void TConfigFrame::ShiftObject(int delta, TCustomFolder* folder)
{
    // Only TFolder folders can reorder their items; others are left alone.
    if (auto* f = dynamic_cast<TFolder*>(folder))
        f->MoveItem(delta);
}

void TConfigFrame::OpenStartDocument()
{
    // The default start document is an empty new one.
    NewFile();
}

void TConfigFrame::UpdateCaption()
{
    const QString& title = Application().Title();
    // The full path follows the application's title once the document has a file name.
    setWindowTitle(m_fileName.isEmpty() ? title : title + QStringLiteral(" - ") + m_fileName);
}

void TConfigFrame::ApplyChanges()
{
    // With no page shown there is nothing to apply. Otherwise the edits are written only if the
    // page reports changes, but the hook runs, the page flag is cleared and the document is marked
    // modified on every call.
    if (!m_page)
        return;
    if (m_page->GetModified())
        ApplyPageEdits(*this, *m_page);
    AfterApply(m_folder);
    SetPageModified(false);
    m_modified = true;
}

void TConfigFrame::CancelChanges()
{
    if (!m_page)
        return;
    // Reloads the page from its folder, dropping the edits.
    m_page->Reload();
    AfterCancel(m_folder);
    SetPageModified(false);
}

void TConfigFrame::InitFrame()
{
    setWindowTitle(Application().Title());
    // Installed once; the destructor removes it by checking m_hintHandlerInstalled.
    Application().SetHintHandler([this] { AppHint(); });
    m_hintHandlerInstalled = true;
    AppHint();
    // Set before the start document opens, so its first folder shows its page.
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
    // An untitled document passes an empty name to the message.
    const QString name = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
    const QMessageBox::StandardButton answer = Application().MessageBox(
        Format(kConfigChanged, name), Application().Title(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning);
    // Answering Yes saves; if the save dialog is cancelled, Save returns false and the close or
    // replace is called off.
    if (answer == QMessageBox::Yes)
        return Save();
    if (answer == QMessageBox::No) {
        // Answering No drops only the page's edits; the document's own changes are lost when the
        // caller closes or replaces it.
        CancelChanges();
        return true;
    }
    return false;
}

void TConfigFrame::FormClose()
{
    // Applies pending page edits and saves the list's column layout before the window closes.
    ApplyChanges();
    if (m_currentView)
        m_currentView->SaveLayout();
}

// --- Window core

void TConfigFrame::ShowFolder(TCustomFolder* folder)
{
    // Showing the folder already shown does nothing; showContents redraws the current folder.
    if (folder == m_folder)
        return;
    // Ends an unfinished in-place rename before the tree's selection moves.
    m_treeView->CancelEdit();
    // While set, tree selection changes made here are not taken as the user navigating.
    const QScopedValueRollback changing(m_changing, true);
    if (m_folder) {
        // Page edits are applied while the old folder and its items still exist.
        if (m_pageModified)
            ApplyChanges();
        m_folder->ClearItems();
        LeaveFolder(m_folder);
    }
    m_folder = folder;
    // A survivor queued by FolderDestroyed is dropped, so showSurvivor will not override this
    // choice.
    m_survivor = nullptr;
    showContents(folder);
}

void TConfigFrame::showContents(TCustomFolder* folder)
{
    const QScopedValueRollback changing(m_changing, true);
    // The list is cleared and the tree node selected before the folder loads its items, and the
    // items are sorted after loading.
    m_listView->Clear();
    selectFolderNode(folder);
    if (folder)
        folder->LoadItems();
    m_listView->Sort();

    // Throws for a folder of an unregistered kind.
    const TObjectDescriptor* descriptor = folder ? &GetDescriptor(folder->GetKind()) : nullptr;
    SetView(folder ? folder->GetView() : nullptr);
    SetPage(folder ? GetFolderPage(folder) : nullptr);
    m_listView->setVisible(descriptor && descriptor->View);
    // The page area is shown when there is no folder, when the kind has a page and properties are
    // on, or when the kind has no list, so the right side is never left empty.
    m_dialogView->setVisible(!descriptor || (descriptor->PageClass && m_showProperties) || !descriptor->View);
    UpdateLayout();

    if (m_page) {
        // The page shows the folder's image at the large size.
        m_page->Image()->setPixmap(m_largeObjectImages.Pixmap(folder->GetImageIndex()));
        m_page->SetFolder(folder);
        SetPageModified(false);
    }
    FolderShown(folder);
    UpdateObjectBar();
    UpdateActions();
}

void TConfigFrame::selectFolderNode(TCustomFolder* folder)
{
    const QScopedValueRollback changing(m_changing, true);
    if (folder && folder->Node()) {
        // The tree's current item and scroll follow the folder's node; a folder without a node
        // leaves no row selected.
        m_treeView->setCurrentItem(folder->Node());
        m_treeView->scrollToItem(folder->Node());
    } else {
        m_treeView->setCurrentItem(nullptr);
        m_treeView->clearSelection();
    }
}

void TConfigFrame::NavigateTo(TCustomFolder* folder)
{
    // The history keeps only entries up to the current one, then appends: with [A, B, C] at index
    // 0, navigating to D gives [A, D] at index 1. A null folder is shown but not recorded.
    ShowFolder(folder);
    if (!folder)
        return;
    m_history.resize(size_t(m_historyIndex + 1));
    m_history.push_back(folder);
    m_historyIndex = int(m_history.size()) - 1;
}

void TConfigFrame::SetPageModified(bool value)
{
    // The tree is repainted only when the flag changes, since the current folder's bold caption
    // depends on it; the commands are refreshed every time.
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
    // The previous view saves its column layout before the list takes the new one's columns.
    if (m_currentView)
        m_currentView->SaveLayout();
    m_currentView = view;
    if (view)
        view->ApplyTo(m_listView);
}

void TConfigFrame::SetPage(TPropertyFrame* page)
{
    // Only one page is visible at a time; the others stay hidden in the page host.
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
    m_fit->updateLayout(m_page);
}

bool TConfigFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Splitter resizes let the fitter keep the list above the page and the tree beside them in
    // proportion.
    if (watched == m_dialogSplitter && event->type() == QEvent::Resize)
        m_fit->fitListAbovePage(m_page);
    if (watched == m_splitter && event->type() == QEvent::Resize)
        m_fit->fitTreeBesidePage();
    return QMainWindow::eventFilter(watched, event);
}

void TConfigFrame::CloseDocument()
{
    // The history is cleared first, so FolderDestroyed has nothing to repair while roots are
    // freed; ShowFolder with null applies any pending edits first, and the roots are freed last.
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
    // A document without roots leaves the window empty.
    if (m_rootFolders.empty())
        return;
    TCustomFolder* first = m_rootFolders.front();
    // The first root becomes the first history entry and is expanded.
    NavigateTo(first);
    first->SetExpanded(true);
}

void TConfigFrame::NewFile()
{
    // The running operation still uses the document.
    if (IsBusy())
        return;
    if ((m_modified || m_pageModified) && !CloseQuery())
        return;
    // The old document is closed before NewDocument makes the new one.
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
    if (IsBusy())
        return;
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
    // An untitled document must get a name; cancelling the dialog returns false.
    if (m_untitled)
        return SaveAs();
    SaveToFile(m_fileName);
    return true;
}

bool TConfigFrame::SaveAs()
{
    if (IsBusy())
        return false;
    ApplyChanges();
    // The dialog starts at the current file name.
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
    // Only the long part of the hint is shown; an empty one shows the ready text.
    const QString hint = GetLongHint(Application().Hint());
    m_statusPanel->setText(hint.isEmpty() ? kReady : hint);
}

// --- Events

bool TConfigFrame::event(QEvent* event)
{
    // Status tips go to the application's hint instead of QMainWindow's status bar; the installed
    // handler then shows them through AppHint.
    if (event->type() == QEvent::StatusTip) {
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    const bool result = QMainWindow::event(event);
    // m_fit is null while buildControls is still adding children, and the fitter is left alone
    // once destruction starts.
    if (m_fit && !m_destroying)
        m_fit->windowEvent();
    return result;
}

void TConfigFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show is handled.
    if (m_activated)
        return;
    m_fit->firstShown(*event);
    m_activated = true;
    // Runs once the window has been shown and painted.
    QMetaObject::invokeMethod(
        this, [this] { runGuarded([this] { InitFrame(); }); }, Qt::QueuedConnection);
}

void TConfigFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // State changes can arrive before the fitter exists.
    if (m_fit)
        m_fit->windowStateChanged(*event);
}

void TConfigFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Resizes can arrive before the fitter exists.
    if (m_fit)
        m_fit->windowResized();
}

void TConfigFrame::closeEvent(QCloseEvent* event)
{
    // The close goes ahead only when the guarded block sets this; otherwise the event is ignored
    // and the window stays open.
    bool close = false;
    runGuarded([&] {
        UpdateActions();
        // The running operation still uses the document the window would free.
        if (IsBusy())
            return;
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
    // Programmatic selection changes and changes during destruction do not navigate.
    if (!node || m_changing || m_destroying)
        return;
    TCustomFolder* folder = node->Folder();
    if (!folder || folder == m_folder)
        return;
    try {
        // Edits go to the folder they were made on before another one is shown.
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
    // Leaves the root list whether or not the window is being destroyed.
    m_rootFolders.erase(std::remove(m_rootFolders.begin(), m_rootFolders.end(), folder), m_rootFolders.end());
    if (m_destroying) {
        if (folder == m_folder)
            m_folder = nullptr;
        return;
    }

    // Counts the entries up to the current one that point to the freed folder, then removes all of
    // its entries. With [A, B, A, C] at index 2 and A freed, two earlier entries go, giving [B, C]
    // at index 0.
    int removedBefore = 0;
    for (int i = 0; i < int(m_history.size()) && i <= m_historyIndex; ++i) {
        if (m_history[size_t(i)] == folder)
            ++removedBefore;
    }
    m_history.erase(std::remove(m_history.begin(), m_history.end(), folder), m_history.end());
    m_historyIndex = std::min(m_historyIndex - removedBefore, int(m_history.size()) - 1);
    // With [A] at index 0 and A freed, the history becomes empty and the index stays −1.
    if (m_historyIndex < 0 && !m_history.empty())
        m_historyIndex = 0;

    // Pages still bound to the folder forget it.
    for (TPropertyFrame* page : m_pages) {
        if (page->Folder() == folder)
            page->forgetFolder();
    }

    if (folder == m_deleting)
        m_deleting = nullptr;
    // If the folder chosen to be shown next is freed too, its parent takes its place.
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
    // Another folder was shown in the meantime, or the window is going away: the pending choice is
    // dropped.
    if (m_folder || m_destroying) {
        m_survivor = nullptr;
        return;
    }
    TCustomFolder* survivor = std::exchange(m_survivor, nullptr);
    runGuarded([&] {
        // Navigates to the survivor and adds it to the history, or shows an empty window when none
        // is left.
        if (survivor)
            NavigateTo(survivor);
        else
            showContents(nullptr);
    });
}

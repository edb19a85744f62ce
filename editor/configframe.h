#pragma once

#include "editor/application.h"
#include "editor/customfolder.h"
#include "editor/filedialog.h"
#include "editor/imagelist.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStyleOptionViewItem;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class TFolderView;
class TListItem;
class TListView;
class TPropertyFrame;
class TTreeNode;
class TTreeView;
class TWindowFit;

// An extra command of an object kind: in the "Создать" menus (InCreateMenu) or in the pop-up menus.
struct TObjectAction
{
    QAction* Action = nullptr;
    bool InCreateMenu = false;
};

// Everything the window knows about one kind of document object.
struct TObjectDescriptor
{
    QString Caption;
    int Kind = 0;
    // Kinds of folders under which an object of this kind may be created (and moved).
    std::vector<int> ParentKinds;
    // The page's class and how to build it; the page itself is built when the kind is first shown.
    const std::type_info* PageClass = nullptr;
    std::function<TPropertyFrame*()> CreatePage;
    TPropertyFrame* Page = nullptr; // not owned; null until built
    TFolderView* View = nullptr;    // not owned, may be shared
    bool Creatable = false;
    int Group = 0;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    std::vector<TObjectAction> Actions;
};

// One column of a view as CreateView takes it.
struct TColumnDef
{
    int Id = 0;
    QString Caption;
    int Width = 50;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// The explorer-style document window: the folder tree on the left, the list of the current folder's
// children above its property page on the right, menus, tool bars and a status bar. It knows nothing of what
// the document holds: a subclass registers the object kinds with their captions, images, columns and pages,
// builds the root folders and creates, loads and saves the document.
//
// Built in two steps: construct, then Init(), which runs the subclass's RegisterObjects and FormCreate.
class TConfigFrame : public QMainWindow, public TFolderObserver
{
    Q_OBJECT
public:
    explicit TConfigFrame(QWidget* parent = nullptr);
    ~TConfigFrame() override;

    void Init();

    // --- Registry of object kinds
    virtual void RegisterObject(int kind, const QString& caption, int imageIndex, int selectedIndex);
    virtual void RegisterCreation(int kind, const std::vector<int>& parentKinds, int group);
    TFolderView* CreateView(const std::vector<TColumnDef>& columns);
    void AssignView(const std::vector<int>& kinds, TFolderView* view);
    void AddObjectAction(int kind, QAction* action, bool inCreateMenu);
    // One page instance per page class, shared by every kind registered with that class. A page is built
    // when a folder of one of its kinds is first shown.
    template <class Page> void RegisterPage(int kind)
    {
        RegisterPage(kind, typeid(Page), [] { return new Page(); });
    }
    void RegisterPage(int kind, const std::type_info& pageClass,
                      const std::function<TPropertyFrame*()>& create);
    void AddRootFolder(TCustomFolder* folder);

    TObjectDescriptor* FindDescriptor(int kind) const;
    // Raises "Не найдено описание объекта %d" for an unregistered kind.
    TObjectDescriptor& GetDescriptor(int kind) const;
    // The built page of a class, null while none is built.
    TPropertyFrame* FindPageByClass(const std::type_info& pageClass) const;
    // The page of a kind, built now if it is not yet.
    TPropertyFrame* DescriptorPage(TObjectDescriptor& descriptor);
    TCustomFolder* FindRootFolder(int kind) const;
    bool HasPage() const;

    // --- Overridable operations
    // Adjusts how a node or a subfolder row is drawn; the current folder is bold while edits are pending.
    virtual void DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder);
    virtual TCustomFolder* FindCreateTarget(int kind, TCustomFolder* folder);
    virtual TPropertyFrame* GetFolderPage(TCustomFolder* folder);
    virtual bool CanCreate(int kind);
    virtual void CreateRootFolders() {}
    virtual void ClearRootFolders();
    virtual void RegisterObjects() {}
    // Runs inside Init() after RegisterObjects: pages and object commands are registered here.
    virtual void FormCreate() {}
    virtual void CreateObject(TCustomFolder* parentFolder, int kind);
    virtual void MoveObject(TCustomFolder* folder, TCustomFolder* target);
    virtual TCustomFolder* CopyObject(TCustomFolder* folder, TCustomFolder* target);
    virtual void NewDocument() {}
    virtual void LoadDocument(const QString& fileName);
    virtual void SaveDocument(const QString& fileName);
    virtual void LeaveFolder(TCustomFolder* folder);
    // The folder's contents and its page (bound and filled) are on show.
    virtual void FolderShown(TCustomFolder* folder);
    virtual void AfterApply(TCustomFolder* folder);
    virtual void AfterCancel(TCustomFolder* folder);
    virtual void ShiftObject(int delta, TCustomFolder* folder);
    virtual void OpenStartDocument();
    virtual void UpdateCaption();
    virtual void ApplyChanges();
    virtual void CancelChanges();
    virtual void InitFrame();
    // The save question; true when the document may be closed.
    virtual bool CloseQuery();
    virtual void FormClose();
    // Brings the commands' enabled state up to date; runs when the event queue drains, after ShowFolder
    // and SetPageModified, and around every command.
    virtual void UpdateActions();
    // True while a long operation works on the document or one of its objects and processes events
    // meanwhile: every command that could free the document or an object (New, Open, Save As, delete,
    // create, rename, move, refresh, closing the window) is refused until it ends.
    virtual bool IsBusy() const { return false; }
    // Whether "Отмена" may drop the page's edits now; a window whose cancel does more may refuse it.
    virtual bool CanCancelChanges() const { return true; }

    // --- Commands
    // Creates an object of kind in the nearest folder, from the current one upwards, that may hold it.
    void CreateChild(int kind);
    // Creatable kinds sorted by group, in registration order within a group.
    std::vector<TObjectDescriptor*> GetCreatableDescriptors() const;
    void BuildCreateMenu(QMenu* menu);
    // Shows exactly the entries of kinds that can be created where the user is.
    void UpdateCreateMenu(QMenu* menu);
    void BuildObjectBar();
    void UpdateObjectBar();
    // Puts the object commands of the current folder's kind into a context menu, replacing those put
    // there the previous time.
    void InsertObjectActions(QMenu* menu);
    void SetShowProperties(bool value);
    // A click on the header of the list column at position column of the view.
    void SortBy(int column);
    void SetSortAscending(bool value);
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }
    // The list's order: kinds (or images) always ascending, then captions in natural order in the sort
    // direction. Never throws.
    int CompareListItems(const TListItem* a, const TListItem* b) const;

    // --- Window core
    void ShowFolder(TCustomFolder* folder);
    void NavigateTo(TCustomFolder* folder);
    bool PageModified() const { return m_pageModified; }
    void SetPageModified(bool value);
    void SetView(TFolderView* view);
    void SetPage(TPropertyFrame* page);
    void UpdateLayout();
    void CloseDocument();
    void ShowDocument();
    void NewFile();
    void OpenFile(const QString& fileName);
    bool Save();
    bool SaveAs();
    void SaveToFile(const QString& fileName);
    void AppHint();

    TCustomFolder* Folder() const { return m_folder; }
    TPropertyFrame* Page() const { return m_page; }
    TFolderView* CurrentView() const { return m_currentView; }
    const QString& FileName() const { return m_fileName; }
    bool Untitled() const { return m_untitled; }
    bool Modified() const { return m_modified; }
    void SetModified(bool value)
    {
        m_modified = value;
        m_actionsStale = true;
    }
    // Events for this object and its children leave the commands as they are: background work that wakes
    // the event loop often (many times a second) then costs the window nothing when the loop goes idle.
    // What that work changes of the commands' state it says itself (SetModified, UpdateActions).
    void AddQuietObject(const QObject* object) { m_quietObjects.push_back(object); }
    bool ShowProperties() const { return m_showProperties; }
    bool Activated() const { return m_activated; }
    const std::vector<TCustomFolder*>& History() const { return m_history; }
    int HistoryIndex() const { return m_historyIndex; }
    const std::vector<TCustomFolder*>& RootFolders() const { return m_rootFolders; }
    const std::vector<TPropertyFrame*>& Pages() const { return m_pages; }

    TTreeView* TreeView() const { return m_treeView; }
    TListView* ListView() const { return m_listView; }
    QScrollArea* DialogView() const { return m_dialogView; }
    QSplitter* DialogSplitter() const { return m_dialogSplitter; }
    QLabel* StatusPanel() const { return m_statusPanel; }
    TImageList& SmallObjectImages() { return m_smallObjectImages; }
    TImageList& LargeObjectImages() { return m_largeObjectImages; }
    TImageList& ActionImages() { return m_actionImages; }
    TFileDialog& OpenDialog() { return m_openDialog; }
    TFileDialog& SaveDialog() { return m_saveDialog; }

    QAction* acFileNew() const { return m_acFileNew; }
    QAction* acFileOpen() const { return m_acFileOpen; }
    QAction* acFileSave() const { return m_acFileSave; }
    QAction* acFileSaveAs() const { return m_acFileSaveAs; }
    QAction* acFileExit() const { return m_acFileExit; }
    QAction* acHelpAbout() const { return m_acHelpAbout; }
    QAction* acEditApply() const { return m_acEditApply; }
    QAction* acEditCancel() const { return m_acEditCancel; }
    QAction* acEditDelete() const { return m_acEditDelete; }
    QAction* acEditRename() const { return m_acEditRename; }
    QAction* acEditDublicate() const { return m_acEditDublicate; }
    QAction* acViewLargeIcons() const { return m_acViewLargeIcons; }
    QAction* acViewSmallIcons() const { return m_acViewSmallIcons; }
    QAction* acViewList() const { return m_acViewList; }
    QAction* acViewReport() const { return m_acViewReport; }
    QAction* acViewLevelUp() const { return m_acViewLevelUp; }
    QAction* acViewBack() const { return m_acViewBack; }
    QAction* acViewForward() const { return m_acViewForward; }
    QAction* acViewProperties() const { return m_acViewProperties; }
    QAction* acViewRefresh() const { return m_acViewRefresh; }
    QAction* acViewUpNode() const { return m_acViewUpNode; }
    QAction* acViewDownNode() const { return m_acViewDownNode; }

    QMenuBar* MainMenu() const { return m_mainMenu; }
    QMenu* FileMenu() const { return m_fileMenu; }
    QMenu* ObjectMenu() const { return m_objectMenu; }
    QMenu* ViewMenu() const { return m_viewMenu; }
    QMenu* HelpMenu() const { return m_helpMenu; }
    QMenu* TreePopup() const { return m_treePopup; }
    QMenu* ListPopup() const { return m_listPopup; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QToolBar* ObjectBar() const { return m_objectBar; }

protected:
    // A command: caption, hint ("short|long") and the work it does, run guarded after UpdateActions.
    QAction* CreateAction(const QString& name, const QString& caption, const QString& hint,
                          std::function<void()> execute);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FolderDestroyed(TCustomFolder* folder) override;

private:
    void buildControls();
    void createActions();
    void buildMenus();
    void buildToolBar();
    QAction* CreateCommandEntry(QMenu* menu, const TObjectDescriptor& descriptor, QAction* command);
    QAction* CreateKindEntry(QObject* parent, const TObjectDescriptor& descriptor, const QString& text);
    bool listHasFocus() const;
    TListItem* firstSelectedRow() const;
    void duplicate();
    void deleteSelected();
    void deleteListRows();
    void renameSelected();
    void shiftNode(int delta);
    void goHistory(int step);
    void refresh();
    void treeNodeRenamed(TTreeNode* node, const QString& text);
    void listItemRenamed(TListItem* item, const QString& text);
    bool dragOver(QWidget* source, TTreeNode* node);
    void dropOn(QWidget* source, TTreeNode* node);
    // Runs a handler of a user event the way a command runs: guarded, with the commands up to date.
    template <class F> void runCommand(F&& f);
    TPropertyFrame* createPage(const std::function<TPropertyFrame*()>& create);
    void showContents(TCustomFolder* folder);
    void treeCurrentChanged(QTreeWidgetItem* current);
    void selectFolderNode(TCustomFolder* folder);
    void showSurvivor();

    // Kinds, views and pages live as long as the window.
    std::vector<std::unique_ptr<TObjectDescriptor>> m_descriptors;
    std::vector<std::unique_ptr<TFolderView>> m_views;
    std::vector<TPropertyFrame*> m_pages;      // children of the page area, freed by the destructor
    std::vector<TCustomFolder*> m_rootFolders; // owned
    std::vector<TCustomFolder*> m_history;
    int m_historyIndex = -1;

    TFolderView* m_currentView = nullptr;
    TPropertyFrame* m_page = nullptr;
    TCustomFolder* m_folder = nullptr;
    // The nearest ancestor still alive of a current folder that was freed; shown once control returns.
    TCustomFolder* m_survivor = nullptr;
    // The folder the delete command is freeing; cleared when it is gone.
    TCustomFolder* m_deleting = nullptr;
    bool m_activated = false;
    bool m_showProperties = false;
    int m_sortColumn = 0;
    bool m_sortAscending = false;
    bool m_pageModified = false;
    bool m_changing = false;
    bool m_destroying = false;
    bool m_hintHandlerInstalled = false;
    // Something happened since the actions were last brought up to date; set by every event but those for
    // the quiet objects.
    bool m_actionsStale = true;
    std::vector<const QObject*> m_quietObjects;
    QObject* m_activityFilter = nullptr;
    QString m_fileName;
    bool m_modified = false;
    bool m_untitled = true;

    TImageList m_smallObjectImages{QSize(16, 16)};
    TImageList m_largeObjectImages{QSize(32, 32)};
    TImageList m_actionImages{QSize(16, 16)};
    TFileDialog m_openDialog{TFileDialogRequest::Kind::Open};
    TFileDialog m_saveDialog{TFileDialogRequest::Kind::Save};

    TTreeView* m_treeView = nullptr;
    TListView* m_listView = nullptr;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_dialogSplitter = nullptr;
    QScrollArea* m_dialogView = nullptr;
    QWidget* m_pageHost = nullptr;
    // The window's fit to its screen and the sizes of the splitters' panes.
    std::unique_ptr<TWindowFit> m_fit;
    QVBoxLayout* m_pageLayout = nullptr;
    QLabel* m_statusPanel = nullptr;

    QAction* m_acFileNew = nullptr;
    QAction* m_acFileOpen = nullptr;
    QAction* m_acFileSave = nullptr;
    QAction* m_acFileSaveAs = nullptr;
    QAction* m_acFileExit = nullptr;
    QAction* m_acHelpAbout = nullptr;
    QAction* m_acEditApply = nullptr;
    QAction* m_acEditCancel = nullptr;
    QAction* m_acEditDelete = nullptr;
    QAction* m_acEditRename = nullptr;
    QAction* m_acEditDublicate = nullptr;
    QAction* m_acViewLargeIcons = nullptr;
    QAction* m_acViewSmallIcons = nullptr;
    QAction* m_acViewList = nullptr;
    QAction* m_acViewReport = nullptr;
    QAction* m_acViewLevelUp = nullptr;
    QAction* m_acViewBack = nullptr;
    QAction* m_acViewForward = nullptr;
    QAction* m_acViewProperties = nullptr;
    QAction* m_acViewRefresh = nullptr;
    QAction* m_acViewUpNode = nullptr;
    QAction* m_acViewDownNode = nullptr;
    QActionGroup* m_viewStyles = nullptr;

    QMenuBar* m_mainMenu = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_objectMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_treePopup = nullptr;
    QMenu* m_listPopup = nullptr;
    // The "Создать" submenus of the edit menu, the list pop-up and the tree pop-up.
    std::vector<QMenu*> m_createMenus;
    // Object commands put into each context menu last time, and the entry they go in front of.
    struct ObjectEntries
    {
        QAction* before = nullptr;
        std::vector<QAction*> inserted;
    };
    std::vector<std::pair<QMenu*, ObjectEntries>> m_objectEntries;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_objectBar = nullptr;
    std::vector<QToolButton*> m_objectButtons;
};

template <class F> void TConfigFrame::runCommand(F&& f)
{
    runGuarded([&] {
        UpdateActions();
        f();
    });
    runGuarded([this] { UpdateActions(); });
}

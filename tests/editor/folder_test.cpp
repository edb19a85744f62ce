/*
 * Checks the folder tree through a small folder type whose children are made on loading. Each
 * PlainFolder with n children loads n subfolders with n-1 children each, captioned by adding the
 * child's number to the parent's caption. Every folder of a test shares one Host: the tree and
 * list controls it draws into, and a counter of destroyed folders that tests read before and after
 * a call to count what was freed. FolderTest owns each root in a unique_ptr, so resetting it frees
 * the root, and the tests expect that to take its subtree, rows and nodes with it.
 */
#include "editor/customfolder.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The controls a folder tree lives in, without a window around them.
struct Host
{
    TTreeView tree;
    TListView list;
    // Raised by every PlainFolder destructor; the tests compare it before and after a call to
    // learn how many folders that call freed.
    int destroyed = 0;
};

// A folder with a fixed number of children, each named after its parent.
class PlainFolder : public TCustomFolder
{
public:
    // The view is handed on to each child made in LoadSubfolders, so the whole tree under a root
    // shares one column set.
    PlainFolder(TCustomFolder* parent, Host& host, const QString& caption, int children,
                TFolderView* view = nullptr)
        : TCustomFolder(parent), m_host(host), m_caption(caption), m_children(children), m_view(view)
    {
    }
    ~PlainFolder() override { ++m_host.destroyed; }

    int GetKind() const override { return 0; }
    QString GetCaption() const override { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    int GetImageIndex() const override { return -1; }
    TFolderView* GetView() const override { return m_view; }
    TListView* GetListView() const override { return &m_host.list; }
    QTreeWidget* GetTreeView() const override { return &m_host.tree; }

    // Lets the base class act first, then makes the children numbered from 1. Root "К" with 3
    // children gives "К.1" to "К.3" with 2 children each. "К.1" then gives "К.1.1" and "К.1.2"
    // with 1 each, and "К.1.1" gives "К.1.1.1" with none. Children are made only when a folder's
    // subfolders are loaded, so an unloaded folder has no child objects to free.
    void LoadSubfolders() override
    {
        TCustomFolder::LoadSubfolders();
        for (int i = 1; i <= m_children; ++i)
            NewFolder<PlainFolder>(this, m_host, QStringLiteral("%1.%2").arg(m_caption).arg(i),
                                   m_children - 1, m_view);
    }

private:
    Host& m_host;
    QString m_caption;
    int m_children;
    TFolderView* m_view;
};

class FolderTest : public ::testing::Test
{
protected:
    // Roots have no parent; the returned unique_ptr makes the test their owner, so a reset or the
    // end of the test body frees them.
    std::unique_ptr<PlainFolder> makeRoot(const QString& caption, int children, TFolderView* view = nullptr)
    {
        return std::unique_ptr<PlainFolder>(NewFolder<PlainFolder>(nullptr, host, caption, children, view));
    }

    // Test-body locals are destroyed before the fixture's members, so every root is freed while
    // the controls its folders reach are still alive.
    Host host;
};

TEST_F(FolderTest, ExpansionButtonIsOfferedUntilLoadingShowsNoChildren)
{
    struct Case
    {
        int children;
        bool buttonAfterLoading;
    };
    // Before loading, a root claims subfolders and shows an expansion button even with 0 children.
    // Loading with 0 children takes the button away, while loading with 2 keeps it and adds two
    // nodes.
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(c.children);
        auto root = makeRoot(QStringLiteral("Корень"), c.children);
        EXPECT_TRUE(root->HasSubfolders());
        EXPECT_TRUE(root->Node()->HasChildren());
        EXPECT_EQ(root->Node()->childCount(), 0);
        root->SetSubfoldersLoaded(true);
        EXPECT_EQ(root->Node()->HasChildren(), c.buttonAfterLoading);
        EXPECT_EQ(root->Node()->childCount(), c.children);
        // Child nodes keep the order their folders were made in.
        for (int i = 0; i < c.children; ++i)
            EXPECT_EQ(root->Node()->child(i)->text(0), QStringLiteral("Корень.%1").arg(i + 1));
    }
}

TEST_F(FolderTest, RowsTakeTheirTextsByColumnIdentifier)
{
    TFolderView named;
    named.AddColumn(0, QStringLiteral("Имя"), 100);
    named.AddColumn(7, QStringLiteral("Прочее"), 60);
    TFolderView reversed;
    reversed.AddColumn(7, QStringLiteral("Прочее"), 60);
    reversed.AddColumn(0, QStringLiteral("Имя"), 100);
    TFolderView empty;
    struct Case
    {
        const char* name;
        TFolderView* view;
        QString caption;
        QStringList subItems;
    };
    // Texts go by position, and each column's identifier picks the text. With columns (0, 7) the
    // row caption is the folder caption and the one sub-item is empty. With (7, 0) the caption is
    // empty and the folder caption becomes the sub-item. With no columns both are empty.
    const Case cases[] = {
        {"caption first", &named, QStringLiteral("А.1"), {QString()}},
        {"caption second", &reversed, QString(), {QStringLiteral("А.1")}},
        {"no columns", &empty, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One child, so LoadItems makes exactly one row, and it stands for "А.1".
        auto root = makeRoot(QStringLiteral("А"), 1, c.view);
        root->LoadItems();
        ASSERT_EQ(host.list.Count(), 1);
        EXPECT_EQ(host.list.Item(0)->Caption(), c.caption);
        EXPECT_EQ(host.list.Item(0)->SubItems(), c.subItems);
        // The list row's data points back at the folder's own item, which ties a row in the
        // control to the folder's item list.
        EXPECT_EQ(host.list.Item(0)->Data(), root->Items()[0]);
    }
    // Each root is freed at the end of its loop pass, so the list must be empty again here.
    EXPECT_EQ(host.list.Count(), 0); // freeing the folder freed its rows
}

TEST_F(FolderTest, ReloadRebuildsSubfoldersBeforeRowsSoEveryRowIsFresh)
{
    TFolderView view;
    view.AddColumn(0, QStringLiteral("Имя"), 100);
    auto root = makeRoot(QStringLiteral("К"), 3, &view);
    root->LoadItems();
    root->Subfolders()[0]->SetExpanded(true);
    root->Subfolders()[0]->SetSubfoldersLoaded(true);
    const int before = host.destroyed;

    // The first child was expanded and loaded, so 2 grandchildren exist besides the 3 children: 5
    // folders freed in all. The children are then made again, unloaded and collapsed, and the rows
    // are built after them, so each row points at a live subfolder.
    root->Reload();
    EXPECT_EQ(host.destroyed - before, 3 + 2); // three children and the two grandchildren
    ASSERT_EQ(root->Items().size(), 3u);
    ASSERT_EQ(host.list.Count(), 3);
    for (size_t i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<TSubfolderItem*>(root->Items()[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Subfolder(), root->Subfolders()[i]);
        // A rebuilt child starts unloaded, even where the child it replaced had been loaded.
        EXPECT_FALSE(row->Subfolder()->SubfoldersLoaded());
        EXPECT_FALSE(row->Subfolder()->Node()->isExpanded());
    }
    EXPECT_TRUE(root->ItemsLoaded());
}

TEST_F(FolderTest, RefreshItemsOnlyRebuildsShownRows)
{
    TFolderView view;
    view.AddColumn(0, QStringLiteral("Имя"), 100);
    auto root = makeRoot(QStringLiteral("К"), 2, &view);
    root->SetSubfoldersLoaded(true);
    // Items were never loaded, so a refresh builds nothing; rows only come from LoadItems.
    root->RefreshItems();
    EXPECT_FALSE(root->ItemsLoaded());
    EXPECT_EQ(host.list.Count(), 0);
    root->LoadItems();
    // A row takes its texts when it is built: the new caption shows only in a rebuilt row.
    static_cast<PlainFolder*>(root->Subfolders()[0])->SetCaption(QStringLiteral("новое имя"));
    // Changing the caption did not touch the row built before it.
    ASSERT_EQ(host.list.Item(0)->Caption(), QStringLiteral("К.1"));
    // Rebuilding the rows picks up the new caption for "К.1", while "К.2" shows as before.
    root->RefreshItems();
    ASSERT_EQ(host.list.Count(), 2);
    EXPECT_EQ(host.list.Item(0)->Caption(), QStringLiteral("новое имя"));
    EXPECT_EQ(host.list.Item(1)->Caption(), QStringLiteral("К.2"));
}

// A folder's rows leave the list in one step, whether the folder builds them again or is freed: one by one,
// each would move every row after it, and a folder of many thousand rows would hold the window up.
TEST_F(FolderTest, AFoldersRowsLeaveTheListInOneStep)
{
    TFolderView view;
    view.AddColumn(0, QStringLiteral("Имя"), 100);
    auto root = makeRoot(QStringLiteral("К"), 6, &view);
    root->LoadItems();
    ASSERT_EQ(host.list.Count(), 6);
    // The report view's model is where removals show; counting both signals lets either a row
    // removal or a reset count as the one step.
    QAbstractItemModel* model = host.list.ReportView()->model();
    int removals = 0;
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++removals; });

    // Refreshing 6 rows removes them all with one signal, then builds the same 6 again.
    root->RefreshItems();
    EXPECT_EQ(host.list.Count(), 6);
    EXPECT_EQ(removals, 1);
    removals = 0;
    // Freeing the root drops its rows with a single signal as well.
    root.reset();
    EXPECT_EQ(host.list.Count(), 0);
    EXPECT_EQ(removals, 1);
}

TEST_F(FolderTest, MovingIntoAnUnloadedFolderFreesTheMovedOne)
{
    auto source = makeRoot(QStringLiteral("Источник"), 2);
    auto target = makeRoot(QStringLiteral("Цель"), 0);
    source->SetSubfoldersLoaded(true);
    TCustomFolder* moved = source->Subfolders()[0];
    moved->SetSubfoldersLoaded(true);

    target->SetSubfoldersLoaded(true);
    // The target is loaded, so the moved folder lives on under it: its parent and its node both
    // change, and the source keeps 1 node.
    moved->MoveTo(target.get());
    EXPECT_EQ(moved->Parent(), target.get());
    EXPECT_EQ(moved->Node()->parent(), target->Node());
    EXPECT_FALSE(moved->SubfoldersLoaded()); // its children are rebuilt on demand
    EXPECT_EQ(source->Node()->childCount(), 1);

    // With the target unloaded, the target would not show the moved folder, and the test expects
    // that folder to be freed.
    target->SetSubfoldersLoaded(false);
    const int before = host.destroyed;
    TCustomFolder* second = source->Subfolders()[0];
    second->MoveTo(target.get());
    // The second folder was never loaded, so its own child was never made; the count of 1 is that
    // folder alone.
    EXPECT_EQ(host.destroyed - before, 1);
    EXPECT_EQ(source->Node()->childCount(), 0);
    EXPECT_TRUE(source->Subfolders().empty());
}

TEST_F(FolderTest, AncestryAndCopy)
{
    auto root = makeRoot(QStringLiteral("К"), 2);
    root->SetSubfoldersLoaded(true);
    TCustomFolder* child = root->Subfolders()[0];
    child->SetSubfoldersLoaded(true);
    TCustomFolder* grandchild = child->Subfolders()[0];
    EXPECT_TRUE(grandchild->HasAncestor(root.get()));
    EXPECT_TRUE(grandchild->HasAncestor(child));
    EXPECT_FALSE(child->HasAncestor(grandchild));
    // A folder is not its own ancestor, and asking about null gives false rather than failing.
    EXPECT_FALSE(root->HasAncestor(root.get()));
    EXPECT_FALSE(root->HasAncestor(nullptr));
    try {
        // Copying a child into its own parent is expected to throw an Exception with this message;
        // reaching the next line fails the test.
        child->CopyTo(root.get());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при копировании"));
    }
}

TEST_F(FolderTest, FreeingAFolderTakesItsRowsNodesAndSubtree)
{
    TFolderView view;
    view.AddColumn(0, QStringLiteral("Имя"), 100);
    auto root = makeRoot(QStringLiteral("К"), 3, &view);
    root->LoadItems();
    TCustomFolder* child = root->Subfolders()[1];
    child->SetSubfoldersLoaded(true);
    child->Subfolders()[0]->SetSubfoldersLoaded(true);

    // Deleting a subfolder other than through its row drops the row that stood for it.
    const int before = host.destroyed;
    // "К.2" had 2 children and its first child had been loaded with 1 more. Delete frees 1 + 2 + 1
    // = 4 folders, takes the row and node for "К.2", and leaves rows for "К.1" and "К.3".
    child->Delete();
    EXPECT_EQ(host.destroyed - before, 1 + 2 + 1);
    EXPECT_EQ(host.list.Count(), 2);
    EXPECT_EQ(root->Items().size(), 2u);
    EXPECT_EQ(root->Node()->childCount(), 2);

    // Deleting through a row frees the subfolder and the row.
    root->Items()[0]->Delete();
    EXPECT_EQ(host.list.Count(), 1);
    EXPECT_EQ(root->Subfolders().size(), 1u);
    EXPECT_EQ(host.list.Item(0)->Caption(), QStringLiteral("К.3"));

    root.reset();
    EXPECT_EQ(host.tree.topLevelItemCount(), 0);
    EXPECT_EQ(host.list.Count(), 0);
}

TEST_F(FolderTest, ViewKeepsTheColumnOrderAndWidthsTheUserGaveIt)
{
    TFolderView first;
    first.AddColumn(0, QStringLiteral("Имя"), 120);
    first.AddColumn(1, QStringLiteral("Адрес"), 80);
    first.AddColumn(2, QStringLiteral("Модель"), 90);
    TFolderView second;
    second.AddColumn(0, QStringLiteral("Имя"), 200);

    first.ApplyTo(&host.list);
    QHeaderView* header = host.list.Header();
    header->moveSection(2, 0); // drag "Модель" to the front
    header->resizeSection(1, 150);

    first.SaveLayout();
    second.ApplyTo(&host.list);
    EXPECT_EQ(host.list.ColumnCount(), 1);
    // A second save before the view is applied again must not shuffle the columns once more.
    first.SaveLayout();
    // Saving twice only reads back the layout the user gave; applying first again must show each
    // column at its own index.
    first.ApplyTo(&host.list);

    const QStringList expectedCaptions{QStringLiteral("Модель"), QStringLiteral("Имя"),
                                       QStringLiteral("Адрес")};
    // Widths after the drag and resize: "Модель" keeps 90, "Имя" keeps 120, and "Адрес" has the
    // 150 it was resized to instead of 80.
    const int expectedWidths[] = {90, 120, 150};
    ASSERT_EQ(first.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.Columns(i)->Caption(), expectedCaptions[i]);
        EXPECT_EQ(first.Columns(i)->Width(), expectedWidths[i]);
        EXPECT_EQ(host.list.ColumnAtPosition(i), i);
        EXPECT_EQ(host.list.Column(i).caption, expectedCaptions[i]);
        EXPECT_EQ(host.list.ColumnWidth(i), expectedWidths[i]);
    }
}

} // namespace

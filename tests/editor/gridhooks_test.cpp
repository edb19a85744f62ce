/*
 * Checks the hooks a page can set on a grid frame and on an address map frame. They cover key
 * presses, the text going into and out of a cell editor, cell selection, and a switch for adding a
 * row on Down. The fixture puts both frames inside a KeyRecorder that stands for the page, so keys
 * the frames pass on are recorded in its list. The grid frame starts with one row holding "1" and
 * "2" in its two columns.
 */
#include "editor/gridhooks.h"

#include "editor/addrmapframe.h"
#include "editor/gridframe.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Stands for the page around a grid: records the keys that reach it.
class KeyRecorder : public QWidget
{
public:
    // Every key that reaches the page, in order of arrival; each is accepted so it goes no
    // further.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << event->key();
        event->accept();
    }
};

class GridHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(grid);
        layout->addWidget(map);
        grid->Grid()->setColumnCount(2);
        grid->Clear();
        grid->SetCell(0, 0, QStringLiteral("1"));
        grid->SetCell(1, 0, QStringLiteral("2"));
        page.resize(400, 400);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // Opens the cell's editor the way moving into the cell does.
    QLineEdit* openEditor(QTableView* view, int row, int col)
    {
        view->setFocus();
        // Moving first to a neighbouring column makes the second call a real change of cell, which
        // is what opens the editor.
        view->setCurrentIndex(view->model()->index(row, col == 0 ? 1 : 0));
        view->setCurrentIndex(view->model()->index(row, col));
        // Null when no line edit sits on the cell, which the tests assert against.
        return qobject_cast<QLineEdit*>(view->indexWidget(view->model()->index(row, col)));
    }

    KeyRecorder page;
    // Both frames are children of page, which frees them with itself.
    TGridFrame* grid = new TGridFrame(&page);
    TAddrMapFrame* map = new TAddrMapFrame(&page);
};

TEST_F(GridHooksTest, APageThatTakesOverTheHandlersHearsEveryKeyAndEditInsteadOfTheFrame)
{
    QSignalSpy changed(grid, &TGridFrame::changed);
    QList<int> pageKeys;
    QStringList pageEdits;
    // The page's key handler sees Down, and no row is added below the filled last row.
    grid->Hooks()->SetOnKeyDown([&](QKeyEvent* e) {
        pageKeys << e->key();
        return false;
    });
    grid->Hooks()->SetOnSetEditText([&](const QModelIndex&, const QString& text) { pageEdits << text; });
    QStringList opened;
    grid->Hooks()->SetOnGetEditText([&](const QModelIndex&, const QString& text) { opened << text; });

    grid->SetCurrentRow(0);
    QTest::keyClick(grid->Grid(), Qt::Key_Down);
    // No row appended below the filled last row.
    EXPECT_EQ(grid->Grid()->rowCount(), 1);
    EXPECT_EQ(pageKeys, QList<int>{Qt::Key_Down});

    QLineEdit* editor = openEditor(grid->Grid(), 0, 0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(opened.last(), QStringLiteral("1"));
    editor->end(false);
    // A blank is no change to the frame, but the page hears every keystroke.
    QTest::keyClicks(editor, QStringLiteral(" 5"));
    // With the page's edit handler set, the page hears each keystroke's text untrimmed, "1 " as
    // well as "1 5".
    EXPECT_EQ(pageEdits, (QStringList{QStringLiteral("1 "), QStringLiteral("1 5")}));
    // "1 5" differs from "1" even when trimmed, yet no change report comes, because the page's
    // handler is set in place of the frame's.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(grid->GetCell(0, 0), QStringLiteral("1 5"));
}

TEST_F(GridHooksTest, DownAppendCanBeSwitchedOffAloneAndTheFrameStillReportsChanges)
{
    QSignalSpy changed(map, &TAddrMapFrame::changed);
    // Only adding a row on Down is switched off; typing in a cell must still make a change report.
    map->Hooks()->SetDownAppends(false);
    map->SetCell(0, 0, QStringLiteral("7"));
    QLineEdit* editor = openEditor(map->Grid(), 0, 1);
    ASSERT_TRUE(editor);
    // With adding switched off, Down leaves the map at 1 row; switched on again below, Down adds a
    // second row.
    QTest::keyClick(map->Grid(), Qt::Key_Down);
    EXPECT_EQ(map->Model()->rowCount(), 1);
    QTest::keyClicks(editor, QStringLiteral("3"));
    EXPECT_EQ(changed.count(), 1);

    map->Hooks()->SetDownAppends(true);
    QTest::keyClick(map->Grid(), Qt::Key_Down);
    EXPECT_EQ(map->Model()->rowCount(), 2);
}

TEST_F(GridHooksTest, ARefusedCellDoesNotBecomeCurrent)
{
    // Column 1 is refused, so setting the current cell, pressing Right and clicking all keep
    // column 0 current.
    grid->Hooks()->SetOnSelectCell([](const QModelIndex& cell) { return cell.column() != 1; });
    grid->Grid()->setCurrentCell(0, 0);
    grid->Grid()->setCurrentCell(0, 1);
    EXPECT_EQ(grid->Grid()->currentColumn(), 0);
    QTest::keyClick(grid->Grid(), Qt::Key_Right);
    EXPECT_EQ(grid->Grid()->currentColumn(), 0);
    const QRect cell = grid->Grid()->visualRect(grid->Grid()->model()->index(0, 1));
    QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->Grid()->currentColumn(), 0);
}

// Return in an open cell editor keeps what was typed and goes on to the page, in both grid frames.
TEST_F(GridHooksTest, ReturnInACellEditorKeepsTheTextAndReachesThePage)
{
    // Each frame is checked in turn. The page's key list is cleared every pass, so each frame must
    // pass on its own Return.
    for (QTableView* view : {static_cast<QTableView*>(grid->Grid()), map->Grid()}) {
        SCOPED_TRACE(view->parentWidget()->objectName().toStdString());
        page.keys.clear();
        QLineEdit* editor = openEditor(view, 0, 0);
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("42"));
        QTest::keyClick(editor, Qt::Key_Return);
        // "42" was typed over the selected text; Return stores it in the model and then reaches
        // the page as one key.
        EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("42"));
        EXPECT_EQ(page.keys, QList<int>{Qt::Key_Return});
    }
}

} // namespace

/*
 * Checks the grid frame, a table with buttons to add, paste, copy, delete and delete all rows. The
 * tests drive its buttons, keys and setters and read the cells back. The fixture gives the grid
 * three columns. rows() renders each row as its cells joined by '|', and fill() clears the grid
 * and writes such strings back, so each case states a whole table as a short list. Message boxes
 * go through a MessageBoxAnswerer, whose recorded requests the tests check, and a QSignalSpy on
 * changed counts the change reports the frame makes.
 */
#include "editor/gridframe.h"

#include "editor/application.h"
#include "model/konus.h"
#include "support/messageboxanswerer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class GridFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The delete-all question is expected to carry this title as its caption.
        Application().SetTitle(QStringLiteral("TERVIX Configurator"));
        frame.Grid()->setColumnCount(3);
        frame.Grid()->setHorizontalHeaderLabels(
            {QStringLiteral("Адрес"), QStringLiteral("Тип"), QStringLiteral("Имя")});
        frame.resize(400, 200);
    }

    // Rows as "a|b|c", the way the grid holds them.
    QStringList rows() const
    {
        // GetColCount bounds the loop, so a row is rendered with every grid column, empty ones
        // included; a blank table reads "||".
        QStringList list;
        for (int row = 0; row < frame.Grid()->rowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < frame.GetColCount(); ++col)
                cells << frame.GetCell(col, row);
            list << cells.join(u'|');
        }
        return list;
    }

    // Clear comes first, so cells a line leaves out stay empty rather than keeping old text; fill
    // of an empty list leaves the single blank row seen below.
    void fill(const QStringList& lines)
    {
        frame.Clear();
        frame.SetRowCount(int(lines.size()));
        for (int row = 0; row < lines.size(); ++row) {
            const QStringList cells = lines[row].split(u'|');
            for (int col = 0; col < cells.size(); ++col)
                frame.SetCell(col, row, cells[col]);
        }
    }

    QPushButton* button(const char* name) const
    {
        // Buttons are found by object name; a name that is missing gives null, which the caption
        // test asserts against.
        return frame.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    MessageBoxAnswerer boxes;
    TGridFrame frame;
};

TEST_F(GridFrameTest, ASingleBlankRowCountsAsAnEmptyTable)
{
    // A fresh grid has one row, yet GetRowCount reports 0 for it because it is blank.
    EXPECT_EQ(frame.GetRowCount(), 0);
    frame.SetCell(1, 0, QStringLiteral(" \t "));
    EXPECT_TRUE(frame.RowIsEmpty(0));
    EXPECT_EQ(frame.GetRowCount(), 0);
    frame.SetCell(2, 0, QStringLiteral("x"));
    EXPECT_EQ(frame.GetRowCount(), 1);

    frame.SetRowCount(3);
    EXPECT_EQ(frame.GetRowCount(), 3);
    frame.SetRowCount(1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("| \t |x")});
    // Even at a row count of 0 the grid keeps one row, and that row's cells are expected to be
    // cleared, whitespace included.
    frame.SetRowCount(0);
    EXPECT_EQ(frame.GetRowCount(), 0);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("||")});
}

TEST_F(GridFrameTest, PasteInsertsTheClipboardLinesInFrontOfTheCurrentRow)
{
    struct Case
    {
        const char* name;
        QStringList before;
        int current;
        QString clipboard;
        QStringList after;
    };
    // Any of CR LF, CR or LF ends a line. Lines go in front of the current row. Cells past the
    // third are dropped, missing cells stay empty, each cell is trimmed, and blank or
    // whitespace-only lines are skipped. For example, " 1 \t2\t3\t4\n5\n" pasted above "a|b|c"
    // gives "1|2|3", then "5||", then "a|b|c".
    const Case cases[] = {
        {"CR LF into an empty table",
         {},
         0,
         "1\tDI\tНасос\r\n2\tAI\tДавление\r\n3\tDO\tЗадвижка\r\n",
         {"1|DI|Насос", "2|AI|Давление", "3|DO|Задвижка"}},
        {"CR only",
         {},
         0,
         "1\tDI\tНасос\r2\tAI\tДавление\r3\tDO\tЗадвижка",
         {"1|DI|Насос", "2|AI|Давление", "3|DO|Задвижка"}},
        {"LF only",
         {},
         0,
         "1\tDI\tНасос\n2\tAI\tДавление\n3\tDO\tЗадвижка\n",
         {"1|DI|Насос", "2|AI|Давление", "3|DO|Задвижка"}},
        {"in front of the current row", {"a|b|c", "d|e|f"}, 1, "x\ty\tz\n", {"a|b|c", "x|y|z", "d|e|f"}},
        {"surplus cells dropped, missing ones empty, cells trimmed",
         {"a|b|c"},
         0,
         " 1 \t2\t3\t4\n5\n",
         {"1|2|3", "5||", "a|b|c"}},
        {"blank lines dropped", {}, 0, "\n \t \r\n1\n\n", {"1||"}},
        {"nothing to paste", {"a|b|c"}, 0, "\r\n", {"a|b|c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.before);
        frame.SetCurrentRow(c.current);
        // Each case sets the clipboard itself, so no text carries over from the case before.
        QGuiApplication::clipboard()->setText(c.clipboard);
        QSignalSpy changed(&frame, &TGridFrame::changed);
        QTest::mouseClick(button("ButtonInsert"), Qt::LeftButton);
        EXPECT_EQ(rows(), c.after);
        // The button reports a change also when nothing was pasted.
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(GridFrameTest, OnePasteTakesAtMostAThousandLines)
{
    // 1500 lines of "n\tx". The paste keeps the first kMaxPastedRows of them, so row 999 holds
    // "1000" and the rest are dropped.
    QString text;
    for (int i = 1; i <= 1500; ++i)
        text += QStringLiteral("%1\tx\n").arg(i);
    QGuiApplication::clipboard()->setText(text);
    frame.Paste();
    EXPECT_EQ(frame.GetRowCount(), TGridFrame::kMaxPastedRows);
    EXPECT_EQ(frame.GetCell(0, 999), QStringLiteral("1000"));
}

TEST_F(GridFrameTest, CopyWritesTrimmedCellsAndPastingItBackDuplicatesTheTable)
{
    fill({" 1 |DI|Насос", "2||"});
    QSignalSpy changed(&frame, &TGridFrame::changed);
    QTest::mouseClick(button("ButtonCopy"), Qt::LeftButton);
    // Cells are trimmed and joined by tabs, and each line ends with CR alone; copying is no
    // change, so no change report is made.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\tDI\tНасос\r2\t\t\r"));
    EXPECT_EQ(changed.count(), 0);

    frame.SetCurrentRow(0);
    frame.Paste();
    // The copy goes in front of row 0, so its trimmed rows come first and the original " 1 " row
    // follows unchanged.
    EXPECT_EQ(rows(), (QStringList{"1|DI|Насос", "2||", " 1 |DI|Насос", "2||"}));

    frame.Clear();
    frame.Copy();
    // An empty table copies as an empty text, not as a blank line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(GridFrameTest, DeletingMovesTheRowsBelowUpAndKeepsOneRow)
{
    fill({"a|1|", "b|2|", "c|3|"});
    frame.SetCurrentRow(0);
    QSignalSpy changed(&frame, &TGridFrame::changed);
    QTest::mouseClick(button("ButtonDelete"), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{"b|2|", "c|3|"}));
    EXPECT_EQ(changed.count(), 1);

    frame.DeleteRow(1);
    frame.DeleteRow(0);
    // Deleting the last filled row leaves one blank row, and every deletion up to here sent one
    // change report: 3 in all.
    EXPECT_EQ(rows(), QStringList{"||"});
    EXPECT_EQ(changed.count(), 3);
    // An empty table has nothing to delete.
    frame.DeleteRow(0);
    EXPECT_EQ(changed.count(), 3);

    fill({"", "a||", " ", "b||", "\t"});
    // DeleteEmptyRows drops empty and whitespace-only rows and keeps the order of the rest.
    frame.DeleteEmptyRows();
    EXPECT_EQ(rows(), (QStringList{"a||", "b||"}));
}

TEST_F(GridFrameTest, DeleteAllAsksWithTheRowCountFirst)
{
    struct Case
    {
        int rows;
        QString question;
    };
    // The noun follows Russian plural rules: 1 and 21 take one form, 3 another, and 11 the third,
    // although 11 ends in 1.
    const Case cases[] = {
        {1, QStringLiteral("Вы действительно хотите удалить всё (1 строку)?")},
        {3, QStringLiteral("Вы действительно хотите удалить всё (3 строки)?")},
        {11, QStringLiteral("Вы действительно хотите удалить всё (11 строк)?")},
        {21, QStringLiteral("Вы действительно хотите удалить всё (21 строку)?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        MessageBoxAnswerer answerer;
        frame.SetRowCount(c.rows);
        for (int row = 0; row < c.rows; ++row)
            frame.SetCell(0, row, QString::number(row));
        QSignalSpy changed(&frame, &TGridFrame::changed);

        answerer.answer(QMessageBox::Cancel);
        // Cancel leaves every row; only the Ok answer below clears the table.
        QTest::mouseClick(button("ButtonDeleteAll"), Qt::LeftButton);
        EXPECT_EQ(frame.GetRowCount(), c.rows);
        answerer.answer(QMessageBox::Ok);
        QTest::mouseClick(button("ButtonDeleteAll"), Qt::LeftButton);
        EXPECT_EQ(frame.GetRowCount(), 0);
        // Clearing keeps one blank grid row; only the count of filled rows drops to 0, and one
        // change report covers the whole clearing.
        EXPECT_EQ(frame.Grid()->rowCount(), 1);
        EXPECT_EQ(changed.count(), 1);

        ASSERT_EQ(answerer.requests().size(), 2u);
        EXPECT_EQ(answerer.requests()[0].text, c.question);
        EXPECT_EQ(answerer.requests()[0].caption, QStringLiteral("TERVIX Configurator"));
        EXPECT_EQ(answerer.requests()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(answerer.requests()[0].icon, QMessageBox::Question);

        // Nothing left: no question.
        QTest::mouseClick(button("ButtonDeleteAll"), Qt::LeftButton);
        // The table is empty now, so the third click asks nothing and the answerer still holds 2
        // requests.
        EXPECT_EQ(answerer.requests().size(), 2u);
    }
}

TEST_F(GridFrameTest, TypingReportsOnlyChangesOfTheTrimmedText)
{
    fill({"abc||"});
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy changed(&frame, &TGridFrame::changed);
    frame.Grid()->setFocus();
    frame.SetCurrentCol(1);
    frame.SetCurrentCol(0);
    QLineEdit* editor = frame.Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->text(), QStringLiteral("abc"));
    editor->end(false);
    // A trailing blank leaves the trimmed text "abc" as it was, so it is no change.
    QTest::keyClick(editor, Qt::Key_Space);
    EXPECT_EQ(changed.count(), 0);
    // The cell follows the editor at once, so a page reads what the user sees.
    EXPECT_EQ(frame.GetCell(0, 0), QStringLiteral("abc "));
    // "abc d" trims to a new text, which makes the first change report.
    QTest::keyClicks(editor, QStringLiteral("d"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(frame.GetCell(0, 0), QStringLiteral("abc d"));
}

TEST_F(GridFrameTest, ButtonsCarryTheirCaptionsAndHints)
{
    const struct
    {
        const char* name;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {"ButtonAdd", "Добавить", ""},
        {"ButtonInsert", "Вставить", "Вставить из буфера"},
        {"ButtonCopy", "Копировать", "Копировать в буфер"},
        {"ButtonDelete", "Удалить", "Удалить строку"},
        {"ButtonDeleteAll", "Удалить всё", "Удалить все строки"},
    };
    // Every button must exist before its texts are read; "ButtonAdd" is expected to have no hint
    // at all.
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(button(b.name));
        EXPECT_EQ(button(b.name)->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button(b.name)->toolTip(), QString::fromUtf8(b.hint));
    }
}

TEST_F(GridFrameTest, AddAndDownOpenANewRow)
{
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy changed(&frame, &TGridFrame::changed);
    // Add also below a single empty row; the cursor keeps its column.
    frame.SetCurrentCol(2);
    // Add appends a row even below a single blank row, moves to the new row, and keeps column 2
    // current.
    QTest::mouseClick(button("ButtonAdd"), Qt::LeftButton);
    EXPECT_EQ(frame.Grid()->rowCount(), 2);
    EXPECT_EQ(frame.GetCurrentRow(), 1);
    EXPECT_EQ(frame.Grid()->currentColumn(), 2);
    EXPECT_EQ(changed.count(), 1);

    // Down on an empty last row adds nothing; on a filled one it opens a row and moves into it.
    QTest::keyClick(frame.Grid(), Qt::Key_Down);
    // The last row is blank, so Down adds nothing; a row of spaces counts as blank too.
    EXPECT_EQ(frame.Grid()->rowCount(), 2);
    frame.SetCell(2, 1, QStringLiteral("  "));
    QTest::keyClick(frame.Grid(), Qt::Key_Down);
    EXPECT_EQ(frame.Grid()->rowCount(), 2);
    frame.SetCell(2, 1, QStringLiteral("x"));
    // With "x" in the last row, Down opens row 2 and moves into it. Opening a row by Down is not
    // counted as a change here, so the count stays 1.
    QTest::keyClick(frame.Grid(), Qt::Key_Down);
    EXPECT_EQ(frame.Grid()->rowCount(), 3);
    EXPECT_EQ(frame.GetCurrentRow(), 2);
    EXPECT_EQ(changed.count(), 1);
}

// Rows filled from items and held: whatever the user does around a row, a row that still shows what it
// showed stores its item as held; a row typed, changed or added does not.
TEST_F(GridFrameTest, ARowLeftAsShownKeepsItsHeldItem)
{
    // Four groups numbered 10, 20, 30, 20, so two items show the same group number.
    TKonusGroups items;
    for (const int group : {10, 20, 30, 20}) {
        TKonusGroup* g = items.Add();
        g->SetGrpNum(quint16(group));
        // The grid shows the address of the last row in part: the held one differs from what it shows.
        g->SetIecAddr(items.Count() == 4 ? 99 : 1);
    }
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        // The held item's number for each row, -1 for none.
        std::vector<int> held;
    };
    // Each case lists the item held by each row after the edit. Retyping " 20 " trims to what was
    // shown, so the hold stays. Deleting row 0 shifts the holds up, and a typed row holds none.
    // After the swap, row 1 shows item 2 and holds it, while row 2 is expected to hold nothing.
    const Case cases[] = {
        {"nothing done", [] {}, {0, 1, 2, 3}},
        {"a cell retyped as it was", [&] { frame.SetCell(0, 1, QStringLiteral(" 20 ")); }, {0, 1, 2, 3}},
        {"a cell changed", [&] { frame.SetCell(1, 2, QStringLiteral("2")); }, {0, 1, -1, 3}},
        {"the first row deleted", [&] { frame.DeleteRow(0); }, {1, 2, 3}},
        {"a row typed in front",
         [&] {
             frame.Grid()->insertRow(0);
             frame.SetCell(0, 0, QStringLiteral("30"));
             frame.SetCell(1, 0, QStringLiteral("1"));
         },
         {-1, 0, 1, 2, 3}},
        {"two rows swapped",
         [&] {
             frame.SetCell(0, 1, QStringLiteral("30"));
             frame.SetCell(0, 2, QStringLiteral("20"));
         },
         {0, 2, -1, 3}},
        {"a row copied over another", [&] { frame.SetCell(0, 0, QStringLiteral("20")); }, {-1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill({"10|1|", "20|1|", "30|1|", "20|1|"});
        // With no index list, row i is held to item i of the collection.
        frame.HoldRows(items);
        c.edit();
        std::vector<int> held;
        for (const TCollectionItem* item : frame.HeldItems()) {
            held.push_back(item ? item->Index() : -1);
            if (item) {
                // A held item still carries its own address, 99 for the fourth, not the address
                // its row shows.
                EXPECT_EQ(static_cast<const TKonusGroup*>(item)->IecAddr(), item->Index() == 3 ? 99u : 1u);
            }
        }
        EXPECT_EQ(held, c.held);
    }
    // Rows shown out of the items' order, and a grid never held.
    fill({"30|1|", "10|1|"});
    // The index list gives the item for each row: row 0 holds item 2 and row 1 holds item 0.
    frame.HoldRows(items, {2, 0});
    ASSERT_EQ(frame.HeldItems().size(), 2u);
    EXPECT_EQ(frame.HeldItems()[0]->Index(), 2);
    EXPECT_EQ(frame.HeldItems()[1]->Index(), 0);
    TGridFrame fresh;
    fresh.SetRowCount(2);
    fresh.SetCell(0, 0, QStringLiteral("1"));
    // A grid that was never held answers null for every row, one entry per row.
    EXPECT_EQ(fresh.HeldItems(), (std::vector<const TCollectionItem*>{nullptr, nullptr}));
}

} // namespace

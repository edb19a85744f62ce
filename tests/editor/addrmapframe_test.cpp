/*
 * Checks the address map frame, whose three-column grid holds source address, local address and
 * count, against maps loaded into it, maps saved from it, its buttons and typing in its cells. The
 * fixture fills the grid through the frame's own add button and reads it back as
 * "source|local|count" strings, so each expectation is a plain string list. Loading is expected to
 * emit no change signal. Saving must convert every cell before it touches the target map. No
 * button may raise a message box.
 */
#include "editor/addrmapframe.h"

#include "model/addressmap.h"
#include "model/sysutils.h"
#include "support/messageboxanswerer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh frame. The grid is only ever read and written through the frame's cell
// accessors and its named buttons.
class AddrMapFrameTest : public ::testing::Test
{
protected:
    // Rows as "source|local|count", the way the grid shows them.
    QStringList rows() const
    {
        QStringList list;
        // The loop uses the model's row count, not GetRowCount. An empty map still shows one empty
        // row, and GetRowCount reports 0 for it, so only the model count reaches every shown row.
        for (int row = 0; row < frame.Model()->rowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < 3; ++col)
                cells << frame.GetCell(col, row);
            list << cells.join(u'|');
        }
        return list;
    }

    // Loading an empty map leaves exactly one empty row, so the first line goes into it and each
    // later line first needs a click on Button1. For example, three lines take one load and two
    // clicks. Each line must split on '|' into at least three parts: "1|2|" gives "1", "2" and an
    // empty third cell.
    void fill(const QStringList& lines)
    {
        TAddressMap empty;
        frame.LoadMap(empty);
        for (int row = 0; row < lines.size(); ++row) {
            if (row > 0)
                QTest::mouseClick(button("Button1"), Qt::LeftButton);
            const QStringList cells = lines[row].split(u'|');
            for (int col = 0; col < 3; ++col)
                frame.SetCell(col, row, cells[col]);
        }
    }

    // Uses the same "a|b|c" form as rows(), so a saved map can be compared with grid text or with
    // another map as string lists. Fields outside these three, such as the source bit number, are
    // not included and have to be checked separately.
    static QStringList entries(const TAddressMap& map)
    {
        QStringList list;
        for (int i = 0; i < map.Count(); ++i)
            list << QStringLiteral("%1|%2|%3")
                        .arg(map[i]->SourceAddress())
                        .arg(map[i]->LocalAddress())
                        .arg(map[i]->Count());
        return list;
    }

    QPushButton* button(const char* name) const
    {
        return frame.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Declared before frame, so it is constructed first and destroyed last, and it covers the
    // frame for its whole life. The delete test checks that it received no request.
    MessageBoxAnswerer boxes; // the frame asks nothing
    TAddrMapFrame frame;
};

TEST_F(AddrMapFrameTest, MapsGoThroughTheGridUnchanged)
{
    TAddressMap map;
    // The second entry covers a negative source, a local address near the int maximum and a zero
    // count. The grid is expected to keep each of them as text and give it back unchanged.
    for (const auto& [source, local, count] : {std::tuple{100, 1, 8}, std::tuple{-5, 2000000000, 0}}) {
        TAddressMapItem* item = map.Add();
        item->SetSourceAddress(source);
        item->SetLocalAddress(local);
        item->SetCount(count);
        item->SetSourceBitNo(3); // not shown: a saved entry starts from the defaults
    }
    // The spy is attached before LoadMap, so the zero count checked below shows that loading
    // itself emits no change.
    QSignalSpy changed(&frame, &TAddrMapFrame::changed);
    frame.LoadMap(map);
    EXPECT_EQ(rows(), (QStringList{"100|1|8", "-5|2000000000|0"}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(frame.GetRowCount(), 2);

    TAddressMap saved;
    frame.SaveMap(saved);
    EXPECT_EQ(entries(saved), entries(map));
    // Bit number 3 was set on every source item but is not a grid column, so the saved item comes
    // back with 0.
    EXPECT_EQ(saved[0]->SourceBitNo(), 0);

    // An empty map shows one empty row and saves as empty.
    frame.LoadMap(TAddressMap());
    EXPECT_EQ(rows(), QStringList{"||"});
    // The lone empty row is shown (one "||" row) but not counted. Saving it gives an empty map.
    EXPECT_EQ(frame.GetRowCount(), 0);
    frame.SaveMap(saved);
    EXPECT_EQ(saved.Count(), 0);
    // Blanks are text: such a row is an entry, and not a number.
    frame.SetCell(1, 0, QStringLiteral(" "));
    EXPECT_EQ(frame.GetRowCount(), 1);

    // The model's horizontal header carries the Russian default column titles. SetColumnTitle is
    // expected to replace a title in that same header.
    const QAbstractItemModel* model = frame.Grid()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Исходный"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Конечный"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Кол-во"));
    frame.SetColumnTitle(0, QStringLiteral("ВАК"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ВАК"));
}

TEST_F(AddrMapFrameTest, SavingReplacesTheMapOnlyWhenEveryRowConverts)
{
    struct Case
    {
        const char* name;
        QStringList rows;
        QString message;
    };
    // A lone empty row saves as nothing, but an empty row between filled ones is converted and
    // fails. A trailing blank is not trimmed: "12 " is rejected with the blank kept in the
    // message.
    const Case cases[] = {
        {"empty row between filled ones",
         {"1|2|3", "||", "4|5|6"},
         QStringLiteral("'' is not a valid integer value")},
        {"partly filled row", {"1|2|"}, QStringLiteral("'' is not a valid integer value")},
        {"trailing blank", {"1|2|3", "7|12 |1"}, QStringLiteral("'12 ' is not a valid integer value")},
        {"text in the last row", {"1|2|3", "4|5|abc"}, QStringLiteral("'abc' is not a valid integer value")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAddressMap map;
        // The target starts with one entry at source 42, so any partial write before the failure
        // would show in the check at the end of the loop.
        map.Add()->SetSourceAddress(42);
        fill(c.rows);
        try {
            frame.SaveMap(map);
            // Reached only if SaveMap returns normally. Every case here is expected to throw
            // EConvertError.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // After each failure the map still holds only its original entry. Every row has to convert
        // before the map is replaced.
        EXPECT_EQ(entries(map), QStringList{"42|0|0"});
    }
}

TEST_F(AddrMapFrameTest, ButtonsAddAndDeleteRowsWithoutAQuestion)
{
    QSignalSpy changed(&frame, &TAddrMapFrame::changed);
    // Add below a single empty row leaves two empty rows; the cursor goes down in its column.
    frame.Grid()->setCurrentIndex(frame.Model()->index(0, 2));
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{"||", "||"}));
    EXPECT_EQ(frame.Grid()->currentIndex().row(), 1);
    EXPECT_EQ(frame.Grid()->currentIndex().column(), 2);
    // One add, one change signal.
    EXPECT_EQ(changed.count(), 1);

    fill({"1|1|1", "2|2|2", "3|3|3"});
    changed.clear();
    frame.Grid()->setCurrentIndex(frame.Model()->index(1, 0));
    // With the cursor on row 1, Button2 removes "2|2|2".
    QTest::mouseClick(button("Button2"), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{"1|1|1", "3|3|3"}));
    QTest::mouseClick(button("Button2"), Qt::LeftButton);
    // The first of these clicks removes a row. The second finds a single row left and empties it,
    // giving three changes since the spy was cleared.
    QTest::mouseClick(button("Button2"), Qt::LeftButton);
    // The only row left is emptied, not removed; then there is nothing to delete.
    EXPECT_EQ(rows(), QStringList{"||"});
    EXPECT_EQ(changed.count(), 3);
    QTest::mouseClick(button("Button2"), Qt::LeftButton);
    QTest::mouseClick(button("Button3"), Qt::LeftButton);
    // Delete and clear on a grid that holds only one empty row emit nothing, so the count stays 3.
    EXPECT_EQ(changed.count(), 3);

    fill({"1|1|1", "2|2|2"});
    changed.clear();
    // Button3 empties the whole grid in one step, with a single change signal for two rows.
    QTest::mouseClick(button("Button3"), Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{"||"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(AddrMapFrameTest, EveryKeystrokeIsAChangeAndIsSavedWithoutLeavingTheCell)
{
    // The grid is shown and exposed first, since the inline editor is looked for in the live
    // viewport.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy changed(&frame, &TAddrMapFrame::changed);
    frame.Grid()->setFocus();
    frame.Grid()->setCurrentIndex(frame.Model()->index(0, 1));
    // After the current cell moves from column 1 to column 0, the test expects an inline QLineEdit
    // in the viewport.
    frame.Grid()->setCurrentIndex(frame.Model()->index(0, 0));
    QLineEdit* editor = frame.Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("10"));
    // Two characters typed give two changes: each keystroke counts on its own, before the cell is
    // left.
    EXPECT_EQ(changed.count(), 2);
    frame.SetCell(1, 0, QStringLiteral("20"));
    frame.SetCell(2, 0, QStringLiteral("4"));
    TAddressMap map;
    // Saved while the editor is still open, yet the typed "10" is already in the entry.
    frame.SaveMap(map);
    EXPECT_EQ(entries(map), QStringList{"10|20|4"});

    // Down on the filled last row opens a new one; on an empty last row it does not.
    QTest::keyClick(frame.Grid(), Qt::Key_Down);
    EXPECT_EQ(frame.Model()->rowCount(), 2);
    EXPECT_EQ(frame.Grid()->currentIndex().row(), 1);
    QTest::keyClick(frame.Grid(), Qt::Key_Down);
    EXPECT_EQ(frame.Model()->rowCount(), 2);
    // Neither Down press adds a change signal: opening a row by keyboard is not counted as an
    // edit.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace

#include "pages/svcgrid.h"

#include "model/sysutils.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SvcGridTest, ShowsTheChannelsAndReadsAddressesAsIecTextOrPlainNumbers)
{
    TSvcGrid grid;
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Состояние связи"));
    EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral("Счетчик посылок"));
    EXPECT_EQ(grid.item(2, 0)->text(), QStringLiteral("Счетчик ошибок"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("ВАК"));
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);

    grid.LoadAddresses({0, 17, 4294967295u});
    EXPECT_EQ(grid.CellText(0), QStringLiteral("не назначен"));
    EXPECT_EQ(grid.CellText(1), QStringLiteral("17"));

    struct Case
    {
        TSvcGrid::Mode mode;
        const char* text;
        qint64 address; // -1: the conversion fails
    };
    const Case cases[] = {
        {TSvcGrid::Mode::IecText, "", 0},
        {TSvcGrid::Mode::IecText, "НЕ НАЗНАЧЕН", 0},
        {TSvcGrid::Mode::IecText, "0", 0},
        {TSvcGrid::Mode::IecText, "-5", 0},
        {TSvcGrid::Mode::IecText, "4001", 4001},
        {TSvcGrid::Mode::IecText, "12x", -1},
        {TSvcGrid::Mode::PlainNumber, "4001", 4001},
        {TSvcGrid::Mode::PlainNumber, "-1", -1},
        {TSvcGrid::Mode::PlainNumber, "не назначен", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        grid.SetMode(c.mode);
        grid.SetCellText(2, QString::fromUtf8(c.text));
        if (c.address < 0)
            EXPECT_THROW(grid.ReadAddress(2), EConvertError);
        else
            EXPECT_EQ(grid.ReadAddress(2), quint32(c.address));
    }

    // A number beyond the 32 bits of the field is refused naming the channel, as the page names it.
    for (const TSvcGrid::Mode mode : {TSvcGrid::Mode::IecText, TSvcGrid::Mode::PlainNumber}) {
        grid.SetMode(mode);
        grid.SetCellText(2, QStringLiteral("999999999999"));
        try {
            grid.ReadAddress(2);
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Недопустимое значение поля \"Счетчик ошибок\": \"999999999999\"\r\n"
                                     "Возможные значения: 0..4294967295"));
        }
    }

    grid.SetMode(TSvcGrid::Mode::PlainNumber);
    grid.LoadAddresses({0, 1, 2});
    EXPECT_EQ(grid.CellText(0), QStringLiteral("0"));
}

// The address column shows whole what the grid writes and what a user types there: the unassigned text in
// either case and the largest address, whatever width the page asks for.
TEST(SvcGridTest, AddressColumnShowsItsTextsWhole)
{
    for (const int asked : {40, 80}) {
        for (const char* text : {"не назначен", "НЕ НАЗНАЧЕН", "16777215"}) {
            SCOPED_TRACE(text);
            QWidget page;
            auto* grid = new TSvcGrid(&page);
            grid->SetColumnWidths(185, asked);
            for (int row = 0; row < TSvcGrid::kRows; ++row)
                grid->SetCellText(row, QString::fromUtf8(text));
            // As a page's layout shows it.
            grid->resize(grid->sizeHint());
            page.show();
            QCoreApplication::processEvents();
            // The style draws a cell's text inside a margin on either side.
            const int margins =
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            EXPECT_GE(grid->columnWidth(1),
                      grid->fontMetrics().horizontalAdvance(QString::fromUtf8(text)) + margins);
            const QAbstractItemView* view = grid;
            EXPECT_GE(grid->columnWidth(0), view->sizeHintForColumn(0));
        }
    }
    // A page that asks for more room than the texts need gets what it asks for, to line the grid up with
    // its other controls.
    TSvcGrid grid;
    grid.SetColumnWidths(300, 400);
    EXPECT_EQ(grid.columnWidth(0), 300);
    EXPECT_EQ(grid.columnWidth(1), 400);
}

TEST(SvcGridTest, KeyboardEntryLandsInTheAddressColumnAndReportsEveryKeystroke)
{
    TSvcGrid grid;
    grid.LoadAddresses({1, 2, 3});
    QSignalSpy edited(&grid, &TSvcGrid::cellEdited);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(grid.currentRow(), 0);
    // The names cannot become current.
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.currentColumn(), 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("45"));
    EXPECT_EQ(grid.CellText(1), QStringLiteral("45"));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(0).toInt(), 1);
}

} // namespace

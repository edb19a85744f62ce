/*
 * Tests a parser that checks each cell of a three-column grid against its column's range and, only
 * when every row passes, replaces a group table through a callback. The fixture puts one group in
 * the table first, so a failed parse shows as that group still alone. Rows whose cells are all
 * blank are removed from the grid before the checks, so messages number rows as they stand after
 * the removal. A row limit and a per-row hook can each end the parse with an exception before
 * anything is stored.
 */
#include "pages/grouptableparser.h"

#include "editor/gridframe.h"
#include "model/konus.h"
#include "model/sysutils.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The %s takes the cell's text through Format, as the cases below build their expected messages.
const QString kStart =
    QStringLiteral("некорректно заполнено поле \"Старт\": \"%s\"\r\nУкажите число от 0 до 255");
const QString kCount =
    QStringLiteral("некорректно заполнено поле \"Кол-во\": \"%s\"\r\nУкажите число от 1 до 8");
const QString kIec =
    QStringLiteral("некорректно заполнено поле \"Адрес МЭК\": \"%s\"\r\nУкажите число от 1 до 16777207");

class GroupTableParserTest : public ::testing::Test
{
protected:
    // The kept group (number 5) is what every failing parse must leave as the table's only row.
    void SetUp() override
    {
        grid.Grid()->setColumnCount(3);
        TKonusGroup* kept = groups.Add();
        kept->SetGrpNum(5);
        kept->SetIecAddr(99);
    }

    void fill(const QStringList& rows)
    {
        grid.Clear();
        grid.SetRowCount(int(rows.size()));
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList cells = rows[row].split(u'|');
            for (int col = 0; col < cells.size(); ++col)
                grid.SetCell(col, row, cells[col]);
        }
    }

    void parse(const TGroupTableParser& parser)
    {
        parser.ParseInto(grid, groups, [](TKonusGroup& g, const TGroupRow& v) {
            // Start and count make one group number: start 10 and count 3 give 10 + 256 * 3 = 778.
            g.SetGrpNum(quint16(v[0] + 256 * v[1]));
            g.SetIecAddr(quint32(v[2]));
        });
    }

    // The message of a failing parse, or "" when it passed.
    QString failure(const TGroupTableParser& parser)
    {
        try {
            parse(parser);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    TGridFrame grid;
    TKonusPuPuGrp groups;
    // Bounds are inclusive: 0, 255, 8 and 16777207 pass, while 256, a count of 0 and 16777208
    // fail.
    TGroupTableParser parser{{{0, 255, kStart, {}}, {1, 8, kCount, {}}, {1, 16777207, kIec, {}}}};
};

TEST_F(GroupTableParserTest, ABadCellNamesItsRowAfterEmptyRowsAreGoneAndLeavesTheTableAsItWas)
{
    // The blank second row is removed, so the bad third row is reported as row 2 and the grid
    // keeps 2 rows.
    fill({"10|3|500", " | |  ", "1|9|7"});
    EXPECT_EQ(failure(parser),
              QStringLiteral("Ошибка: строка 2, некорректно заполнено поле \"Кол-во\": \"9\"\r\n"
                             "Укажите число от 1 до 8"));
    EXPECT_EQ(grid.GetRowCount(), 2);
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.Items(0)->GrpNum(), 5);

    struct Case
    {
        const char* row;
        QString message;
    };
    const Case cases[] = {
        {"256|1|1", Format(kStart, QStringLiteral("256"))},
        {"|1|1", Format(kStart, QString())},
        {"0|0|1", Format(kCount, QStringLiteral("0"))},
        {"0|1|0", Format(kIec, QStringLiteral("0"))},
        {"0|1|не назначен", Format(kIec, QStringLiteral("не назначен"))},
        {"0|1|16777208", Format(kIec, QStringLiteral("16777208"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        fill({QString::fromUtf8(c.row)});
        EXPECT_EQ(failure(parser), QStringLiteral("Ошибка: строка 1, ") + c.message);
        EXPECT_EQ(groups.Count(), 1);
    }
}

TEST_F(GroupTableParserTest, GoodRowsReplaceTheTableInOneStep)
{
    fill({"10|3|500", "", "0|8|16777207"});
    ASSERT_EQ(failure(parser), QString());
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Items(0)->GrpNum(), 778);
    EXPECT_EQ(groups.Items(0)->IecAddr(), 500u);
    // Start 0 and count 8 give 0 + 256 * 8 = 2048.
    EXPECT_EQ(groups.Items(1)->GrpNum(), 2048);

    // A grid with nothing left empties the table.
    fill({" | | "});
    ASSERT_EQ(failure(parser), QString());
    EXPECT_EQ(groups.Count(), 0);
}

TEST_F(GroupTableParserTest, RowHookAndRowLimitStopTheParseBeforeAnythingIsStored)
{
    TGroupTableParser limited = parser;
    limited.SetRowLimit(2, QStringLiteral("Группы ТС"));
    fill({"1|1|1", "2|1|1", "3|1|1"});
    EXPECT_EQ(failure(limited), QStringLiteral("Ошибка: в таблице \"Группы ТС\" больше 255 строк"));
    EXPECT_EQ(groups.Count(), 1);

    std::vector<int> seen;
    TGroupTableParser hooked = parser;
    // The hook sees rows numbered from 1, and its exception's message comes out of the parse
    // unchanged, with nothing stored.
    hooked.SetRowHook([&](int row, const TGroupRow& v) {
        seen.push_back(row);
        if (v[0] == 3)
            throw Exception(QStringLiteral("Исправьте строку %1").arg(row));
    });
    EXPECT_EQ(failure(hooked), QStringLiteral("Исправьте строку 3"));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(groups.Count(), 1);
}

} // namespace

#include "editor/listview.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list of rows captioned "0" to "count - 1".
class ListViewTest : public ::testing::Test
{
protected:
    void fill(int count)
    {
        list.SetColumns({TListColumn{QStringLiteral("Имя"), 100, Qt::AlignLeft, 0}});
        for (int i = 0; i < count; ++i)
            list.AddItem()->SetCaption(QString::number(i));
    }

    // Every row knows its place, and the views see each row's own caption there.
    void expectRowsInPlace() const
    {
        for (int i = 0; i < list.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.Item(i)->Index(), i);
            EXPECT_EQ(list.IndexOf(list.Item(i)).row(), i);
            EXPECT_EQ(list.ReportView()->model()->index(i, 0).data().toString(), list.Item(i)->Caption());
        }
    }

    QStringList captions(const std::vector<TListItem*>& items) const
    {
        QStringList texts;
        for (const TListItem* item : items)
            texts << item->Caption();
        return texts;
    }

    void select(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = list.ReportView()->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(list.IndexOf(list.Item(row)),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TListView list;
};

TEST_F(ListViewTest, RowsKnowTheirPlacesThroughSortsAndDeletions)
{
    fill(8);
    expectRowsInPlace();

    // Descending by number.
    list.Sort(
        [](const TListItem* a, const TListItem* b) { return b->Caption().toInt() - a->Caption().toInt(); });
    EXPECT_EQ(list.Item(0)->Caption(), QStringLiteral("7"));
    expectRowsInPlace();

    // A changed row is shown changed in its own place.
    TListItem* five = list.Item(2);
    five->SetCaption(QStringLiteral("пять"));
    EXPECT_EQ(list.ReportView()->model()->index(2, 0).data().toString(), QStringLiteral("пять"));

    list.DeleteItem(list.Item(0));
    list.DeleteItem(list.Item(3));
    EXPECT_EQ(list.Count(), 6);
    expectRowsInPlace();
}

TEST_F(ListViewTest, SelectionListsTheSelectedRowsInListOrder)
{
    fill(10);
    const struct
    {
        const char* what;
        std::vector<int> rows;
        QStringList expected;
    } cases[] = {
        {"none", {}, {}},
        {"one", {4}, {QStringLiteral("4")}},
        {"picked out of order", {7, 2, 5}, {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("7")}},
        {"a run and one more",
         {0, 1, 2, 9},
         {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.rows);
        EXPECT_EQ(captions(list.SelectedItems()), c.expected);
        const TListItem* first = list.Selected();
        EXPECT_EQ(first ? first->Caption() : QString(), c.expected.value(0));
    }

    // The selection stays with its rows when the list is sorted.
    select({1, 8});
    list.Sort(
        [](const TListItem* a, const TListItem* b) { return b->Caption().toInt() - a->Caption().toInt(); });
    EXPECT_EQ(captions(list.SelectedItems()), (QStringList{QStringLiteral("8"), QStringLiteral("1")}));
    EXPECT_EQ(list.Selected()->Caption(), QStringLiteral("8"));
}

// Rows deleted inside an update leave together at its end; the rows that stay keep their order, their
// places and their selection.
TEST_F(ListViewTest, RowsDeletedInAnUpdateLeaveTogetherAtItsEnd)
{
    fill(10);
    select({4, 8});
    list.BeginUpdate();
    list.BeginUpdate();
    for (const int row : {0, 2, 3, 8, 9})
        list.DeleteItem(list.Item(row));
    list.EndUpdate();
    EXPECT_EQ(list.Count(), 10) << "the inner end of a nested update";
    list.EndUpdate();

    QStringList left;
    for (int i = 0; i < list.Count(); ++i)
        left << list.Item(i)->Caption();
    EXPECT_EQ(left, (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5"),
                                 QStringLiteral("6"), QStringLiteral("7")}));
    expectRowsInPlace();
    EXPECT_EQ(captions(list.SelectedItems()), QStringList{QStringLiteral("4")});

    // Every row deleted at once.
    list.BeginUpdate();
    for (int i = 0; i < list.Count(); ++i)
        list.DeleteItem(list.Item(i));
    list.EndUpdate();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), nullptr);
}

} // namespace

#include "editor/listview.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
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

// A delegate that answers whether rows surely fit as told, and counts what the list asks it.
class CountingFit : public QStyledItemDelegate, public TRowFit
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool SurelyFits(const QStyleOptionViewItem&, const QModelIndex&, int) const override
    {
        ++asked;
        return answer;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }

    bool answer = true;
    mutable int asked = 0;
    mutable int measured = 0;
};

// Fitting the columns asks the rows' delegate whether each row surely fits, and lays out the rows' texts
// only where one might not: the columns are fitted after every change of the rows.
TEST_F(ListViewTest, ColumnsAreFittedWithoutMeasuringRowsThatSurelyFit)
{
    fill(50);
    auto& fit = *new CountingFit(list.ReportView());
    list.ReportView()->setItemDelegate(&fit);
    const auto byNumber = [](const TListItem* a, const TListItem* b) {
        return a->Caption().toInt() - b->Caption().toInt();
    };
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "every row surely fits" : "the delegate cannot tell");
        fit.answer = fits;
        fit.asked = 0;
        fit.measured = 0;
        list.Sort(byNumber);
        if (fits) {
            EXPECT_EQ(fit.asked, list.Count());
            EXPECT_EQ(fit.measured, 0);
        } else {
            EXPECT_GE(fit.measured, list.Count());
        }
    }
    // A row that does not fit widens its column.
    fit.answer = false;
    list.Item(7)->SetCaption(QStringLiteral("Ш").repeated(40));
    list.Sort(byNumber);
    EXPECT_GE(list.ColumnWidth(0),
              static_cast<const QAbstractItemView*>(list.ReportView())->sizeHintForColumn(0));
    EXPECT_GT(list.ColumnWidth(0), 100);
}

} // namespace

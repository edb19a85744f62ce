#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QHeaderView;
class QListView;
class QStyleOptionViewItem;
class QTreeView;
class TFolderItem;
class TImageList;
class TListView;

// What the delegate of the list's report may tell besides the size of a row: that the row surely fits a
// width, without laying out its text. The columns are fitted after every change of the rows, and laying out
// the texts of a large list is most of what that costs.
class TRowFit
{
public:
    // True only where the row's size hint is no wider than `width`; false says nothing.
    virtual bool SurelyFits(const QStyleOptionViewItem& option, const QModelIndex& index,
                            int width) const = 0;

protected:
    ~TRowFit() = default;
};

// One row of the list: its caption (first column), the texts of the further columns, its image and the
// folder row it stands for.
class TListItem
{
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    TListView* ListView() const { return m_listView; }
    TFolderItem* Data() const { return m_data; }
    void SetData(TFolderItem* data) { m_data = data; }

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    const QStringList& SubItems() const { return m_subItems; }
    void SetSubItems(const QStringList& subItems);

    int Index() const { return m_row; }

private:
    friend class TListView;
    explicit TListItem(TListView* listView) : m_listView(listView) {}

    TListView* m_listView;
    // The row's place in the list, kept up by the list whenever rows come, go or are sorted.
    int m_row = -1;
    // Deleted while the list is being updated: leaves it when the update ends.
    bool m_deleted = false;
    TFolderItem* m_data = nullptr;
    QString m_caption;
    int m_imageIndex = -1;
    QStringList m_subItems;
};

// A column of the list; Tag remembers which definition of the applied column set it was built from.
struct TListColumn
{
    QString caption;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
    int tag = 0;
};

// How the list shows its rows; the numbers are the tags of the window's four style commands.
enum class TViewStyle { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

// The rows and columns of the list as a table model for the views.
class TListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TListModel(TListView* owner) : QAbstractTableModel(nullptr), m_owner(owner) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The caption can be edited in place; whether a row accepts a new name is the window's question.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    friend class TListView;
    TListView* m_owner;
};

// The list of the current folder's rows in one of four styles over the same rows: large icons, small
// icons, a plain list, or a report with columns the user can drag and resize. The two views share one
// selection, so switching the style keeps what is selected.
class TListView : public QWidget
{
    Q_OBJECT
public:
    // Negative, zero or positive like a text comparison; must not throw.
    using Compare = std::function<int(const TListItem*, const TListItem*)>;

    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    void SetSmallImages(TImageList* images) { m_smallImages = images; }
    TImageList* SmallImages() const { return m_smallImages; }
    void SetLargeImages(TImageList* images) { m_largeImages = images; }
    TImageList* LargeImages() const { return m_largeImages; }

    int Count() const { return int(m_items.size()); }
    TListItem* Item(int index) const { return m_items[size_t(index)].get(); }
    TListItem* AddItem();
    void DeleteItem(TListItem* item);
    // Drops every row; rows still bound to a folder row are detached from it first.
    void Clear();
    // Rows deleted between the two leave the list together when the last EndUpdate comes: deleting the
    // rows of a large list one by one would move every row after each of them.
    void BeginUpdate() { ++m_updates; }
    void EndUpdate();

    // Columns in their logical order; the user may show them in another (display) order.
    int ColumnCount() const { return int(m_columns.size()); }
    const TListColumn& Column(int index) const { return m_columns[size_t(index)]; }
    void SetColumns(const std::vector<TListColumn>& columns);
    void SetColumnTag(int index, int tag) { m_columns[size_t(index)].tag = tag; }
    // Logical column index shown at display position `position`, and a column's current width.
    int ColumnAtPosition(int position) const;
    int ColumnWidth(int index) const;

    // The selected rows in list order; the cost follows the selected rows, not the rows of the list.
    TListItem* Selected() const;
    std::vector<TListItem*> SelectedItems() const;
    void SetSelected(TListItem* item);

    void Sort(const Compare& compare);
    // The order kept up: rows are sorted with it whenever ShowFolder asks (Sort()) and, once control
    // returns to the event loop, after any row's texts or image changed.
    void SetCompare(Compare compare) { m_compare = std::move(compare); }
    void Sort();

    TViewStyle ViewStyle() const { return m_style; }
    void SetViewStyle(TViewStyle style);
    // The view of the current style: the one that takes the focus, the clicks and the in-place editor.
    QAbstractItemView* CurrentView() const;
    bool HasFocus() const;
    // Starts in-place editing of a row's caption in the current view.
    void EditCaption(TListItem* item);

    QTreeView* ReportView() const { return m_report; }
    QListView* IconView() const { return m_icons; }
    QHeaderView* Header() const;
    QModelIndex IndexOf(const TListItem* item, int column = 0) const;
    TListItem* ItemAt(const QModelIndex& index) const;

signals:
    void itemDoubleClicked(TListItem* item);
    // A header of the report was clicked; column is the logical column index.
    void columnClicked(int column);
    // The user asked for the pop-up menu at a point of the current view.
    void contextMenuRequested(const QPoint& globalPos);

private:
    friend class TListItem;
    friend class TListModel;
    void itemChanged(TListItem* item);
    void scheduleSort();
    void numberRows(size_t from);
    void fitColumns();

    TListModel m_model;
    QTreeView* m_report;
    QListView* m_icons;
    TViewStyle m_style = TViewStyle::Report;
    Compare m_compare;
    bool m_sortScheduled = false;
    int m_updates = 0;
    bool m_deletesPending = false;
    std::vector<std::unique_ptr<TListItem>> m_items;
    std::vector<TListColumn> m_columns;
    TImageList* m_smallImages = nullptr;
    TImageList* m_largeImages = nullptr;
};

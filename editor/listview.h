#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHeaderView;
class QTreeView;
class TFolderItem;
class TImageList;
class TListView;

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

    int Index() const;

private:
    friend class TListView;
    explicit TListItem(TListView* listView) : m_listView(listView) {}

    TListView* m_listView;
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

private:
    friend class TListView;
    TListView* m_owner;
};

// The list of the current folder's rows: report style with columns the user can drag and resize.
class TListView : public QWidget
{
    Q_OBJECT
public:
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

    // Columns in their logical order; the user may show them in another (display) order.
    int ColumnCount() const { return int(m_columns.size()); }
    const TListColumn& Column(int index) const { return m_columns[size_t(index)]; }
    void SetColumns(const std::vector<TListColumn>& columns);
    void SetColumnTag(int index, int tag) { m_columns[size_t(index)].tag = tag; }
    // Logical column index shown at display position `position`, and a column's current width.
    int ColumnAtPosition(int position) const;
    int ColumnWidth(int index) const;

    TListItem* Selected() const;
    std::vector<TListItem*> SelectedItems() const;
    void SetSelected(TListItem* item);

    void Sort(const Compare& compare);

    QTreeView* ReportView() const { return m_report; }
    QHeaderView* Header() const;
    QModelIndex IndexOf(const TListItem* item, int column = 0) const;
    TListItem* ItemAt(const QModelIndex& index) const;

signals:
    void itemDoubleClicked(TListItem* item);

private:
    friend class TListItem;
    friend class TListModel;
    void itemChanged(TListItem* item);

    TListModel m_model;
    QTreeView* m_report;
    std::vector<std::unique_ptr<TListItem>> m_items;
    std::vector<TListColumn> m_columns;
    TImageList* m_smallImages = nullptr;
    TImageList* m_largeImages = nullptr;
};

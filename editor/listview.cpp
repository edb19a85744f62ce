#include "editor/listview.h"

#include "editor/customfolder.h"
#include "editor/imagelist.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// --- TListItem

void TListItem::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_listView->itemChanged(this);
}

void TListItem::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    m_listView->itemChanged(this);
}

void TListItem::SetSubItems(const QStringList& subItems)
{
    if (subItems == m_subItems)
        return;
    m_subItems = subItems;
    m_listView->itemChanged(this);
}

int TListItem::Index() const
{
    for (int i = 0; i < m_listView->Count(); ++i) {
        if (m_listView->Item(i) == this)
            return i;
    }
    return -1;
}

// --- TListModel

int TListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_owner->Count();
}

int TListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_owner->ColumnCount();
}

QVariant TListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_owner->Count() || index.column() >= m_owner->ColumnCount())
        return QVariant();
    const TListItem* item = m_owner->Item(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return item->Caption();
        if (column - 1 < item->SubItems().size())
            return item->SubItems()[column - 1];
        return QString();
    case Qt::DecorationRole:
        if (column == 0 && m_owner->SmallImages())
            return m_owner->SmallImages()->Icon(item->ImageIndex());
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_owner->Column(column).alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_owner->ColumnCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_owner->Column(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_owner->Column(section).alignment | Qt::AlignVCenter);
    return QVariant();
}

// --- TListView

TListView::TListView(QWidget* parent) : QWidget(parent), m_model(this), m_report(new QTreeView(this))
{
    setObjectName(QStringLiteral("ListView"));
    m_report->setObjectName(QStringLiteral("ListViewReport"));
    m_report->setModel(&m_model);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    m_report->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->setIconSize(QSize(16, 16));
    m_report->header()->setSectionsMovable(true);
    m_report->header()->setStretchLastSection(false);
    m_report->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusProxy(m_report);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_report);

    connect(m_report, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (TListItem* item = ItemAt(index))
            emit itemDoubleClicked(item);
    });
}

TListView::~TListView()
{
    Clear();
    // The model is a member and goes before the child view does.
    m_report->setModel(nullptr);
}

TListItem* TListView::AddItem()
{
    const int row = Count();
    m_model.beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(std::unique_ptr<TListItem>(new TListItem(this)));
    m_model.endInsertRows();
    return m_items.back().get();
}

void TListView::DeleteItem(TListItem* item)
{
    const int row = item->Index();
    if (row < 0)
        return;
    if (TFolderItem* data = item->Data())
        data->m_listItem = nullptr;
    m_model.beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    m_model.endRemoveRows();
}

void TListView::Clear()
{
    if (m_items.empty())
        return;
    for (const auto& item : m_items) {
        if (TFolderItem* data = item->Data())
            data->m_listItem = nullptr;
    }
    m_model.beginResetModel();
    m_items.clear();
    m_model.endResetModel();
}

void TListView::SetColumns(const std::vector<TListColumn>& columns)
{
    m_model.beginResetModel();
    m_columns = columns;
    m_model.endResetModel();
    QHeaderView* header = Header();
    // A column set starts in its own order, whatever the user did to the previous one.
    for (int i = 0; i < ColumnCount(); ++i) {
        const int visual = header->visualIndex(i);
        if (visual != i)
            header->moveSection(visual, i);
        header->resizeSection(i, m_columns[size_t(i)].width);
    }
}

int TListView::ColumnAtPosition(int position) const
{
    return Header()->logicalIndex(position);
}

int TListView::ColumnWidth(int index) const
{
    return Header()->sectionSize(index);
}

QHeaderView* TListView::Header() const
{
    return m_report->header();
}

TListItem* TListView::Selected() const
{
    const std::vector<TListItem*> items = SelectedItems();
    return items.empty() ? nullptr : items.front();
}

std::vector<TListItem*> TListView::SelectedItems() const
{
    std::vector<TListItem*> items;
    const QItemSelectionModel* selection = m_report->selectionModel();
    for (int row = 0; row < Count(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            items.push_back(Item(row));
    }
    return items;
}

void TListView::SetSelected(TListItem* item)
{
    if (!item) {
        m_report->clearSelection();
        return;
    }
    m_report->setCurrentIndex(IndexOf(item));
}

void TListView::Sort(const Compare& compare)
{
    emit m_model.layoutAboutToBeChanged();
    const QModelIndexList before = m_model.persistentIndexList();
    std::vector<std::pair<TListItem*, int>> kept;
    for (const QModelIndex& index : before)
        kept.emplace_back(ItemAt(index), index.column());
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    QModelIndexList after;
    for (const auto& [item, column] : kept)
        after << (item ? IndexOf(item, column) : QModelIndex());
    m_model.changePersistentIndexList(before, after);
    emit m_model.layoutChanged();
}

QModelIndex TListView::IndexOf(const TListItem* item, int column) const
{
    const int row = item ? item->Index() : -1;
    return row < 0 ? QModelIndex() : m_model.index(row, column);
}

TListItem* TListView::ItemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != &m_model || index.row() >= Count())
        return nullptr;
    return Item(index.row());
}

void TListView::itemChanged(TListItem* item)
{
    const int row = item->Index();
    if (row >= 0)
        emit m_model.dataChanged(m_model.index(row, 0), m_model.index(row, std::max(0, ColumnCount() - 1)));
}

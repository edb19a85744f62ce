/*
 * Shows a flat list of owned TListItem rows through one model read by two views: a tree for the
 * report style and a list view for the icon styles, sharing one selection model. Item setters call
 * itemChanged, which refreshes the row and queues a single sort. Deletes made while updates are
 * open are only marked, and are removed in runs by the last EndUpdate. Columns only grow to fit
 * their texts, and drags carry just the list widget, leaving the move to the window.
 */
#include "editor/listview.h"

#include "editor/customfolder.h"
#include "editor/folderdrag.h"
#include "editor/imagelist.h"
#include "editor/showntext.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Drags carry only the view they started from (TFolderDragData); the window moves the objects itself, so
// the view must not remove the dragged rows when the drop reports a move.
void startRowDrag(QAbstractItemView* view, QWidget* source)
{
    // Only tells whether anything is selected; the drag data names the source widget, not the
    // rows.
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return;
    // The drag is a child of the view and takes the mime data; exec blocks until the drop or
    // cancel.
    auto* drag = new QDrag(view);
    drag->setMimeData(new TFolderDragData(source));
    drag->exec(Qt::MoveAction);
}

class TReportView : public QTreeView
{
public:
    TReportView(QWidget* parent, QWidget* source) : QTreeView(parent), m_source(source) {}

    // Whether every row surely fits `width` in `column`, as the rows' delegates tell. Then sizeHintForColumn
    // cannot ask for more: it measures the shown rows, up to the header's precision. False where a delegate
    // cannot tell, and where the list has more rows than that precision (checking them all would cost more
    // than what it saves).
    bool rowsSurelyFit(int column, int width) const
    {
        const int rows = model()->rowCount();
        const int precision = header()->resizeContentsPrecision();
        // Example: with a precision of 500 and 800 rows the check gives up at once and the caller
        // measures.
        if (precision >= 0 && rows > precision)
            return false;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QAbstractItemDelegate* delegate = nullptr;
        const TRowFit* fit = nullptr;
        for (int row = 0; row < rows; ++row) {
            if (isRowHidden(row, QModelIndex()))
                continue;
            const QModelIndex index = model()->index(row, column);
            // The cast is redone only when the delegate differs from the previous row's, so rows
            // sharing a delegate pay for it once.
            if (QAbstractItemDelegate* rowDelegate = itemDelegateForIndex(index); rowDelegate != delegate) {
                delegate = rowDelegate;
                fit = dynamic_cast<const TRowFit*>(delegate);
            }
            if (!fit || !fit->SurelyFits(option, index, width))
                return false;
        }
        return true;
    }

protected:
    void startDrag(Qt::DropActions) override { startRowDrag(this, m_source); }

private:
    QWidget* m_source;
};

class TIconView : public QListView
{
public:
    TIconView(QWidget* parent, QWidget* source) : QListView(parent), m_source(source) {}

protected:
    void startDrag(Qt::DropActions) override { startRowDrag(this, m_source); }

private:
    QWidget* m_source;
};

// Whether a range of the selection selects rows of the list: a row counts as selected when its first column
// is, which is all the icon styles select. The window asks for the selection whenever the event loop goes
// idle, so it is read from the ranges: testing each row would cost a large list a core.
bool selectsRows(const QItemSelectionRange& range, const QAbstractItemModel* model)
{
    // A range counts if it belongs to this model, lies at top level, starts at the first column
    // and has a row of zero or more.
    return range.model() == model && !range.parent().isValid() && range.left() <= 0 && range.top() >= 0;
}

} // namespace

// --- TListItem

void TListItem::SetCaption(const QString& caption)
{
    // An unchanged value sends no dataChanged and schedules no sort.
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

// --- TListModel

int TListModel::rowCount(const QModelIndex& parent) const
{
    // Flat: valid parents have no children, so only the root has rows.
    return parent.isValid() ? 0 : m_owner->Count();
}

int TListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_owner->ColumnCount();
}

QVariant TListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range indexes give an empty QVariant, which also keeps the column lookups below in
    // range.
    if (!index.isValid() || index.row() >= m_owner->Count() || index.column() >= m_owner->ColumnCount())
        return QVariant();
    const TListItem* item = m_owner->Item(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return ShownText(item->Caption());
        // Column n shows sub-item n-1; a row with fewer sub-items shows an empty text, e.g. column
        // 3 of a row with two sub-items.
        if (column - 1 < item->SubItems().size())
            return ShownText(item->SubItems()[column - 1]);
        return QString();
    case Qt::ToolTipRole:
        return column == 0 ? TooLongToEditTip(item->Caption()) : QVariant();
    case Qt::EditRole:
        // The editor gets the caption as stored, not as ShownText renders it.
        if (column == 0)
            return item->Caption();
        if (column - 1 < item->SubItems().size())
            return item->SubItems()[column - 1];
        return QString();
    case Qt::DecorationRole: {
        // Icon style takes LargeImages and the others SmallImages; a missing list gives no icon,
        // and an index such as -1 gives a null icon.
        const TImageList* images =
            m_owner->ViewStyle() == TViewStyle::Icon ? m_owner->LargeImages() : m_owner->SmallImages();
        if (column == 0 && images)
            return images->Icon(item->ImageIndex());
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        // The column's own horizontal alignment, always centred vertically.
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

Qt::ItemFlags TListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell can be selected and dragged; only the caption column can be edited.
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList TListModel::mimeTypes() const
{
    return {TFolderDragData::Format()};
}

QMimeData* TListModel::mimeData(const QModelIndexList& indexes) const
{
    // The data names only the list, never the rows; an empty index list gives no data.
    return indexes.isEmpty() ? nullptr : new TFolderDragData(m_owner);
}

// --- TListView

TListView::TListView(QWidget* parent)
    : QWidget(parent), m_model(this), m_report(new TReportView(this, this)),
      m_icons(new TIconView(this, this))
{
    setObjectName(QStringLiteral("ListView"));
    m_report->setObjectName(QStringLiteral("ListViewReport"));
    m_report->setModel(&m_model);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    // Report rows use small icons; the icon view's size is set by SetViewStyle.
    m_report->setIconSize(QSize(16, 16));
    m_report->header()->setSectionsMovable(true);
    m_report->header()->setStretchLastSection(false);
    m_report->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_report->header()->setSectionsClickable(true);

    m_icons->setObjectName(QStringLiteral("ListViewIcons"));
    m_icons->setModel(&m_model);
    m_icons->setModelColumn(0);
    // The icon view shares the report's selection model, so the selection and current row carry
    // over when the style switches, and the selection readers can always ask m_report.
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->hide();

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Captions are edited only when the window's rename command asks for it.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // A double-click on empty space gives an index with no item and emits nothing.
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (TListItem* item = ItemAt(index))
                emit itemDoubleClicked(item);
        });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            emit contextMenuRequested(view->viewport()->mapToGlobal(pos));
        });
    }
    connect(m_report->header(), &QHeaderView::sectionClicked, this, &TListView::columnClicked);
    // Focus given to the list goes to the shown view; SetViewStyle moves this proxy along.
    setFocusProxy(m_report);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_report);
    layout->addWidget(m_icons);
}

TListView::~TListView()
{
    // Unlinks every folder item from its row before the rows go.
    Clear();
    // The model is a member and goes before the child views do.
    m_icons->setModel(nullptr);
    m_report->setModel(nullptr);
}

TListItem* TListView::AddItem()
{
    const int row = Count();
    m_model.beginInsertRows(QModelIndex(), row, row);
    // The row number is set before endInsertRows so views reacting to the insert already find it.
    m_items.push_back(std::unique_ptr<TListItem>(new TListItem(this)));
    m_items.back()->m_row = row;
    m_model.endInsertRows();
    return m_items.back().get();
}

void TListView::DeleteItem(TListItem* item)
{
    const int row = item->Index();
    // A negative row means the item is not in the list; an item already marked is not handled
    // twice.
    if (row < 0 || item->m_deleted)
        return;
    if (TFolderItem* data = item->Data())
        data->m_listItem = nullptr;
    // While updates are open the item is only marked and cut off from its data; it keeps its place
    // and row until the last EndUpdate.
    if (m_updates > 0) {
        item->m_deleted = true;
        item->m_data = nullptr;
        m_deletesPending = true;
        return;
    }
    m_model.beginRemoveRows(QModelIndex(), row, row);
    // Erasing destroys the item, so the caller's pointer must not be used afterwards; the rows
    // after it move up one and are renumbered.
    m_items.erase(m_items.begin() + row);
    numberRows(size_t(row));
    m_model.endRemoveRows();
}

void TListView::EndUpdate()
{
    // Extra calls do not drive the count below zero; only the outermost call removes anything.
    if (m_updates > 0)
        --m_updates;
    if (m_updates > 0 || !m_deletesPending)
        return;
    m_deletesPending = false;
    // Each run of deleted rows leaves in one step, the last run first so that the rows before it keep
    // their places.
    size_t end = m_items.size();
    // Example: rows a, b*, c*, d, e* (starred ones deleted) give two removals, row 4 first and
    // then rows 1 to 2, leaving a and d.
    while (end > 0) {
        if (!m_items[end - 1]->m_deleted) {
            --end;
            continue;
        }
        size_t begin = end - 1;
        while (begin > 0 && m_items[begin - 1]->m_deleted)
            --begin;
        m_model.beginRemoveRows(QModelIndex(), int(begin), int(end) - 1);
        m_items.erase(m_items.begin() + qsizetype(begin), m_items.begin() + qsizetype(end));
        m_model.endRemoveRows();
        end = begin;
    }
    // The kept rows carried stale numbers through the removals; they are renumbered once here.
    numberRows(0);
}

void TListView::numberRows(size_t from)
{
    for (size_t i = from; i < m_items.size(); ++i)
        m_items[i]->m_row = int(i);
}

void TListView::Clear()
{
    // An empty list sends no reset.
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
    // A reset, since the column count changes under the views.
    m_model.beginResetModel();
    m_columns = columns;
    m_model.endResetModel();
    QHeaderView* header = Header();
    // A column set starts in its own order, whatever the user did to the previous one.
    for (int i = 0; i < ColumnCount(); ++i) {
        const int visual = header->visualIndex(i);
        // Placing each logical column at its own visual position in ascending order works because
        // the earlier ones are already placed; e.g. visual order 2,0,1 becomes 0,1,2 in two moves.
        if (visual != i)
            header->moveSection(visual, i);
        // Each column starts at its declared width, and fitColumns can only widen it.
        header->resizeSection(i, m_columns[size_t(i)].width);
    }
    fitColumns();
}

int TListView::ColumnAtPosition(int position) const
{
    // Takes a visual position and gives the logical column there, or -1 past the last one.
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
    int first = -1;
    for (const QItemSelectionRange& range : m_report->selectionModel()->selection()) {
        // Gives the top-most selected row, not the current one; ranges starting past the end of
        // the list are ignored.
        if (selectsRows(range, &m_model) && range.top() < Count() && (first < 0 || range.top() < first))
            first = range.top();
    }
    return first < 0 ? nullptr : Item(first);
}

std::vector<TListItem*> TListView::SelectedItems() const
{
    // The ranges are what is selected; they may overlap.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_report->selectionModel()->selection()) {
        if (!selectsRows(range, &m_model))
            continue;
        for (int row = range.top(); row <= range.bottom() && row < Count(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    // Sorted and deduplicated, so the items come in row order and once each.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TListItem*> items;
    items.reserve(rows.size());
    for (const int row : rows)
        items.push_back(Item(row));
    return items;
}

void TListView::SetSelected(TListItem* item)
{
    QItemSelectionModel* selection = m_report->selectionModel();
    if (!item) {
        // A null item clears the selection but leaves the current index where it was.
        selection->clearSelection();
        return;
    }
    // The item becomes current, and its row alone is selected.
    selection->setCurrentIndex(IndexOf(item),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::Sort(const Compare& compare)
{
    emit m_model.layoutAboutToBeChanged();
    // Each persistent index is remembered by its item and column, so after the sort it can point
    // to the row the item moved to; indexes with no item become invalid.
    const QModelIndexList before = m_model.persistentIndexList();
    std::vector<std::pair<TListItem*, int>> kept;
    for (const QModelIndex& index : before)
        kept.emplace_back(ItemAt(index), index.column());
    // Stable, so rows the comparison calls equal keep their order; compare returns a negative
    // number when its first item goes first.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    numberRows(0);
    QModelIndexList after;
    for (const auto& [item, column] : kept)
        after << (item ? IndexOf(item, column) : QModelIndex());
    m_model.changePersistentIndexList(before, after);
    emit m_model.layoutChanged();
    fitColumns();
}

void TListView::fitColumns()
{
    // Rows are sorted after every change of their texts: a column then grows to its widest text and its
    // title, and keeps a width the user gave it beyond that.
    QHeaderView* header = Header();
    // sizeHintForColumn is called through the QAbstractItemView type, where it is public; the
    // TReportView cast holds because m_report was created as one.
    const auto* view = static_cast<const QAbstractItemView*>(m_report);
    const auto* report = static_cast<const TReportView*>(m_report);
    for (int i = 0; i < ColumnCount(); ++i) {
        const int width = header->sectionSize(i);
        const int title = header->sectionSizeHint(i);
        // When the title and every row surely fit, the costly measurement of the rows is skipped.
        if (title <= width && report->rowsSurelyFit(i, width))
            continue;
        const int needed = std::max(title, view->sizeHintForColumn(i));
        // Columns only grow: width 80, title 60 and a widest row of 120 give 120, while a column
        // the user widened to 150 stays at 150.
        if (width < needed)
            header->resizeSection(i, needed);
    }
}

void TListView::Sort()
{
    // The flag is cleared even without a comparison, so a queued sort that finds it off does
    // nothing.
    m_sortScheduled = false;
    if (m_compare)
        Sort(m_compare);
}

void TListView::scheduleSort()
{
    // Without a comparison nothing is sorted; while a sort is queued, further changes ride on it.
    if (!m_compare || m_sortScheduled)
        return;
    m_sortScheduled = true;
    // Rows change text one by one while a folder refreshes them: sort once when that is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A Sort() called directly in between clears the flag, and this queued call then does
            // nothing.
            if (m_sortScheduled)
                Sort();
        },
        Qt::QueuedConnection);
}

void TListView::SetViewStyle(TViewStyle style)
{
    if (style == m_style)
        return;
    // Read before the views switch, as hiding the focused view moves focus away.
    const bool hadFocus = HasFocus();
    m_style = style;
    const QSize small(16, 16);
    switch (style) {
    case TViewStyle::Icon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setWordWrap(true);
        m_icons->setSpacing(6);
        break;
    case TViewStyle::SmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(small);
        m_icons->setWordWrap(false);
        m_icons->setSpacing(2);
        break;
    case TViewStyle::List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setIconSize(small);
        m_icons->setWordWrap(false);
        m_icons->setSpacing(2);
        break;
    case TViewStyle::Report:
        break;
    }
    // Icon mode turns free movement on again; rows never move inside the list.
    m_icons->setMovement(QListView::Static);
    // The icon styles wrap their items; the report style turns wrapping off in the hidden list.
    m_icons->setWrapping(style != TViewStyle::Report);
    m_icons->setResizeMode(QListView::Adjust);
    // The large icons come from another image list.
    if (Count() > 0)
        emit m_model.dataChanged(m_model.index(0, 0), m_model.index(Count() - 1, 0), {Qt::DecorationRole});

    QAbstractItemView* shown = CurrentView();
    QAbstractItemView* hidden = shown == m_report ? static_cast<QAbstractItemView*>(m_icons) : m_report;
    hidden->hide();
    shown->show();
    // Focus sent to the list now goes to the shown view, which takes focus itself only if the list
    // had it before.
    setFocusProxy(shown);
    if (hadFocus)
        shown->setFocus();
}

QAbstractItemView* TListView::CurrentView() const
{
    if (m_style == TViewStyle::Report)
        return m_report;
    return m_icons;
}

bool TListView::HasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The in-place editor of a row counts as the list.
    return focus && isAncestorOf(focus);
}

void TListView::EditCaption(TListItem* item)
{
    const QModelIndex index = IndexOf(item, 0);
    // An item that is not in the list is not edited.
    if (!index.isValid())
        return;
    QAbstractItemView* view = CurrentView();
    view->scrollTo(index);
    // edit opens the editor even though the views have no edit triggers.
    view->edit(index);
}

QModelIndex TListView::IndexOf(const TListItem* item, int column) const
{
    // A null item or one outside the list gives an invalid index.
    const int row = item ? item->Index() : -1;
    return row < 0 ? QModelIndex() : m_model.index(row, column);
}

TListItem* TListView::ItemAt(const QModelIndex& index) const
{
    // Indexes of other models and rows past the end give null.
    if (!index.isValid() || index.model() != &m_model || index.row() >= Count())
        return nullptr;
    return Item(index.row());
}

void TListView::itemChanged(TListItem* item)
{
    const int row = item->Index();
    // The whole row is refreshed, since any column may show a changed text; a sort is queued even
    // for an item outside the list.
    if (row >= 0)
        emit m_model.dataChanged(m_model.index(row, 0), m_model.index(row, std::max(0, ColumnCount() - 1)));
    scheduleSort();
}

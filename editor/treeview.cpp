#include "editor/treeview.h"

#include "editor/folderdrag.h"
#include "editor/imagelist.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>

void TTreeNode::SetImageIndexes(int imageIndex, int selectedIndex)
{
    if (imageIndex == m_imageIndex && selectedIndex == m_selectedIndex)
        return;
    m_imageIndex = imageIndex;
    m_selectedIndex = selectedIndex;
    RefreshIcon();
}

void TTreeNode::SetHasChildren(bool value)
{
    setChildIndicatorPolicy(value ? QTreeWidgetItem::ShowIndicator
                                  : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TTreeNode::RefreshIcon()
{
    setIcon(0, m_tree ? m_tree->NodeIcon(m_imageIndex, m_selectedIndex) : QIcon());
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    // Every node is one line of text beside a 16x16 icon. Knowing that, the view lays out a large tree
    // without asking for the size of each row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Nodes are renamed only when the window's rename command asks for it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column is sized by FitColumn, not by the header.
    header()->setStretchLastSection(false);
    // Measuring the captions takes a pass over the rows: once after a burst of changes, not per node.
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, [this] { FitColumn(); });
    // The timer is the receiver: the model announces its rows' removal while the tree is already going.
    // Rows that appear can only widen the column: only they are measured. Anything else measures every row.
    QTimer* fit = &m_fitTimer;
    const auto fitAll = [this] {
        m_fitAll = true;
        m_fitTimer.start();
    };
    const auto fitBelow = [this](const QModelIndex& parent) {
        if (!parent.isValid())
            m_fitAll = true;
        else if (!m_fitAll && !m_fitBelow.contains(parent))
            m_fitBelow.append(QPersistentModelIndex(parent));
        m_fitTimer.start();
    };
    connect(this, &QTreeView::expanded, fit, fitBelow);
    connect(this, &QTreeView::collapsed, fit, fitAll);
    connect(model(), &QAbstractItemModel::rowsInserted, fit, fitBelow);
    connect(model(), &QAbstractItemModel::rowsRemoved, fit, fitAll);
    connect(model(), &QAbstractItemModel::dataChanged, fit, fitAll);
    connect(model(), &QAbstractItemModel::modelReset, fit, fitAll);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TTreeView::SetImages(TImageList* images)
{
    m_images = images;
    m_nodeIcons.clear();
}

QIcon TTreeView::NodeIcon(int imageIndex, int selectedIndex) const
{
    if (!m_images)
        return QIcon();
    // Images are only ever added to a list; one added since makes an index valid that was not.
    if (m_nodeIconsImageCount != m_images->Count()) {
        m_nodeIcons.clear();
        m_nodeIconsImageCount = m_images->Count();
    }
    const std::pair<int, int> key(imageIndex, selectedIndex);
    if (const auto found = m_nodeIcons.constFind(key); found != m_nodeIcons.cend())
        return *found;
    QIcon icon;
    const QPixmap normal = m_images->Pixmap(imageIndex);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    const QPixmap selected = m_images->Pixmap(selectedIndex);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    m_nodeIcons.insert(key, icon);
    return icon;
}

void TTreeView::FitColumn()
{
    m_fitTimer.stop();
    const QList<QPersistentModelIndex> below = std::exchange(m_fitBelow, {});
    if (std::exchange(m_fitAll, false) || m_captionsWidth <= 0) {
        m_captionsWidth = sizeHintForColumn(0);
    } else {
        QSet<QTreeWidgetItem*> nodes;
        for (const QPersistentModelIndex& index : below)
            if (QTreeWidgetItem* item = index.isValid() ? itemFromIndex(index) : nullptr)
                nodes.insert(item);
        // Each row once: the rows below a node are measured with those below its listed ancestor.
        const auto hasListedAncestor = [&nodes](const QTreeWidgetItem* item) {
            for (QTreeWidgetItem* a = item->parent(); a; a = a->parent())
                if (nodes.contains(a))
                    return true;
            return false;
        };
        for (QTreeWidgetItem* item : std::as_const(nodes))
            if (!hasListedAncestor(item))
                m_captionsWidth = std::max(m_captionsWidth, shownCaptionsWidth(item));
    }
    setColumnWidth(0, std::max(m_captionsWidth, viewport()->width()));
}

int TTreeView::shownCaptionsWidth(QTreeWidgetItem* parent)
{
    // The rows below `parent` that the tree shows, measured as sizeHintForColumn measures each row.
    int level = 0;
    for (QTreeWidgetItem* a = parent; a; a = a->parent(), ++level)
        if (!a->isExpanded() || a->isHidden())
            return 0;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    const std::function<void(QTreeWidgetItem*, int)> measure = [&](QTreeWidgetItem* item, int childLevel) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (child->isHidden())
                continue;
            const QModelIndex index = indexFromItem(child);
            const int indent = (childLevel + (rootIsDecorated() ? 1 : 0)) * indentation();
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width() + indent);
            if (child->isExpanded())
                measure(child, childLevel + 1);
        }
    };
    measure(parent, level);
    return width;
}

void TTreeView::ExpandSubtree(QTreeWidgetItem* node, const std::function<bool(QTreeWidgetItem*)>& expandChild)
{
    // While a layout is pending the view only notes each expansion; otherwise every node that opens lays
    // out every shown row again (rows loaded under an open node make the whole tree pending anyway).
    scheduleDelayedItemsLayout();
    const std::function<void(QTreeWidgetItem*)> expand = [&](QTreeWidgetItem* item) {
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (expandChild(child))
                expand(child);
        }
    };
    expand(node);
    executeDelayedItemsLayout();
}

void TTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    setColumnWidth(0, std::max(m_captionsWidth, viewport()->width()));
}

void TTreeView::EditNode(TTreeNode* node)
{
    if (!node)
        return;
    scrollToItem(node);
    editItem(node, 0);
}

void TTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && item != currentItem()) {
        setCurrentItem(item);
        // The window keeps the node it shows when the page cannot apply its edits; the press must not
        // try to select the other node a second time.
        if (currentItem() != item) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

QMimeData* TTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    return items.isEmpty() ? nullptr : new TFolderDragData(const_cast<TTreeView*>(this));
}

QStringList TTreeView::mimeTypes() const
{
    return {TFolderDragData::Format()};
}

void TTreeView::startDrag(Qt::DropActions)
{
    // The window moves the objects itself; the tree must not drop the dragged node when the drop reports
    // a move, which the item view's own drag would do.
    if (!currentItem())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TFolderDragData(this));
    drag->exec(Qt::MoveAction);
}

TTreeNode* TTreeView::dropNode(const QDropEvent* event) const
{
    return Node(itemAt(event->position().toPoint()));
}

void TTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is allowed for our own drags; every move over a node decides again.
    if (dynamic_cast<const TFolderDragData*>(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const auto* data = dynamic_cast<const TFolderDragData*>(event->mimeData());
    TTreeNode* node = dropNode(event);
    bool accepted = false;
    if (data && node && m_dragOver) {
        // A refusal must not end the drag in the middle of the tree.
        try {
            accepted = m_dragOver(data->Source(), node);
        } catch (...) {
            accepted = false;
        }
    }
    if (accepted) {
        event->setDropAction(Qt::MoveAction);
        event->accept(visualItemRect(node));
    } else {
        event->ignore(node ? visualItemRect(node) : QRect());
    }
}

void TTreeView::dropEvent(QDropEvent* event)
{
    const auto* data = dynamic_cast<const TFolderDragData*>(event->mimeData());
    TTreeNode* node = dropNode(event);
    if (!data || !node || !m_drop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_drop(data->Source(), node);
}

void TTreeView::CancelEdit()
{
    if (!IsEditing())
        return;
    // The editor is a child of the viewport; closing it without commitData drops the typed text. The tree
    // places no widgets of its own on nodes, so every child of the viewport is an editor.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            closeEditor(child, QAbstractItemDelegate::RevertModelCache);
    }
}

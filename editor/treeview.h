#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <utility>

class TCustomFolder;
class TImageList;
class TTreeView;

// A node of the folder tree: its folder, its two image indexes and its expansion button.
class TTreeNode : public QTreeWidgetItem
{
public:
    // tree: the tree the node is for, whose images it shows; the node may be set up before it joins it.
    TTreeNode(TCustomFolder* folder, const TTreeView* tree) : m_folder(folder), m_tree(tree)
    {
        setFlags(flags() | Qt::ItemIsEditable);
    }

    TCustomFolder* Folder() const { return m_folder; }

    int ImageIndex() const { return m_imageIndex; }
    int SelectedIndex() const { return m_selectedIndex; }
    // The image shown normally and the one shown while the node is selected.
    void SetImageIndexes(int imageIndex, int selectedIndex);
    // Shows the expansion button even before any child node exists.
    bool HasChildren() const { return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }
    void SetHasChildren(bool value);

    void RefreshIcon();

private:
    TCustomFolder* m_folder;
    const TTreeView* m_tree;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
};

// The folder tree of the editor window. It is the only place folders can be dropped on; whether a drag
// may end on a node and what a drop does is decided by the window through the two handlers.
class TTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // source: the view the drag started from (this tree or the window's list).
    using DragOverHandler = std::function<bool(QWidget* source, TTreeNode* node)>;
    using DropHandler = std::function<void(QWidget* source, TTreeNode* node)>;

    explicit TTreeView(QWidget* parent = nullptr);

    void SetDragOverHandler(DragOverHandler handler) { m_dragOver = std::move(handler); }
    void SetDropHandler(DropHandler handler) { m_drop = std::move(handler); }

    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);
    // The icon of a node with these images. Nodes with the same images share one icon: a large tree builds
    // a handful of icons, not two per node.
    QIcon NodeIcon(int imageIndex, int selectedIndex) const;

    static TTreeNode* Node(QTreeWidgetItem* item) { return dynamic_cast<TTreeNode*>(item); }
    TTreeNode* Selected() const { return Node(currentItem()); }
    TTreeNode* NodeAt(const QModelIndex& index) const { return Node(itemFromIndex(index)); }

    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends an in-place edit of a node without taking the typed text.
    void CancelEdit();
    // Starts in-place editing of a node's text.
    void EditNode(TTreeNode* node);
    // Makes the column as wide as the tree or as its longest shown caption, whichever is more: a long
    // caption brings a horizontal scroll bar instead of being cut off. Runs by itself after the nodes
    // changed.
    void FitColumn();
    // Expands `node` and, as they appear, the nodes below it that `expandChild` picks, with one layout of
    // the tree for all of them. Each expansion may load the node's children (itemExpanded).
    void ExpandSubtree(QTreeWidgetItem* node, const std::function<bool(QTreeWidgetItem*)>& expandChild);

protected:
    // Any mouse button selects the node under the mouse first, so a pop-up menu or a drag acts on it.
    void mousePressEvent(QMouseEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TTreeNode* dropNode(const QDropEvent* event) const;
    int shownCaptionsWidth(QTreeWidgetItem* parent);

    TImageList* m_images = nullptr;
    // Built from m_images while it held m_nodeIconsImageCount images.
    mutable QHash<std::pair<int, int>, QIcon> m_nodeIcons;
    mutable int m_nodeIconsImageCount = 0;
    QTimer m_fitTimer;
    int m_captionsWidth = 0;
    // What the next fit measures: every row, or the rows below these nodes.
    bool m_fitAll = true;
    QList<QPersistentModelIndex> m_fitBelow;
    DragOverHandler m_dragOver;
    DropHandler m_drop;
};

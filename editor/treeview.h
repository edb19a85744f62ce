#pragma once

#include <QTreeWidget>

class TCustomFolder;
class TImageList;

// A node of the folder tree: its folder, its two image indexes and its expansion button.
class TTreeNode : public QTreeWidgetItem
{
public:
    explicit TTreeNode(TCustomFolder* folder) : m_folder(folder) {}

    TCustomFolder* Folder() const { return m_folder; }

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    // Shows the expansion button even before any child node exists.
    bool HasChildren() const { return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }
    void SetHasChildren(bool value);

    void RefreshIcon();

private:
    TCustomFolder* m_folder;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
};

// The folder tree of the editor window.
class TTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr);

    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images) { m_images = images; }

    static TTreeNode* Node(QTreeWidgetItem* item) { return dynamic_cast<TTreeNode*>(item); }
    TTreeNode* Selected() const { return Node(currentItem()); }
    TTreeNode* NodeAt(const QModelIndex& index) const { return Node(itemFromIndex(index)); }

    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends an in-place edit of a node without taking the typed text.
    void CancelEdit();

private:
    TImageList* m_images = nullptr;
};

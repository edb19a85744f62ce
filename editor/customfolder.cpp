#include "editor/customfolder.h"

#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "editor/showntext.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>

namespace {

template <class T> void removeOne(std::vector<T*>& list, const T* value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}

// Sets a flag for the length of a call, also when the call raises.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

// --- TCustomFolder

TCustomFolder::~TCustomFolder()
{
    ClearSubfolders();
    DeleteNode();
    if (m_parent)
        m_parent->dropRowsOf(this);
    if (TFolderObserver* observer = Observer())
        observer->FolderDestroyed(this);
    if (m_parent) {
        removeOne(m_parent->m_subfolders, this);
        // The last child gone: the parent's node stops offering to expand.
        if (m_parent->m_subfolders.empty() && m_parent->m_subfoldersLoaded && m_parent->m_node)
            m_parent->m_node->SetHasChildren(false);
    }
}

void TCustomFolder::Init()
{
    SetParent(m_pendingParent);
    CreateNode();
}

bool TCustomFolder::HasSubfolders() const
{
    return !m_subfoldersLoaded || !m_subfolders.empty();
}

QString TCustomFolder::GetColumnText(int id) const
{
    return id == 0 ? GetCaption() : QString();
}

void TCustomFolder::UpdateNode()
{
    if (!m_node)
        return;
    SetItemText(*m_node, 0, GetCaption());
    m_node->SetImageIndexes(GetImageIndex(), GetSelectedIndex());
    m_node->SetHasChildren(HasSubfolders());
}

void TCustomFolder::LoadSubfolders()
{
    m_subfoldersLoaded = true;
    if (m_node)
        m_node->SetHasChildren(!m_subfolders.empty());
}

void TCustomFolder::LoadItems()
{
    SetSubfoldersLoaded(true);
    m_itemsLoaded = true;
    // A copy: a subfolder freed while its row is built would change the list.
    const std::vector<TCustomFolder*> subfolders = m_subfolders;
    for (TCustomFolder* subfolder : subfolders)
        NewFolderItem<TSubfolderItem>(this, subfolder);
}

void TCustomFolder::Rename(const QString&)
{
    UpdateNode();
}

void TCustomFolder::Delete()
{
    delete this;
}

bool TCustomFolder::CanMoveTo(const TCustomFolder*) const
{
    return false;
}

void TCustomFolder::MoveTo(TCustomFolder* target)
{
    if (target == m_parent)
        return;
    if (target && target->m_subfoldersLoaded) {
        ClearSubfolders();
        SetParent(target);
        CreateNode();
    } else {
        // The target builds a folder for the object when it loads its subfolders.
        delete this;
    }
}

TCustomFolder* TCustomFolder::CopyTo(TCustomFolder*)
{
    throw Exception(kCopyError);
}

void TCustomFolder::CreateNode()
{
    DeleteNode();
    TTreeNode* parentNode = m_parent ? m_parent->m_node : nullptr;
    QTreeWidget* tree = parentNode ? parentNode->treeWidget() : GetTreeView();
    if (!parentNode && !tree)
        return; // not shown in any window
    auto* node = new TTreeNode(this, qobject_cast<const TTreeView*>(tree));
    m_node = node;
    // The node shows everything before it joins the tree: a change to a node in the tree has the tree measure
    // every shown row again, a node that joins it only the new rows.
    UpdateNode();
    if (parentNode) {
        parentNode->addChild(node);
        parentNode->SetHasChildren(true);
    } else {
        tree->addTopLevelItem(node);
    }
}

void TCustomFolder::DeleteNode()
{
    if (!m_node)
        return;
    TTreeNode* node = std::exchange(m_node, nullptr);
    // Deleting a tree item deletes its children too; a folder whose node goes with them forgets it.
    const std::function<void(QTreeWidgetItem*)> forgetChildNodes = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            TTreeNode* child = TTreeView::Node(item->child(i));
            if (!child)
                continue;
            forgetChildNodes(child);
            if (child->Folder())
                child->Folder()->m_node = nullptr;
        }
    };
    forgetChildNodes(node);
    // Taking the current node out moves the tree's selection; the window decides what is shown
    // instead, so the tree must not report the move as the user's choice. The node leaves the tree
    // whole, before its destructor turns it into a plain tree item.
    if (QTreeWidget* tree = node->treeWidget()) {
        const QSignalBlocker blocker(tree);
        if (QTreeWidgetItem* parent = node->parent())
            parent->removeChild(node);
        else
            tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
    }
    delete node;
}

void TCustomFolder::ClearSubfolders()
{
    ClearItems();
    while (!m_subfolders.empty())
        delete m_subfolders.front(); // each destructor leaves the list
    m_subfoldersLoaded = false;
}

void TCustomFolder::ClearItems()
{
    // The rows leave this folder and the list all at once: one by one, each would move every row after it.
    // The list is found through the rows: this runs in the destructor too, where GetListView cannot be asked.
    TListView* list = nullptr;
    for (const TFolderItem* row : m_items) {
        if (row->ListItem()) {
            list = row->ListItem()->ListView();
            break;
        }
    }
    if (list)
        list->BeginUpdate();
    const auto endUpdate = qScopeGuard([list] {
        if (list)
            list->EndUpdate();
    });
    while (!m_items.empty()) {
        const std::vector<TFolderItem*> rows = std::exchange(m_items, {});
        // Each destructor leaves the (now empty) list of rows at once.
        for (TFolderItem* row : rows)
            delete row;
    }
    m_itemsLoaded = false;
}

void TCustomFolder::SetSubfoldersLoaded(bool value)
{
    if (value == m_subfoldersLoaded)
        return;
    if (value)
        LoadSubfolders();
    else
        ClearSubfolders();
    UpdateNode();
}

void TCustomFolder::SetExpanded(bool value)
{
    if (m_node)
        m_node->setExpanded(value);
}

void TCustomFolder::SetParent(TCustomFolder* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        removeOne(m_parent->m_subfolders, this);
    m_parent = parent;
    if (m_parent)
        m_parent->m_subfolders.push_back(this);
}

bool TCustomFolder::ShiftNode(int delta)
{
    if (!m_node || (delta != 1 && delta != -1))
        return false;
    QTreeWidgetItem* parentItem = m_node->parent();
    QTreeWidget* tree = m_node->treeWidget();
    const int index =
        parentItem ? parentItem->indexOfChild(m_node) : (tree ? tree->indexOfTopLevelItem(m_node) : -1);
    const int count = parentItem ? parentItem->childCount() : (tree ? tree->topLevelItemCount() : 0);
    const int otherIndex = index + delta;
    if (index < 0 || otherIndex < 0 || otherIndex >= count)
        return false;

    // The sibling moves, not this node: taking the selected node out of the tree would lose the selection.
    QTreeWidgetItem* other = parentItem ? parentItem->child(otherIndex) : tree->topLevelItem(otherIndex);
    // A node taken out of the tree forgets which of its nodes were expanded.
    std::vector<QTreeWidgetItem*> expanded;
    const std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        if (item->isExpanded())
            expanded.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    collect(other);
    if (parentItem) {
        parentItem->takeChild(otherIndex);
        parentItem->insertChild(index, other);
    } else {
        tree->takeTopLevelItem(otherIndex);
        tree->insertTopLevelItem(index, other);
    }
    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);

    if (m_parent) {
        TTreeNode* otherNode = TTreeView::Node(other);
        std::vector<TCustomFolder*>& siblings = m_parent->m_subfolders;
        const auto self = std::find(siblings.begin(), siblings.end(), this);
        const auto sibling =
            std::find(siblings.begin(), siblings.end(), otherNode ? otherNode->Folder() : nullptr);
        if (self != siblings.end() && sibling != siblings.end())
            std::iter_swap(self, sibling);
    }
    return true;
}

void TCustomFolder::Reload()
{
    const bool itemsLoaded = m_itemsLoaded;
    const bool subfoldersLoaded = m_subfoldersLoaded;
    if (itemsLoaded)
        ClearItems();
    if (subfoldersLoaded)
        ClearSubfolders();
    UpdateNode();
    if (subfoldersLoaded)
        LoadSubfolders();
    if (itemsLoaded)
        LoadItems();
}

void TCustomFolder::RefreshItems()
{
    if (!m_itemsLoaded)
        return;
    ClearItems();
    LoadItems();
}

bool TCustomFolder::HasAncestor(const TCustomFolder* folder) const
{
    for (const TCustomFolder* f = m_parent; f; f = f->m_parent) {
        if (f == folder)
            return true;
    }
    return false;
}

TFolderObserver* TCustomFolder::Observer() const
{
    const TCustomFolder* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_observer;
}

void TCustomFolder::dropRowsOf(const TCustomFolder* subfolder)
{
    const std::vector<TFolderItem*> rows = m_items;
    for (TFolderItem* row : rows) {
        auto* subfolderRow = dynamic_cast<TSubfolderItem*>(row);
        if (!subfolderRow || subfolderRow->m_subfolder != subfolder)
            continue;
        if (subfolderRow->m_forwarding)
            subfolderRow->m_subfolder = nullptr; // the row finishes its own operation
        else
            delete subfolderRow;
    }
}

// --- TFolderItem

TFolderItem::~TFolderItem()
{
    SetFolder(nullptr);
    DeleteListItem();
}

void TFolderItem::Init()
{
    SetFolder(m_pendingFolder);
    CreateListItem();
}

QString TFolderItem::GetColumnText(int) const
{
    return QString();
}

void TFolderItem::UpdateListItem()
{
    if (!m_listItem || !m_folder)
        return;
    const TFolderView* view = m_folder->GetView();
    if (!view || view->Count() == 0)
        return;
    m_listItem->SetCaption(GetColumnText(view->Columns(0)->Id()));
    m_listItem->SetImageIndex(GetImageIndex());
    QStringList subItems;
    for (int i = 1; i < view->Count(); ++i)
        subItems << GetColumnText(view->Columns(i)->Id());
    m_listItem->SetSubItems(subItems);
}

void TFolderItem::Delete()
{
    delete this;
}

void TFolderItem::Rename(const QString&)
{
    UpdateListItem();
}

bool TFolderItem::CanMoveTo(const TCustomFolder*) const
{
    return false;
}

void TFolderItem::MoveTo(TCustomFolder* target)
{
    if (target == m_folder)
        return;
    if (target && target->ItemsLoaded()) {
        DeleteListItem();
        SetFolder(target);
        CreateListItem();
    } else {
        delete this;
    }
}

void TFolderItem::SetFolder(TCustomFolder* folder)
{
    if (folder == m_folder)
        return;
    if (m_folder)
        removeOne(m_folder->m_items, this);
    m_folder = folder;
    if (m_folder)
        m_folder->m_items.push_back(this);
}

void TFolderItem::CreateListItem()
{
    DeleteListItem();
    TListView* listView = GetListView();
    if (!listView)
        return;
    m_listItem = listView->AddItem();
    m_listItem->SetData(this);
    UpdateListItem();
}

void TFolderItem::DeleteListItem()
{
    if (!m_listItem)
        return;
    TListItem* item = std::exchange(m_listItem, nullptr);
    item->SetData(nullptr);
    item->ListView()->DeleteItem(item);
}

TListView* TFolderItem::GetListView() const
{
    return m_folder ? m_folder->GetListView() : nullptr;
}

// --- TSubfolderItem

QString TSubfolderItem::GetColumnText(int id) const
{
    return m_subfolder ? m_subfolder->GetColumnText(id) : QString();
}

int TSubfolderItem::GetImageIndex() const
{
    return m_subfolder ? m_subfolder->GetImageIndex() : -1;
}

bool TSubfolderItem::CanDelete() const
{
    return m_subfolder && m_subfolder->CanDelete();
}

void TSubfolderItem::Delete()
{
    if (m_subfolder) {
        const FlagGuard forwarding(m_forwarding);
        m_subfolder->Delete();
    }
    TFolderItem::Delete();
}

bool TSubfolderItem::CanRename() const
{
    return m_subfolder && m_subfolder->CanRename();
}

void TSubfolderItem::Rename(const QString& newName)
{
    if (m_subfolder) {
        const FlagGuard forwarding(m_forwarding);
        m_subfolder->Rename(newName);
    }
    TFolderItem::Rename(newName);
}

bool TSubfolderItem::CanMoveTo(const TCustomFolder* target) const
{
    return m_subfolder && m_subfolder->CanMoveTo(target);
}

void TSubfolderItem::MoveTo(TCustomFolder* target)
{
    if (m_subfolder) {
        const FlagGuard forwarding(m_forwarding);
        m_subfolder->MoveTo(target);
    }
    TFolderItem::MoveTo(target);
}

#pragma once

#include <QString>

#include <memory>
#include <vector>

class QTreeWidget;
class TCustomFolder;
class TFolderItem;
class TFolderView;
class TListItem;
class TListView;
class TPersistent;
class TTreeNode;

// Told when a folder is freed, so that nothing keeps a pointer to it (the window's current folder, its
// history, its page binding). The root of a folder tree carries the observer for the whole tree.
class TFolderObserver
{
public:
    virtual void FolderDestroyed(TCustomFolder* folder) = 0;

protected:
    ~TFolderObserver() = default;
};

// Builds a folder or a list row in two steps: the constructor stores the object's own fields, Init() then
// joins the tree and asks the overridable caption, images and children (a C++ constructor would only reach
// the base class's answers). A failing Init() frees the object again.
template <class T, class... Args> T* NewFolder(Args&&... args)
{
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->Init();
    return object.release();
}

template <class T, class... Args> T* NewFolderItem(Args&&... args)
{
    return NewFolder<T>(std::forward<Args>(args)...);
}

// One node of the folder tree: knows its parent and children, answers the texts and images of its node and
// of its row in the parent's list, and decides what the user may do with it. Children and rows are made
// on demand and can be thrown away and rebuilt from the document at any time. A folder owns its
// subfolders and rows, never a document object.
class TCustomFolder
{
public:
    explicit TCustomFolder(TCustomFolder* parent) : m_pendingParent(parent) {}
    TCustomFolder(const TCustomFolder&) = delete;
    TCustomFolder& operator=(const TCustomFolder&) = delete;
    // Frees the subfolders, the rows and the node, then leaves the parent.
    virtual ~TCustomFolder();

    // Joins the parent given to the constructor and builds the node (see NewFolder).
    void Init();

    virtual int GetKind() const = 0;
    virtual QString GetCaption() const = 0;
    virtual int GetImageIndex() const = 0;
    virtual int GetSelectedIndex() const { return GetImageIndex(); }
    // Before loading: true, so the node offers to expand; subclasses answer from the document.
    virtual bool HasSubfolders() const;
    virtual TFolderView* GetView() const { return nullptr; }
    virtual QString GetColumnText(int id) const;
    virtual void UpdateNode();
    virtual void LoadSubfolders();
    virtual void LoadItems();
    virtual bool CanRename() const { return false; }
    virtual void Rename(const QString& newName);
    virtual bool CanDelete() const { return false; }
    // Frees the folder: nothing may touch it afterwards.
    virtual void Delete();
    virtual bool CanMoveTo(const TCustomFolder* target) const;
    virtual void MoveTo(TCustomFolder* target);
    virtual TCustomFolder* CopyTo(TCustomFolder* target);
    virtual TListView* GetListView() const = 0;
    virtual QTreeWidget* GetTreeView() const = 0;
    // The document object the folder stands for, which its property page edits; null for folders that
    // stand for none.
    virtual TPersistent* DataObject() const { return nullptr; }

    void CreateNode();
    void DeleteNode();
    void ClearSubfolders();
    void ClearItems();
    void SetSubfoldersLoaded(bool value);
    void SetExpanded(bool value);
    void SetParent(TCustomFolder* parent);
    // Exchanges the folder with its sibling delta (+1 or -1) places away, in the parent's subfolders and
    // in the tree. The folder's own node stays where the tree has it, so it stays selected. Returns false
    // when there is no such sibling.
    bool ShiftNode(int delta);
    // Rebuilds everything below the folder from the document, keeping what was loaded.
    void Reload();
    void RefreshItems();
    bool HasAncestor(const TCustomFolder* folder) const;

    TTreeNode* Node() const { return m_node; }
    TCustomFolder* Parent() const { return m_parent; }
    const std::vector<TCustomFolder*>& Subfolders() const { return m_subfolders; }
    const std::vector<TFolderItem*>& Items() const { return m_items; }
    bool SubfoldersLoaded() const { return m_subfoldersLoaded; }
    bool ItemsLoaded() const { return m_itemsLoaded; }

    // The observer of a root folder serves every folder below it.
    void SetObserver(TFolderObserver* observer) { m_observer = observer; }
    TFolderObserver* Observer() const;

private:
    friend class TFolderItem;
    // Frees this folder's rows that stand for `subfolder` (being freed) so that no row outlives it.
    void dropRowsOf(const TCustomFolder* subfolder);

    TCustomFolder* m_pendingParent;
    TTreeNode* m_node = nullptr;
    std::vector<TCustomFolder*> m_subfolders;
    std::vector<TFolderItem*> m_items;
    TCustomFolder* m_parent = nullptr;
    TFolderObserver* m_observer = nullptr;
    bool m_subfoldersLoaded = false;
    bool m_itemsLoaded = false;
};

// One row of the list while its folder's contents are shown.
class TFolderItem
{
public:
    explicit TFolderItem(TCustomFolder* folder) : m_pendingFolder(folder) {}
    TFolderItem(const TFolderItem&) = delete;
    TFolderItem& operator=(const TFolderItem&) = delete;
    virtual ~TFolderItem();

    // Joins the folder's rows and builds the list item (see NewFolderItem).
    void Init();

    virtual QString GetColumnText(int id) const;
    virtual void UpdateListItem();
    // The row was double-clicked.
    virtual void Open() { Edit(); }
    virtual void Edit() {}
    virtual bool CanDelete() const { return false; }
    // Frees the row: nothing may touch it afterwards.
    virtual void Delete();
    virtual bool CanRename() const { return false; }
    virtual void Rename(const QString& newName);
    virtual int GetImageIndex() const { return -1; }
    virtual bool CanMoveTo(const TCustomFolder* target) const;
    virtual void MoveTo(TCustomFolder* target);

    void SetFolder(TCustomFolder* folder);
    void CreateListItem();
    void DeleteListItem();
    QString GetCaption() const { return GetColumnText(0); }
    TListView* GetListView() const;

    TCustomFolder* Folder() const { return m_folder; }
    TListItem* ListItem() const { return m_listItem; }

private:
    friend class TListView;
    TCustomFolder* m_pendingFolder;
    TCustomFolder* m_folder = nullptr;
    TListItem* m_listItem = nullptr;
};

// The only kind of row the editor makes: it stands for one subfolder and passes every question to it.
class TSubfolderItem : public TFolderItem
{
public:
    TSubfolderItem(TCustomFolder* folder, TCustomFolder* subfolder)
        : TFolderItem(folder), m_subfolder(subfolder)
    {
    }

    // Null once the subfolder was freed while the row was passing an operation to it.
    TCustomFolder* Subfolder() const { return m_subfolder; }

    QString GetColumnText(int id) const override;
    int GetImageIndex() const override;
    bool CanDelete() const override;
    void Delete() override;
    bool CanRename() const override;
    void Rename(const QString& newName) override;
    bool CanMoveTo(const TCustomFolder* target) const override;
    void MoveTo(TCustomFolder* target) override;

private:
    friend class TCustomFolder;
    TCustomFolder* m_subfolder;
    // Set while the subfolder runs an operation that may free it: its folder must not free this row then.
    bool m_forwarding = false;
};

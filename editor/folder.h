#pragma once

#include "editor/customfolder.h"

class TConfigFrame;
struct TObjectDescriptor;

// A folder whose kind, caption, images and columns come from its kind's descriptor in the window's
// registry, and whose document changes (delete, move, copy) go through the window.
class TFolder : public TCustomFolder
{
public:
    // Raises the window's "Не найдено описание объекта %d" for an unregistered kind.
    TFolder(TCustomFolder* parent, int kind);

    const TObjectDescriptor& Descriptor() const { return *m_descriptor; }

    int GetKind() const override;
    QString GetCaption() const override;
    int GetImageIndex() const override;
    int GetSelectedIndex() const override;
    TFolderView* GetView() const override;
    void Delete() override;
    bool CanMoveTo(const TCustomFolder* target) const override;
    void MoveTo(TCustomFolder* target) override;
    TCustomFolder* CopyTo(TCustomFolder* target) override;
    TListView* GetListView() const override;
    QTreeWidget* GetTreeView() const override;
    // Moves the document object delta places among its siblings; folders without an order do nothing.
    virtual void MoveItem(int delta);
    // Whether MoveItem (delta) would change the stored order; the window offers up and down only then.
    virtual bool CanMoveItem(int delta) const;
    // The window of the tree: the frame of the root folder above.
    virtual TConfigFrame* GetFrame() const;

protected:
    TFolder(TCustomFolder* parent, const TObjectDescriptor& descriptor);

private:
    const TObjectDescriptor* m_descriptor;
};

// The top of a folder tree; it knows the window and makes it the observer of the whole tree.
class TRootFolder : public TFolder
{
public:
    TRootFolder(TConfigFrame* frame, int kind);

    QString GetCaption() const override;
    TConfigFrame* GetFrame() const override { return m_frame; }

private:
    TConfigFrame* m_frame;
};

#pragma once

#include "editor/folder.h"

class TCollection;
class TCollectionItem;

// A collection of the document listed as one folder per item, without code of its own: the window's
// base CreateObject adds items to it.
class TCollectionFolder : public TFolder
{
public:
    TCollectionFolder(TCustomFolder* parent, int kind, int itemKind, TCollection* collection)
        : TFolder(parent, kind), m_collection(collection), m_itemKind(itemKind)
    {
    }

    TCollection* Collection() const { return m_collection; }
    int ItemKind() const { return m_itemKind; }
    TPersistent* DataObject() const override;

    bool HasSubfolders() const override;
    void LoadSubfolders() override;
    // Appends a new item of the collection's item class and returns it.
    virtual TCollectionItem* AddItem();
    // The folder of one item, made under this folder with the item kind. A list whose items show more
    // than their name makes its own item folders.
    virtual TCustomFolder* CreateItemFolder(TCollectionItem* item);

private:
    TCollection* m_collection;
    int m_itemKind;
};

// One item of a collection; deleting the folder frees the item.
class TCollectionItemFolder : public TFolder
{
public:
    TCollectionItemFolder(TCustomFolder* parent, int kind, TCollectionItem* item)
        : TFolder(parent, kind), m_item(item)
    {
    }

    TCollectionItem* Item() const { return m_item; }
    TPersistent* DataObject() const override;

    QString GetCaption() const override;
    bool CanDelete() const override { return true; }
    void Delete() override;

private:
    TCollectionItem* m_item;
};

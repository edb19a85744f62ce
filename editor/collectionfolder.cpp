/*
 * Shows a collection as a folder with one subfolder per item. Each item folder is captioned with
 * the item's display name, and deleting the folder removes the item from its collection.
 */
#include "editor/collectionfolder.h"

#include "model/persistent.h"

bool TCollectionFolder::HasSubfolders() const
{
    return m_collection->Count() > 0;
}

void TCollectionFolder::LoadSubfolders()
{
    // The base class loads first, then one item folder is added per item, in collection order.
    TFolder::LoadSubfolders();
    for (int i = 0; i < m_collection->Count(); ++i)
        CreateItemFolder(m_collection->Items(i));
}

TCollectionItem* TCollectionFolder::AddItem()
{
    return m_collection->Add();
}

TCustomFolder* TCollectionFolder::CreateItemFolder(TCollectionItem* item)
{
    return NewFolder<TCollectionItemFolder>(this, m_itemKind, item);
}

QString TCollectionItemFolder::GetCaption() const
{
    return m_item ? m_item->DisplayName() : QString();
}

void TCollectionItemFolder::Delete()
{
    // The collection owns its items: taking the item out of it frees it.
    if (TCollection* collection = m_item->Collection())
        collection->Delete(m_item->Index());
    // Cleared so that GetCaption and DataObject give an empty caption and null once the item is
    // freed.
    m_item = nullptr;
    TFolder::Delete();
}

TPersistent* TCollectionFolder::DataObject() const
{
    return m_collection;
}

TPersistent* TCollectionItemFolder::DataObject() const
{
    return m_item;
}

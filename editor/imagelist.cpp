/*
 * Keeps icons in insertion order, so the index Add returns names that icon later; indexes outside
 * the list give null icons and pixmaps.
 */
#include "editor/imagelist.h"

int TImageList::Add(const QIcon& icon)
{
    m_icons.push_back(icon);
    return Count() - 1;
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return QIcon();
    return m_icons[size_t(index)];
}

QPixmap TImageList::Pixmap(int index) const
{
    const QIcon icon = Icon(index);
    return icon.isNull() ? QPixmap() : icon.pixmap(m_size);
}

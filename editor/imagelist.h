#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <vector>

// Icons of one size addressed by index, as the tree, the list, menus and tool bars refer to them.
class TImageList
{
public:
    explicit TImageList(QSize size) : m_size(size) {}

    QSize Size() const { return m_size; }
    int Count() const { return int(m_icons.size()); }
    int Add(const QIcon& icon);
    // A null icon for an index outside the list (-1 means "no image").
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index) const;

private:
    QSize m_size;
    std::vector<QIcon> m_icons;
};

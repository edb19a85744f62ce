#include "editor/treeview.h"

#include "editor/imagelist.h"

#include <QHeaderView>

void TTreeNode::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    RefreshIcon();
}

void TTreeNode::SetSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    RefreshIcon();
}

void TTreeNode::SetHasChildren(bool value)
{
    setChildIndicatorPolicy(value ? QTreeWidgetItem::ShowIndicator
                                  : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TTreeNode::RefreshIcon()
{
    const auto* tree = qobject_cast<const TTreeView*>(treeWidget());
    const TImageList* images = tree ? tree->Images() : nullptr;
    if (!images) {
        setIcon(0, QIcon());
        return;
    }
    QIcon icon;
    const QPixmap normal = images->Pixmap(m_imageIndex);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    const QPixmap selected = images->Pixmap(m_selectedIndex);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    setIcon(0, icon);
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
}

void TTreeView::CancelEdit()
{
    if (!IsEditing())
        return;
    // The editor is a child of the viewport; closing it without commitData drops the typed text.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (indexWidget(currentIndex()) != child && child->isVisible())
            closeEditor(child, QAbstractItemDelegate::RevertModelCache);
    }
}

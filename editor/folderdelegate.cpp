/*
 * Drives how the tree and the list draw, size and rename folders. initStyleOption lets the window
 * restyle each folder's option, and sizeHint and SurelyFits build on that option, so cached sizes
 * reflect the window's fonts; a rename hands the typed text to a callback rather than to the
 * model.
 */
#include "editor/folderdelegate.h"

#include "editor/configframe.h"
#include "editor/itemsizes.h"
#include "editor/showntext.h"

#include <QLineEdit>

TFolderDelegate::TFolderDelegate(TConfigFrame* frame, FolderAt folderAt, Renamed renamed, QObject* parent,
                                 std::shared_ptr<TItemSizes> sizes)
    : QStyledItemDelegate(parent), m_frame(frame), m_folderAt(std::move(folderAt)),
      m_renamed(std::move(renamed)), m_sizes(std::move(sizes))
{
}

QSize TFolderDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A model-supplied size hint, or no shared cache, falls back to the base measurement.
    if (!m_sizes || index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return m_sizes->size(opt);
}

bool TFolderDelegate::SurelyFits(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 int width) const
{
    // False here means the caller cannot skip measuring.
    if (!m_sizes || index.data(Qt::SizeHintRole).isValid())
        return false;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return m_sizes->surelyWithin(opt, width);
}

QWidget* TFolderDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    return FitsEditor(index) ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
}

void TFolderDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(EditorText(index));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TFolderDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // The model argument is ignored: the callback decides what a rename does, and it runs only
    // when the text differs from EditorText.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() != EditorText(index))
        m_renamed(index, edit->text());
}

void TFolderDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Paint code must not throw: a failing override draws the folder unchanged.
    try {
        // A null folder from m_folderAt leaves the base styling as it is.
        if (TCustomFolder* folder = m_folderAt(index))
            m_frame->DrawFolder(*option, folder);
    } catch (...) {
    }
}

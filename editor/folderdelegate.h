// The delegate of the tree and the list: folders drawn the way the window wants them, captions renamed
// through the window, and the list's rows measured once.

#pragma once

#include "editor/listview.h"

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class TConfigFrame;
class TCustomFolder;
class TItemSizes;

// Lets the window adjust the font and colours of a folder's node or row before it is drawn, and hands
// a caption confirmed in the in-place editor to the window instead of writing it into the view: the
// folder decides what its node and row show afterwards.
class TFolderDelegate final : public QStyledItemDelegate, public TRowFit
{
public:
    using FolderAt = std::function<TCustomFolder*(const QModelIndex&)>;
    using Renamed = std::function<void(const QModelIndex&, const QString&)>;

    // sizes: where the sizes of the captions as drawn are remembered, for a view whose rows never wrap
    // their text; none measures every time.
    TFolderDelegate(TConfigFrame* frame, FolderAt folderAt, Renamed renamed, QObject* parent,
                    std::shared_ptr<TItemSizes> sizes = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    bool SurelyFits(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const override;

    // The editor starts from the whole caption, not the cut one the view shows.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    // An editor left as it opened renames nothing: what a row shows may be other than the name (a
    // subscriber's address), and storing it would give the object a name nobody typed.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TConfigFrame* m_frame;
    FolderAt m_folderAt;
    Renamed m_renamed;
    std::shared_ptr<TItemSizes> m_sizes;
};

#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Row height of the grid editors: the in-place editor fits a row whole.
int CellEditorHeight();

// The in-place editor of the grid editors. The cell follows the editor as the user types, so the page
// reads what is on screen even while a cell is still being edited, and every keystroke is reported.
// Return in the editor keeps the cell's text, closes the editor and goes on to the grid (and from there
// to the page), so a page can apply from a cell that is being edited.
class TCellDelegate : public QStyledItemDelegate
{
public:
    using Handler = std::function<void(const QModelIndex& index, const QString& text)>;

    explicit TCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    // Called with the cell's text when its editor opens.
    void SetOnOpen(Handler handler) { m_onOpen = std::move(handler); }
    // Called after each change the user makes in the editor, once the cell holds the new text.
    void SetOnEdit(Handler handler) { m_onEdit = std::move(handler); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Handler m_onOpen;
    Handler m_onEdit;
    // Set while the editor's text is written into the cell: the view must not put it back into the editor.
    mutable bool m_writing = false;
};

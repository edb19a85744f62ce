#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Row height of the grid editors: the in-place editor fits a row whole.
int CellEditorHeight();

// The in-place editor of the grid editors. The cell follows the editor as the user types, so the page
// reads what is on screen even while a cell is still being edited, and every keystroke is reported.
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

private:
    Handler m_onOpen;
    Handler m_onEdit;
    // Set while the editor's text is written into the cell: the view must not put it back into the editor.
    mutable bool m_writing = false;
};

/*
 * Implements the grid's in-place line editor. Each keystroke writes the editor's text straight
 * into the cell, with m_writing keeping the view from pushing it back into the editor. Return
 * commits the text, closes the editor and sends the key on to the view. A cell whose text does not
 * fit an editor gets none.
 */
#include "editor/celldelegate.h"

#include "editor/application.h"
#include "editor/showntext.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>

#include <algorithm>

int CellEditorHeight()
{
    // Measures a frameless line edit, the same kind createEditor makes, and never goes below 16
    // pixels.
    QLineEdit probe;
    probe.setFrame(false);
    // One more for the grid line below the cell.
    return std::max(16, probe.minimumSizeHint().height() + 1);
}

QWidget* TCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const
{
    // A text longer than the editor holds would come back cut.
    if (!FitsEditor(index))
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // A persistent index lets the lambda notice that the cell vanished while the editor was open.
    const QPersistentModelIndex cell(index);
    QAbstractItemModel* model = const_cast<QAbstractItemModel*>(index.model());
    connect(edit, &QLineEdit::textEdited, edit, [this, cell, model](const QString& text) {
        if (!cell.isValid())
            return;
        m_writing = true;
        WriteEditorText(*model, cell, text);
        m_writing = false;
        if (m_onEdit)
            runGuarded([&] { m_onEdit(cell, text); });
    });
    if (m_onOpen)
        runGuarded([&] { m_onOpen(index, EditorText(index)); });
    return edit;
}

void TCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (m_writing)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(EditorText(index));
}

void TCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Writes only when the texts differ; after typing they are already equal, so nothing is
        // written twice.
        if (EditorText(index) != edit->text())
            WriteEditorText(*model, index, edit->text());
    }
}

bool TCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        QWidget* viewport = editor->parentWidget();
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (enter && view) {
            emit commitData(editor);
            // Closed, the editor no longer holds the grid in its editing state, so the grid passes the key
            // on to the page once its own handlers have seen it.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // A fresh event with the same key goes to the view itself, and returning true keeps
            // the editor from handling the original.
            QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view, &forwarded);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

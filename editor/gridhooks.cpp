/*
 * Connects a grid, its cell delegate and its selection model so that a frame and a page can each
 * install handlers. Key presses arrive through an event filter, and editor opens and text edits
 * arrive through callbacks set on the delegate. Current-cell moves go through a replacement
 * selection model that asks CanSelect. Where both a frame and a page have a handler, the page's
 * key and edit handlers win, while both open handlers run, the frame's first.
 */
#include "editor/gridhooks.h"

#include "editor/application.h"
#include "editor/celldelegate.h"

#include <QKeyEvent>
#include <QTableView>

// Parented to the grid, so it lives as long as the grid; the new selection model is built on
// whatever model the grid holds now, so the model must be set first.
TGridHooks::TGridHooks(QTableView* grid, TCellDelegate* delegate) : QObject(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridHooks"));
    grid->installEventFilter(this);
    delegate->SetOnEdit([this](const QModelIndex& cell, const QString& text) { cellEdited(cell, text); });
    delegate->SetOnOpen([this](const QModelIndex& cell, const QString& text) {
        if (m_frameOpen)
            m_frameOpen(cell, text);
        if (m_pageOpen)
            m_pageOpen(cell, text);
    });
    QItemSelectionModel* previous = grid->selectionModel();
    grid->setSelectionModel(new TVetoSelectionModel(grid->model(), this));
    delete previous;
}

void TGridHooks::SetOnKeyDown(KeyHandler handler)
{
    m_pageKey = std::move(handler);
    // An empty handler leaves the Down append as it was; it does not turn it back on.
    if (m_pageKey)
        m_downAppends = false;
}

bool TGridHooks::CanSelect(const QModelIndex& cell) const
{
    if (!m_select)
        return true;
    bool allowed = true;
    runGuarded([&] { allowed = m_select(cell); });
    return allowed;
}

bool TGridHooks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        if (m_pageKey)
            runGuarded([&] { consumed = m_pageKey(key); });
        else if (m_downAppends && m_frameDown && key->key() == Qt::Key_Down)
            runGuarded([&] { consumed = m_frameDown(key); });
        if (consumed)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void TGridHooks::cellEdited(const QModelIndex& cell, const QString& text)
{
    if (m_pageEdit)
        m_pageEdit(cell, text);
    else if (m_frameEdit)
        m_frameEdit(cell, text);
}

void TVetoSelectionModel::setCurrentIndex(const QModelIndex& index,
                                          QItemSelectionModel::SelectionFlags command)
{
    // Clearing the current cell and setting the same cell again are never vetoed; only a move to
    // another valid cell asks the page.
    if (index.isValid() && index != currentIndex() && m_hooks && !m_hooks->CanSelect(index))
        return;
    QItemSelectionModel::setCurrentIndex(index, command);
}

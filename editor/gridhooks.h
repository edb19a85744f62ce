#pragma once

#include <QItemSelectionModel>
#include <QObject>

#include <functional>

class QKeyEvent;
class QTableView;
class TCellDelegate;

// The handlers of one grid: the grid frames install their own (the Down-arrow row append, the change
// detection of typed cells), and a page may take them over with its own, as it would assign the grid's
// key and edit events. A page may also refuse a change of the current cell.
//
//   frame->Hooks()->SetOnKeyDown([this](QKeyEvent* e) { ...; return consumed; });  // no Down append now
//   frame->Hooks()->SetOnSetEditText([this](const QModelIndex&, const QString&) { SetModified(true); });
//   frame->Hooks()->SetDownAppends(false);            // keeps the frame's change detection
//   frame->Hooks()->SetOnSelectCell([](const QModelIndex& cell) { return cell.column() != 0; });
//   frame->Hooks()->SetOnGetEditText([this](const QModelIndex& cell, const QString& text) { ... });
//
// Return pressed in an open cell editor writes the editor's text into the cell and then reaches the grid
// and the page like any key pressed on the grid (TCellDelegate forwards it).
class TGridHooks : public QObject
{
    Q_OBJECT
public:
    // True when the key was handled and must go no further.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;
    using EditHandler = std::function<void(const QModelIndex& cell, const QString& text)>;
    // False refuses the new current cell.
    using SelectHandler = std::function<bool(const QModelIndex& cell)>;

    // Hooks itself into the grid's key events, its cell editor and its current-cell changes.
    TGridHooks(QTableView* grid, TCellDelegate* delegate);

    // The frame's own handlers: the Down arrow (called only while the Down append is on) and the edit
    // handler used while no page took it over.
    void SetFrameDownHandler(KeyHandler handler) { m_frameDown = std::move(handler); }
    void SetFrameEditHandler(EditHandler handler) { m_frameEdit = std::move(handler); }
    void SetFrameOpenHandler(EditHandler handler) { m_frameOpen = std::move(handler); }

    // A page's key handler replaces the frame's key handling, the Down-arrow append included.
    void SetOnKeyDown(KeyHandler handler);
    // A page's edit handler replaces the frame's change detection: it hears every keystroke.
    void SetOnSetEditText(EditHandler handler) { m_pageEdit = std::move(handler); }
    void SetDownAppends(bool value) { m_downAppends = value; }
    bool DownAppends() const { return m_downAppends; }
    void SetOnSelectCell(SelectHandler handler) { m_select = std::move(handler); }
    // Hears the cell's text whenever its editor opens (after the frame's own handler).
    void SetOnGetEditText(EditHandler handler) { m_pageOpen = std::move(handler); }

    // Whether the grid may move to cell (asks the page's handler; never throws).
    bool CanSelect(const QModelIndex& cell) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cellEdited(const QModelIndex& cell, const QString& text);

    QTableView* m_grid;
    KeyHandler m_frameDown;
    EditHandler m_frameEdit;
    EditHandler m_frameOpen;
    EditHandler m_pageOpen;
    KeyHandler m_pageKey;
    EditHandler m_pageEdit;
    SelectHandler m_select;
    bool m_downAppends = true;
};

// The selection model of a hooked grid: a current-cell change that the page refuses does not happen.
class TVetoSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    TVetoSelectionModel(QAbstractItemModel* model, const TGridHooks* hooks)
        : QItemSelectionModel(model), m_hooks(hooks)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    const TGridHooks* m_hooks;
};

#pragma once

#include <QObject>

class QAbstractItemView;
class QTabWidget;
class QWidget;

// Brings what a page refused into sight before its message is shown: every tab, outer and inner, that
// holds the control becomes the current one, every scroll area that holds it scrolls to it, and the control
// takes the focus (a grid with the refused cell as its current cell, scrolled to). A tab widget whose page
// applies its edits on a change of tab has a TTabShowHook child that makes the change instead, applying
// nothing; any other tab widget changes its tab as a click would. Bringing into sight changes no value: a
// tab widget whose chosen tab is itself a value (KeepChosenTabOnRefusal) stays as chosen, and a control on
// another of its tabs stays hidden; the tab bar takes the focus instead, and the message must name the tab.
//
//   if (!ok) {
//       ShowRefusedControl(PortEdit);
//       throw Exception(message);
//   }
void ShowRefusedControl(QWidget* control);
void ShowRefusedCell(QAbstractItemView* view, int row, int column);
void KeepChosenTabOnRefusal(QTabWidget* tabs);

// Runs an exception-raising read of a control and shows the control when it raises.
template <class Read> auto ReadShowingRefusal(const QWidget* control, Read&& read)
{
    try {
        return read();
    } catch (...) {
        ShowRefusedControl(const_cast<QWidget*>(control));
        throw;
    }
}

// Placed as a direct child of a tab widget: shows one of its tabs for a refusal.
class TTabShowHook : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void ShowTabForRefusal(QWidget* tab) = 0;
};

#include "editor/refusedcontrol.h"

#include <QAbstractItemView>
#include <QTabWidget>

void ShowRefusedControl(QWidget* control)
{
    if (!control)
        return;
    QWidget* child = control;
    for (QWidget* w = control->parentWidget(); w; child = w, w = w->parentWidget()) {
        // A tab page's parent is the tab widget's stack, whose parent is the tab widget.
        auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget());
        if (!tabs || tabs->indexOf(child) < 0)
            continue;
        if (auto* hook = tabs->findChild<TTabShowHook*>(QString(), Qt::FindDirectChildrenOnly))
            hook->ShowTabForRefusal(child);
        else
            tabs->setCurrentWidget(child);
    }
    control->setFocus(Qt::OtherFocusReason);
}

void ShowRefusedCell(QAbstractItemView* view, int row, int column)
{
    ShowRefusedControl(view);
    if (view)
        view->setCurrentIndex(view->model()->index(row, column, view->rootIndex()));
}

#include "editor/refusedcontrol.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Shows no tab: the chosen one is the user's choice.
class TChosenTabKeeper : public TTabShowHook
{
public:
    using TTabShowHook::TTabShowHook;
    void ShowTabForRefusal(QWidget*) override {}
};

// Moves bar the least that brings the span [from, from + length) into a view of size shown by the bar; a span
// longer than the view shows its start.
void scrollSpanIntoView(QScrollBar* bar, int from, int length, int view)
{
    if (from < bar->value() || length > view)
        bar->setValue(from);
    else if (from + length > bar->value() + view)
        bar->setValue(from + length - view);
}

// Scrolls every scroll area that holds widget, the innermost first, until rect (in widget's coordinates) is
// in view, or its top left part where the view is smaller.
void scrollIntoView(QWidget* widget, const QRect& rect)
{
    // Tabs that just became current lay out their controls first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect shown(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
        const QSize view = area->viewport()->size();
        scrollSpanIntoView(area->horizontalScrollBar(), shown.left(), shown.width(), view.width());
        scrollSpanIntoView(area->verticalScrollBar(), shown.top(), shown.height(), view.height());
    }
}

} // namespace

void ShowRefusedControl(QWidget* control)
{
    if (!control)
        return;
    QWidget* focus = control;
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
        if (tabs->currentWidget() != child)
            focus = tabs->tabBar();
    }
    scrollIntoView(focus, focus->rect());
    focus->setFocus(Qt::OtherFocusReason);
}

void ShowRefusedCell(QAbstractItemView* view, int row, int column)
{
    ShowRefusedControl(view);
    if (!view)
        return;
    const QModelIndex cell = view->model()->index(row, column, view->rootIndex());
    view->setCurrentIndex(cell);
    if (view->isVisible())
        scrollIntoView(view->viewport(), view->visualRect(cell));
}

void KeepChosenTabOnRefusal(QTabWidget* tabs)
{
    new TChosenTabKeeper(tabs);
}

#pragma once

#include "editor/refusedcontrol.h"

#include <QPointer>

#include <functional>

class QTabWidget;
class QWidget;
class TPropertyFrame;

// Applies a page's pending edits when the user changes its tab: with edits pending, Apply is clicked; when
// that fails (the page stays modified, the user has seen the message) the previous tab is shown again,
// unless the apply showed the control it failed on: then that tab stays, so that the user is never sent
// back to where the fault cannot be seen. Without pending edits nothing is applied. The last tab is
// remembered as a widget, so tabs hidden or shown in between do not matter.
//
//   m_tabs = new TTabChangeApply(Pages, this);
//   m_tabs->Quietly([&] { Pages->setCurrentWidget(TabSheet1); });   // program changes apply nothing
//   ShowRefusedControl(SpinEditTimeout);   // before raising for a control on another tab
class TTabChangeApply : public TTabShowHook
{
    Q_OBJECT
public:
    TTabChangeApply(QTabWidget* pages, TPropertyFrame* page);

    // The tab after the last change that succeeded.
    QWidget* LastTab() const { return m_lastTab; }
    // Runs a change of the tabs made by the program (showing, hiding, selecting a tab): no apply, and the
    // tab shown afterwards counts as the last one.
    void Quietly(const std::function<void()>& change);
    // The tab of a refused control becomes current quietly (nothing is applied), and a tab change that
    // is applying stays on it when the apply fails.
    void ShowTabForRefusal(QWidget* tab) override;

private:
    void tabChanged();

    QTabWidget* m_pages;
    TPropertyFrame* m_page;
    QPointer<QWidget> m_lastTab;
    // The tab the running apply showed for the control it failed on.
    QPointer<QWidget> m_failedTab;
    bool m_quiet = false;
};

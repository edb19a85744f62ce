#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTabWidget;
class QWidget;
class TPropertyFrame;

// Applies a page's pending edits when the user changes its tab: with edits pending, Apply is clicked; when
// that fails (the page stays modified, the user has seen the message) the previous tab is shown again.
// Without pending edits nothing is applied. The last tab is remembered as a widget, so tabs hidden or
// shown in between do not matter.
//
//   m_tabs = new TTabChangeApply(Pages, this);
//   m_tabs->Quietly([&] { Pages->setCurrentWidget(TabSheet1); });   // program changes apply nothing
class TTabChangeApply : public QObject
{
    Q_OBJECT
public:
    TTabChangeApply(QTabWidget* pages, TPropertyFrame* page);

    // The tab after the last change that succeeded.
    QWidget* LastTab() const { return m_lastTab; }
    // Runs a change of the tabs made by the program (showing, hiding, selecting a tab): no apply, and the
    // tab shown afterwards counts as the last one.
    void Quietly(const std::function<void()>& change);

private:
    void tabChanged();

    QTabWidget* m_pages;
    TPropertyFrame* m_page;
    QPointer<QWidget> m_lastTab;
    bool m_quiet = false;
};

#include "pages/tabchangeapply.h"

#include "editor/propertyframe.h"

#include <QPushButton>
#include <QTabWidget>

TTabChangeApply::TTabChangeApply(QTabWidget* pages, TPropertyFrame* page)
    : QObject(pages), m_pages(pages), m_page(page), m_lastTab(pages->currentWidget())
{
    connect(pages, &QTabWidget::currentChanged, this, [this] { tabChanged(); });
}

void TTabChangeApply::Quietly(const std::function<void()>& change)
{
    const bool quiet = m_quiet;
    m_quiet = true;
    change();
    m_quiet = quiet;
    if (!m_quiet)
        m_lastTab = m_pages->currentWidget();
}

void TTabChangeApply::ShowControl(QWidget* control)
{
    QWidget* child = control;
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; child = w, w = w->parentWidget()) {
        // A tab page's parent is the tab widget's stack, whose parent is the tab widget.
        auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget());
        if (!tabs || tabs->indexOf(child) < 0)
            continue;
        // Tab widgets that apply nothing on a change may switch more than the view when their tab changes
        // (the protocol of a link): they are left alone.
        auto* changes = tabs->findChild<TTabChangeApply*>(QString(), Qt::FindDirectChildrenOnly);
        if (!changes)
            continue;
        changes->m_failedTab = child;
        changes->Quietly([&] { tabs->setCurrentWidget(child); });
    }
}

void TTabChangeApply::tabChanged()
{
    if (m_quiet)
        return;
    if (m_page->GetModified()) {
        m_failedTab = nullptr;
        m_page->ApplyButton()->click();
        if (m_page->GetModified()) {
            QWidget* back = m_failedTab ? m_failedTab.data() : m_lastTab.data();
            m_failedTab = nullptr;
            if (back && m_pages->indexOf(back) >= 0) {
                Quietly([&] { m_pages->setCurrentWidget(back); });
                return;
            }
        }
    }
    m_lastTab = m_pages->currentWidget();
}

/*
 * Applies a property page's pending edits when the user switches tabs, and returns to a tab when
 * that apply leaves the page modified. Program-made tab changes pass through Quietly, whose flag
 * makes the currentChanged handler do nothing.
 */
#include "pages/tabchangeapply.h"

#include "editor/propertyframe.h"

#include <QPushButton>
#include <QTabWidget>

TTabChangeApply::TTabChangeApply(QTabWidget* pages, TPropertyFrame* page)
    : TTabShowHook(pages), m_pages(pages), m_page(page), m_lastTab(pages->currentWidget())
{
    connect(pages, &QTabWidget::currentChanged, this, [this] { tabChanged(); });
}

void TTabChangeApply::Quietly(const std::function<void()>& change)
{
    // The previous flag is restored rather than cleared, so a nested Quietly keeps the outer call
    // quiet; only the outermost call records the last tab.
    const bool quiet = m_quiet;
    m_quiet = true;
    change();
    m_quiet = quiet;
    if (!m_quiet)
        m_lastTab = m_pages->currentWidget();
}

void TTabChangeApply::ShowTabForRefusal(QWidget* tab)
{
    m_failedTab = tab;
    Quietly([&] { m_pages->setCurrentWidget(tab); });
}

void TTabChangeApply::tabChanged()
{
    if (m_quiet)
        return;
    if (m_page->GetModified()) {
        // Cleared first, so only a tab that this very apply showed for a refused control is taken
        // as the one to stay on.
        m_failedTab = nullptr;
        m_page->ApplyButton()->click();
        if (m_page->GetModified()) {
            QWidget* back = m_failedTab ? m_failedTab.data() : m_lastTab.data();
            m_failedTab = nullptr;
            // A tab removed from the widget in the meantime is not returned to; the change then
            // stands as the new last tab.
            if (back && m_pages->indexOf(back) >= 0) {
                Quietly([&] { m_pages->setCurrentWidget(back); });
                return;
            }
        }
    }
    m_lastTab = m_pages->currentWidget();
}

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

void TTabChangeApply::tabChanged()
{
    if (m_quiet)
        return;
    if (m_page->GetModified()) {
        m_page->ApplyButton()->click();
        if (m_page->GetModified() && m_lastTab && m_pages->indexOf(m_lastTab) >= 0) {
            Quietly([this] { m_pages->setCurrentWidget(m_lastTab); });
            return;
        }
    }
    m_lastTab = m_pages->currentWidget();
}

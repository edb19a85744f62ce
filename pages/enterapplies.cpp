/*
 * Puts on each given control its own key filter, parented to that control, which takes a plain
 * Enter and, by mode, clicks the page's Apply button. The key is consumed in every mode, so it
 * never reaches the page's default button.
 */
#include "pages/enterapplies.h"

#include "editor/propertyframe.h"

#include <QKeyEvent>
#include <QPushButton>

void TEnterApplies::Install(TPropertyFrame* page, Mode mode, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        control->installEventFilter(new TEnterApplies(page, mode, control));
}

TEnterApplies::TEnterApplies(TPropertyFrame* page, Mode mode, QObject* parent)
    : QObject(parent), m_page(page), m_mode(mode)
{
    setObjectName(QStringLiteral("EnterApplies"));
}

bool TEnterApplies::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only the keypad modifier is masked off, so keypad Enter counts as plain, while
        // Shift+Enter or Ctrl+Enter pass on untouched.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const bool apply =
                m_mode == Mode::Always || (m_mode == Mode::WhileModified && m_page->GetModified());
            if (apply)
                m_page->ApplyButton()->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "app/commandshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TCommandShortcuts::TCommandShortcuts(QWidget* window, std::vector<QAction*> commands)
    : QObject(window), m_window(window), m_commands(std::move(commands))
{
    // Before the widget that has the focus: a field must not get to claim the key.
    qApp->installEventFilter(this);
}

bool TCommandShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget || widget->window() != m_window || !isCommandKey(event))
        return false;
    // Unclaimed, the key goes to the command's shortcut. A key press gets here only when no shortcut took
    // it, that is while the command is unavailable: it is used up rather than left to edit the field.
    event->setAccepted(type == QEvent::KeyPress);
    return true;
}

bool TCommandShortcuts::isCommandKey(const QEvent* event) const
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad and the layout group do not make another key of it.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key->key())));
    for (const QAction* command : m_commands) {
        if (!command->shortcut().isEmpty() && command->shortcut() == pressed)
            return true;
    }
    return false;
}

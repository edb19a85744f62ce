#pragma once

#include <QObject>

#include <vector>

class QAction;
class QWidget;

// Keeps the shortcuts of a window's commands theirs wherever the focus is in the window. The desktop's key
// bindings give some of them to text fields as well (Ctrl+U deletes the whole line on X11): a field would
// take the key and quietly edit its text, which the next apply then stores, instead of running the
// command the menu shows for it. A command's key never reaches a field of the window, also while the
// command is unavailable; every other key (Del, Backspace, the clipboard and undo keys) stays the field's.
class TCommandShortcuts : public QObject
{
public:
    // Watches every event of the application from now on, for as long as it lives (a child of window).
    TCommandShortcuts(QWidget* window, std::vector<QAction*> commands);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isCommandKey(const QEvent* event) const;

    QWidget* m_window;
    std::vector<QAction*> m_commands;
};

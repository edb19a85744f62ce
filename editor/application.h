#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

// What a message box asks: the program's texts, its buttons and its icon.
struct TMessageBoxRequest
{
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The program-wide application object: its title, its message boxes, its hint and the one place every
// exception that escapes a command ends up. Message boxes and exceptions go through replaceable handlers
// so that tests can answer the questions and read what the user would have been told.
class TApplication
{
public:
    using MessageBoxHandler = std::function<QMessageBox::StandardButton(const TMessageBoxRequest&)>;
    using ExceptionHandler = std::function<void(const std::exception&)>;
    using HintHandler = std::function<void()>;
    using ShiftStateHandler = std::function<bool()>;

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication& instance();

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    // Shows a message box (or asks the installed handler) and returns the button chosen.
    QMessageBox::StandardButton MessageBox(const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
    // Returns the previous handler; an empty handler restores the real message box.
    MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

    // Hands an exception to the installed handler, or shows its message in an error box when none is
    // installed. Never throws.
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

    // The hint of whatever the mouse is over, as "short|long"; every change calls the hint handler.
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    HintHandler SetHintHandler(HintHandler handler);

    void ProcessMessages();

    // Whether either Shift key is held at this moment (or what the installed handler says).
    bool ShiftHeld() const;
    // Returns the previous handler; an empty handler asks the keyboard again.
    ShiftStateHandler SetShiftStateHandler(ShiftStateHandler handler);

private:
    TApplication();

    QString m_title;
    QString m_hint;
    MessageBoxHandler m_messageBoxHandler;
    ExceptionHandler m_exceptionHandler;
    HintHandler m_hintHandler;
    ShiftStateHandler m_shiftStateHandler;
};

inline TApplication& Application()
{
    return TApplication::instance();
}

// The text the user sees for an exception: our own message, or what() of any other.
QString ExceptionMessage(const std::exception& e);

// The part of a hint before "|" (the tool tip) and after it (the status bar text); a hint without "|" is
// both.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

// Runs f and hands any exception it raises to the application object. Every entry point that Qt calls
// (slots, event handlers, timers) runs its work through this, so no exception crosses Qt's event dispatch.
// Returns whether f completed.
template <class F> bool runGuarded(F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        Application().HandleException(e);
    } catch (...) {
        Application().HandleException(std::runtime_error("Unknown exception"));
    }
    return false;
}

// The QApplication of the program: an exception that still escapes an event handler is caught in notify()
// and handed to the application object instead of ending the program. It loads Qt's own Russian
// translation, so that Qt's dialogs speak the program's language.
class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

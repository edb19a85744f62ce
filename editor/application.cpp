/*
 * Implements the program-wide TApplication singleton and the QApplication subclass that guards
 * event dispatch. Message boxes, exceptions, hints and the Shift state each consult an optional
 * handler first and otherwise fall back to a real QMessageBox, an error box, nothing, or the live
 * keyboard. Every setter swaps in the new handler and returns the old one, so a test can put it
 * back. TGuardedApplication runs each notify through runGuarded and installs Qt's Russian
 * translation when it is constructed.
 */
#include "editor/application.h"

#include "editor/showntext.h"
#include "model/sysutils.h"

#include <QAbstractButton>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <stdexcept>

namespace {

const QString kDefaultTitle = QStringLiteral("TERVIX Configurator");

struct ButtonText
{
    QMessageBox::StandardButton button;
    const char* text;
};

// The standard buttons read in Russian like the rest of the program, whatever translations Qt has.
const ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, "ОК"},
    {QMessageBox::Cancel, "Отмена"},
    {QMessageBox::Yes, "Да"},
    {QMessageBox::No, "Нет"},
    {QMessageBox::Abort, "Прервать"},
    {QMessageBox::Retry, "Повтор"},
    {QMessageBox::Ignore, "Пропустить"},
};

QMessageBox::StandardButton showMessageBox(const TMessageBoxRequest& request)
{
    // Parented to the active window so the box stays over it. A standard button not requested
    // yields null from box.button and is skipped.
    QMessageBox box(request.icon, request.caption, request.text, request.buttons,
                    QApplication::activeWindow());
    for (const ButtonText& b : kButtonTexts) {
        if (QAbstractButton* button = box.button(b.button))
            button->setText(QString::fromUtf8(b.text));
    }
    // exec returns the value of the standard button that was clicked.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

TApplication::TApplication() : m_title(kDefaultTitle) {}

TApplication& TApplication::instance()
{
    // Constructed on the first call and lives until the program ends.
    static TApplication application;
    return application;
}

QMessageBox::StandardButton TApplication::MessageBox(const QString& text, const QString& caption,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::Icon icon)
{
    // A message may quote a text from a document, of any length.
    const TMessageBoxRequest request{ShownText(text), ShownText(caption), buttons, icon};
    // A handler receives the same shortened texts that the real box would show.
    if (m_messageBoxHandler)
        return m_messageBoxHandler(request);
    return showMessageBox(request);
}

TApplication::MessageBoxHandler TApplication::SetMessageBoxHandler(MessageBoxHandler handler)
{
    // std::exchange stores the new handler and returns the old one.
    return std::exchange(m_messageBoxHandler, std::move(handler));
}

void TApplication::HandleException(const std::exception& e)
{
    try {
        if (m_exceptionHandler)
            m_exceptionHandler(e);
        else
            ShowException(e);
    } catch (const std::exception& inner) {
        // A failing handler must not take the event loop down with it.
        qWarning("Exception in the exception handler: %s", inner.what());
    } catch (...) {
        qWarning("Unknown exception in the exception handler");
    }
}

void TApplication::ShowException(const std::exception& e)
{
    // Uses the program title as the caption.
    MessageBox(ExceptionMessage(e), m_title, QMessageBox::Ok, QMessageBox::Critical);
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler handler)
{
    return std::exchange(m_exceptionHandler, std::move(handler));
}

void TApplication::SetHint(const QString& hint)
{
    // An equal hint leaves the handler uncalled, so handlers run only on real changes.
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_hintHandler)
        m_hintHandler();
}

TApplication::HintHandler TApplication::SetHintHandler(HintHandler handler)
{
    return std::exchange(m_hintHandler, std::move(handler));
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

bool TApplication::ShiftHeld() const
{
    if (m_shiftStateHandler)
        return m_shiftStateHandler();
    // The keyboard as it is now, not as the last event saw it.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

TApplication::ShiftStateHandler TApplication::SetShiftStateHandler(ShiftStateHandler handler)
{
    return std::exchange(m_shiftStateHandler, std::move(handler));
}

QString ExceptionMessage(const std::exception& e)
{
    // The program's own Exception supplies its Message. Any other exception's what() is decoded as
    // local 8-bit text.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

QString GetShortHint(const QString& hint)
{
    // Only the first bar splits. Example: "Save|Saves the document" gives "Save" and "Saves the
    // document", and "a|b|c" gives "a" and "b|c".
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program speaks Russian whatever the desktop's language: Qt's own dialogs and texts too (the file
    // dialogs, the overwrite question, the standard buttons).
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        qWarning("Qt's Russian translation (qtbase_ru.qm) is not installed");
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when runGuarded caught an exception, so the event counts as unhandled.
    bool result = false;
    runGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

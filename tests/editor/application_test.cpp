/*
 * Checks the application layer. Exceptions raised from event handlers, timers and guarded calls
 * all reach one exception handler, and without a recorder that handler shows an error box
 * captioned with the application title. Message boxes and Qt's own dialogs speak Russian, hint
 * strings split at a bar into short and long parts, and file dialog filters become Qt name
 * filters. Tests that swap a global handler put the previous one back, so later tests see the
 * default. Real modal dialogs are handled by a callback that receives the next modal widget and
 * closes it itself.
 */
#include "editor/application.h"
#include "editor/filedialog.h"
#include "model/sysutils.h"
#include "support/dialoganswerer.h"
#include "support/messageboxanswerer.h"
#include "support/modaldialog.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Raises from its event handler, the way a slot or handler of the program might.
class ThrowingObject : public QObject
{
public:
    // Throws only for QEvent::User and leaves all other events to QObject. The throw stands in for
    // a failing handler of the program's own objects.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
        return QObject::event(e);
    }
};

TEST(ApplicationTest, ExceptionsFromEventHandlersReachTheHandler)
{
    // The recorder collects, in order, the messages of every exception handled while it exists.
    ExceptionRecorder recorder;
    ThrowingObject object;
    QEvent event(QEvent::User);
    // sendEvent returns false: the exception is caught on the way and the event counts as not
    // handled, so nothing propagates into the test.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));

    QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
    // processEvents runs the zero-delay timer, whose lambda throws a standard exception. Its
    // what() text is expected as the second recorded message.
    QCoreApplication::processEvents();

    EXPECT_FALSE(runGuarded([] { throw Exception(QStringLiteral("Ошибка в команде")); }));
    // runGuarded returns false when its callable throws and true when it returns normally. The
    // normal run adds no message.
    EXPECT_TRUE(runGuarded([] {}));

    EXPECT_EQ(recorder.messages(),
              (QStringList{QStringLiteral("'x' is not a valid integer value"), QStringLiteral("timer failed"),
                           QStringLiteral("Ошибка в команде")}));
}

TEST(ApplicationTest, WithoutAHandlerAnExceptionIsShownInAnErrorBox)
{
    Application().SetTitle(QStringLiteral("TERVIX Configurator"));
    MessageBoxAnswerer boxes;
    // With no recorder in place, the default handler shows the message itself. That box is
    // expected to carry the application title, only an Ok button and the critical icon.
    runGuarded([] { throw Exception(QStringLiteral("Нет ответа")); });
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("Нет ответа"));
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("TERVIX Configurator"));
    EXPECT_EQ(boxes.requests()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
}

TEST(ApplicationTest, AFailingExceptionHandlerDoesNotEscape)
{
    // This handler throws in turn. runGuarded must still return false and let nothing escape the
    // test.
    const auto previous = Application().SetExceptionHandler(
        [](const std::exception&) { throw std::runtime_error("handler failed"); });
    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("first"); }));
    Application().SetExceptionHandler(previous);
}

TEST(ApplicationTest, RealMessageBoxAsksInRussianAndReturnsTheAnswer)
{
    QStringList buttonTexts;
    // The callback records the box's button texts and answers No, so MessageBox returns as soon as
    // the box opens.
    actOnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons())
            buttonTexts << button->text();
        box->button(QMessageBox::No)->click();
    });
    const QMessageBox::StandardButton answer = Application().MessageBox(
        QStringLiteral("Удалить объект и все вложенные объекты?"), QStringLiteral("Подтверждение"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    EXPECT_EQ(answer, QMessageBox::No);
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    buttonTexts.sort();
    EXPECT_EQ(buttonTexts, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

// The dialogs Qt builds itself (the file dialogs, the overwrite question it asks from them) speak Russian
// like the program, whatever language the desktop has.
TEST(ApplicationTest, QtsOwnDialogsSpeakRussian)
{
    QMessageBox question(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    // The ampersand marks the mnemonic letter. The box is only built and never shown.
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    EXPECT_EQ(question.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));

    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Kind::Open;
    QStringList labels;
    actOnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        // These are the object names of the labels in Qt's own widget-based file dialog. A missing
        // one fails with its name.
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(label) << name;
            labels << label->text();
        }
        dialog->reject();
    });
    // A rejected dialog gives std::nullopt, not an empty name.
    EXPECT_EQ(DialogService().ExecuteFileDialog(request, nullptr), std::nullopt);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Перейти к:"), QStringLiteral("&Имя файла:"),
                                   QStringLiteral("Типы файлов:")}));
    // The question before a file is overwritten.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 уже существует.\nЗаменить его?"));
}

TEST(ApplicationTest, HintHandlerRunsOnEveryChange)
{
    int calls = 0;
    const auto previous = Application().SetHintHandler([&] { ++calls; });
    Application().SetHint(QStringLiteral("Создать"));
    Application().SetHint(QStringLiteral("Создать"));
    Application().SetHint(QString());
    // The same hint set twice runs the handler once. Clearing it is a change, so there are two
    // calls in all.
    EXPECT_EQ(calls, 2);
    Application().SetHintHandler(previous);

    struct Case
    {
        QString hint;
        QString shortHint;
        QString longHint;
    };
    // The text before the bar is the short hint and the text after it is the long hint. Without a
    // bar both are the whole text, and a leading bar leaves the short hint empty.
    const Case cases[] = {
        {QStringLiteral("Удалить|Удаление выделенного объекта"), QStringLiteral("Удалить"),
         QStringLiteral("Удаление выделенного объекта")},
        {QStringLiteral("Обновить"), QStringLiteral("Обновить"), QStringLiteral("Обновить")},
        {QStringLiteral("|только длинная"), QString(), QStringLiteral("только длинная")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        EXPECT_EQ(GetShortHint(c.hint), c.shortHint);
        EXPECT_EQ(GetLongHint(c.hint), c.longHint);
    }
}

TEST(FileDialogTest, FiltersBecomeQtNameFilters)
{
    struct Case
    {
        QString filter;
        QString expected;
    };
    // Filters come as description|patterns pairs, and the pairs are joined by ";;". A description
    // that already ends in its pattern in parentheses gets no second copy. "*.*" becomes "*", and
    // several patterns separated by ';' are appended in parentheses, separated by spaces.
    const Case cases[] = {
        {QStringLiteral("Конфигурация TERVIX (*.tvx)|*.tvx|Все файлы|*.*"),
         QStringLiteral("Конфигурация TERVIX (*.tvx);;Все файлы (*)")},
        {QStringLiteral("Программа (*.rom)|*.rom|Все файлы|*.*"),
         QStringLiteral("Программа (*.rom);;Все файлы (*)")},
        {QStringLiteral("Таблицы|*.csv;*.txt"), QStringLiteral("Таблицы (*.csv *.txt)")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(ToQtNameFilters(c.filter), c.expected);
    }
}

TEST(FileDialogTest, ExecuteKeepsTheNameOnlyWhenConfirmed)
{
    // The answerer supplies the answers queued by answer() in order and records each file request.
    // std::nullopt plays a cancelled dialog.
    DialogAnswerer dialogs;
    TFileDialog dialog(TFileDialogRequest::Kind::Save);
    dialog.SetFilter(QStringLiteral("Архив COB (*.cob)|*.cob|Все файлы|*.*"));
    dialog.SetFileName(QStringLiteral("/tmp/старый.cob"));
    dialogs.answer(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    // A cancelled Execute returns false and keeps the name set before it.
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/старый.cob"));
    dialogs.answer(QStringLiteral("/tmp/новый.cob"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/новый.cob"));
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    // The first request starts from the name the dialog held, and every request carries the
    // dialog's filter unchanged.
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, QStringLiteral("/tmp/старый.cob"));
    EXPECT_EQ(dialogs.fileRequests()[1].filter, dialog.Filter());
}

TEST(FileDialogTest, RealSaveDialogGetsFilterSuffixAndName)
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Kind::Save;
    request.filter = QStringLiteral("Конфигурация TERVIX (*.tvx)|*.tvx|Все файлы|*.*");
    request.defaultExt = QStringLiteral("tvx");
    request.overwritePrompt = true;
    request.fileName = QStringLiteral("станции.tvx");
    QStringList filters;
    QString suffix;
    bool confirmsOverwrite = false;
    actOnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // The option DontConfirmOverwrite being unset shows that overwritePrompt was turned into
        // Qt's own overwrite question.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    EXPECT_EQ(DialogService().ExecuteFileDialog(request, nullptr), std::nullopt);
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Конфигурация TERVIX (*.tvx)"), QStringLiteral("Все файлы (*)")}));
    EXPECT_EQ(suffix, QStringLiteral("tvx"));
    EXPECT_TRUE(confirmsOverwrite);
}

} // namespace

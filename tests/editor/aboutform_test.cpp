/*
 * Tests for the about box and the wait dialog. AboutTitle appends a version only when one is
 * given. ShowAboutBox opens a modal box whose caption, title and buttons are read and which closes
 * on Esc, OK or Enter. Its system-information button runs a tool found through PATH by way of an
 * injected launcher, and the box stays open. The wait dialog ends rejected on Cancel or Esc, but
 * not on Enter. Each modal is handled by a callback set before it opens, because the call that
 * shows it returns only after it closes.
 */
#include "editor/aboutform.h"
#include "editor/waitdialog.h"

#include "support/modaldialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("TERVIX Configurator");

TEST(AboutFormTest, TitleCarriesTheVersionOnlyWhenThereIsOne)
{
    EXPECT_EQ(AboutTitle(kTitle, QStringLiteral("1.0.0.0")), QStringLiteral("TERVIX Configurator 1.0.0.0"));
    // An empty version leaves the title alone, with no trailing space.
    EXPECT_EQ(AboutTitle(kTitle, QString()), kTitle);
}

TEST(AboutFormTest, AboutBoxShowsTheBuildsVersionAndClosesWithEscOrOk)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"Esc", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"OK",
         [](QWidget* box) {
             QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
         }},
        {"Enter", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString caption, title, okText, systemText;
        bool closed = false;
        actOnNextModal([&](QWidget* box) {
            caption = box->windowTitle();
            title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
            okText = box->findChild<QPushButton*>(QStringLiteral("Button1"))->text();
            systemText = box->findChild<QPushButton*>(QStringLiteral("Button2"))->text();
            c.close(box);
            // closed is read right after the closing key or click, while the callback is still
            // inside the modal loop.
            closed = box->isHidden();
        });
        ShowAboutBox(kTitle);
        EXPECT_TRUE(closed);
        EXPECT_EQ(caption, QStringLiteral("О программе"));
        // The title label joins the given title and the build's version macro with one space.
        EXPECT_EQ(title, kTitle + QStringLiteral(" ") + QStringLiteral(TERVIX_VERSION));
        EXPECT_EQ(okText, QStringLiteral("&ОК"));
        EXPECT_EQ(systemText, QStringLiteral("О &системе..."));
    }
}

TEST(AboutFormTest, SystemInformationStartsAnInstalledToolAndKeepsTheBoxOpen)
{
    // A directory of the search path with one system-information tool in it.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString tool = bin.filePath(QStringLiteral("hardinfo"));
    {
        // A file holding only a shebang line, executable by its owner, is enough to be found in
        // the search path.
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH now holds only this directory; the saved value is put back at the end.
    qputenv("PATH", QFile::encodeName(bin.path()));

    struct Case
    {
        const char* name;
        bool starts;
    };
    // The launcher reports success in one case and failure in the other. Either way the box must
    // stay open and no message be shown.
    for (const Case c : {Case{"started", true}, Case{"failed to start", false}}) {
        SCOPED_TRACE(c.name);
        TAboutForm form;
        QStringList started;
        form.SetLauncher([&](const QString& program, const QStringList& arguments) {
            started << program << arguments;
            return c.starts;
        });
        bool stillOpen = false;
        actOnNextModal([&](QWidget* box) {
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
            stillOpen = box->isVisible();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        form.Execute();
        EXPECT_TRUE(stillOpen);
        // The launcher gets the tool's full path as the program and no arguments.
        EXPECT_EQ(started, QStringList{tool});
    }

    // Without any tool nothing is started and nothing is said.
    qputenv("PATH", QFile::encodeName(bin.filePath(QStringLiteral("пусто"))));
    TAboutForm form;
    bool called = false;
    // Assigning inside the return sets the flag and returns true. The flag must stay false because
    // no tool exists under the new PATH.
    form.SetLauncher([&](const QString&, const QStringList&) { return called = true; });
    actOnNextModal([](QWidget* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form.Execute();
    EXPECT_FALSE(called);
    qputenv("PATH", path);
}

TEST(WaitDialogTest, CancelAndEscEndTheWaitAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"Отмена",
         [](QWidget* dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CloseButton")),
                               Qt::LeftButton);
         }},
        {"Esc", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWaitDialog dialog;
        // Counts finished signals; each way of closing must end the dialog exactly once.
        QSignalSpy finished(&dialog, &QDialog::finished);
        QString caption, label, button;
        actOnNextModal([&](QWidget* shown) {
            caption = shown->windowTitle();
            label = shown->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            button = shown->findChild<QPushButton*>(QStringLiteral("CloseButton"))->text();
            c.close(shown);
        });
        // Both Cancel and Esc make exec return Rejected.
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(caption, QStringLiteral("Ожидание"));
        EXPECT_EQ(label, QStringLiteral("Рестарт устройства..."));
        EXPECT_EQ(button, QStringLiteral("Отмена"));
    }
    // Enter does not end the wait by accident.
    TWaitDialog dialog;
    dialog.show();
    // After show(), not exec(), Return is sent to the dialog, which must stay visible.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

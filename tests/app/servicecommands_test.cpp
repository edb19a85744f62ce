/*
 * Tests the service commands (restart, modem restart, AIST suspend, resume and refresh, and
 * restart all) that the main window sends to three fake controllers on loopback. Each fake gets a
 * TServiceCommandHandler on one free UDP port, and the window's ServicePort setting names that
 * port. Tests trigger the frame's actions, then read what each fake received on that port and
 * compare the log lines with their time prefixes removed. Restarting a single controller opens a
 * wait dialog, which tests script with actOnNextModal before they trigger. The dialog ends when
 * the user closes it, when the restarted controller answers the online watch again, or when the
 * controller leaves the document.
 */
#include "netframefixture.h"

#include "editor/waitdialog.h"
#include "support/modaldialog.h"
#include "support/peers/servicecommandhandler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

class ServiceCommandsTest : public NetFrameFixture
{
protected:
    void SetUp() override
    {
        NetFrameFixture::SetUp();
        // One port shared by all handlers, chosen at setup so it is free on this machine.
        servicePort = FreeUdpPort();
        for (const QString& address : addresses) {
            TFakeController* f = fake(address);
            ASSERT_NE(f, nullptr);
            // The map keeps a raw pointer for later tuning, while ownership moves to the fake
            // below, so the pointer lasts as long as the fake keeps the handler.
            auto handler = std::make_unique<TServiceCommandHandler>(servicePort);
            handlers[address] = handler.get();
            ASSERT_TRUE(f->AddHandler(std::move(handler)));
        }
    }

    // The default interval of one hour keeps the online watch from polling by itself during a
    // test; tests that need a poll drive it themselves.
    void startWatching(int intervalMs = 3600000)
    {
        startOn(addresses, intervalMs, [this](TNetSettings& s) { s.ServicePort = servicePort; });
    }

    TFakeController* fakeAt(const QString& address)
    {
        // Searches the fakes by address; callers use the result at once, so address must belong to
        // one of the fakes.
        for (const auto& f : fakes.Thread().Fakes()) {
            if (f->Address().toString() == address)
                return f.get();
        }
        return nullptr;
    }

    // What the fake at address got on its service port, as text.
    QStringList serviceDatagrams(const QString& address)
    {
        QStringList texts;
        for (const TFakeDatagram& d : fakeAt(address)->ReceivedOn(servicePort))
            texts << QString::fromLatin1(d.Data);
        return texts;
    }

    // The log lines without their times.
    QStringList logTexts() const
    {
        QStringList texts;
        for (const QString& line : logLines())
            texts << line.section(QStringLiteral("> "), 1);
        return texts;
    }

    // Closes the next wait dialog with "Отмена" once it is up.
    static void cancelNextWait()
    {
        actOnNextModal([](QWidget* modal) {
            auto* button = modal->findChild<QPushButton*>(QStringLiteral("CloseButton"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    // Controller i of the document is at addresses[i], as the expected log lines show, for example
    // controller 1 at 127.0.0.3.
    const QStringList addresses = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                   QStringLiteral("127.0.0.4")};
    quint16 servicePort = 0;
    std::map<QString, TServiceCommandHandler*> handlers;
};

TEST_F(ServiceCommandsTest, EachCommandSendsItsExactBytesToTheCurrentController)
{
    startWatching();
    struct Case
    {
        const char* name;
        QAction* action;
        QString datagram;
        QString logLine;
    };
    // Each case pairs an action with the exact payload the fake must receive and the last log line
    // it must leave.
    const Case cases[] = {
        {"restart", frame->acDeviceRestart(), "REST", "Рестарт 127.0.0.3...OK"},
        {"modem restart", frame->acDeviceModemRestart(), "REST_MODEM", "Рестарт модема на 127.0.0.3...OK"},
        {"AIST suspend", frame->acDeviceAistSuspend(), "aist.suspend", "Остановка АИСТ на 127.0.0.3...OK"},
        {"AIST resume", frame->acDeviceAistResume(), "aist.resume", "Запуск АИСТ на 127.0.0.3...OK"},
        {"AIST refresh", frame->acDeviceAistRefresh(), "aist.refresh", "Обновление АИСТ на 127.0.0.3...OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so datagrams from the case before do not count.
        for (const auto& f : fakes.Thread().Fakes())
            f->ClearReceived();
        select(controllerFolder(1));
        // Only the single restart opens a wait dialog, so only that case has it cancelled.
        if (c.action == frame->acDeviceRestart())
            cancelNextWait();
        c.action->trigger();
        ASSERT_TRUE(fakeAt(addresses[1])->WaitForReceived(1));
        // A 50 ms pause lets any second datagram arrive, so the exact-list check below would catch
        // a duplicate.
        waitUntil([] { return false; }, 50);
        // No terminator: "aist.resume" is 11 bytes, "REST_MODEM" 10.
        EXPECT_EQ(serviceDatagrams(addresses[1]), QStringList{c.datagram});
        // The byte count must match the command's length, so the payload carries no extra
        // terminator.
        EXPECT_EQ(fakeAt(addresses[1])->ReceivedOn(servicePort).at(0).Data.size(), c.datagram.size());
        EXPECT_TRUE(serviceDatagrams(addresses[0]).isEmpty());
        EXPECT_TRUE(serviceDatagrams(addresses[2]).isEmpty());
        EXPECT_EQ(logTexts().last(), c.logLine);
    }
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(ServiceCommandsTest, RestartAllRestartsEveryControllerInDocumentOrderWithoutWaiting)
{
    startWatching();
    select(root());
    frame->acDeviceRestartAll()->trigger();
    // Returned without a wait dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(frame->WaitDialog(), nullptr);
    // The last three log lines, in document order, each ending in OK.
    EXPECT_EQ(logTexts().mid(logTexts().size() - 3),
              (QStringList{"Рестарт 127.0.0.2...OK", "Рестарт 127.0.0.3...OK", "Рестарт 127.0.0.4...OK"}));
    for (const QString& address : addresses) {
        // Waits per fake because datagrams may still be in flight after trigger has returned.
        ASSERT_TRUE(fakeAt(address)->WaitForReceived(1)) << address.toStdString();
        EXPECT_EQ(serviceDatagrams(address), QStringList{"REST"}) << address.toStdString();
    }
}

// A controller that cannot be sent to ends the round there: its line stays without "OK", the controllers
// after it get nothing, and the error is shown.
TEST_F(ServiceCommandsTest, AFailedSendStopsTheCommandAndShowsTheError)
{
    struct Case
    {
        const char* name;
        QString address;
    };
    const Case cases[] = {
        {"no address", QString()},
        {"blank address", QStringLiteral("  ")},
        {"address the network refuses", QStringLiteral("10.0.0.9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh frame, which is reset at the end of the loop.
        startWatching();
        boxes.allowUnanswered();
        // Controller 0 is sent first and succeeds, and controller 1 is the one that fails.
        controller(1)->SetSourceIP(c.address);
        select(root());
        frame->acDeviceRestartAll()->trigger();
        const QStringList log = logTexts();
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log[log.size() - 3], QStringLiteral("Рестарт 127.0.0.2...OK"));
        // The line for the failing controller has no "OK"; the line after it is the error.
        EXPECT_EQ(log[log.size() - 2], QStringLiteral("Рестарт %1...").arg(c.address));
        ASSERT_FALSE(boxes.requests().empty());
        // The error is both logged and shown, with the same text.
        EXPECT_EQ(log.last(), boxes.requests().back().text);
        EXPECT_EQ(boxes.requests().back().icon, QMessageBox::Critical);

        // The same for the current controller alone.
        select(controllerFolder(1));
        frame->acDeviceAistRefresh()->trigger();
        // Second from the end, because the error line follows it.
        EXPECT_EQ(logTexts().at(logTexts().size() - 2),
                  QStringLiteral("Обновление АИСТ на %1...").arg(c.address));

        waitUntil([] { return false; }, 50);
        // Controller 0 got exactly one REST, and the refresh aimed at controller 1 sent it
        // nothing.
        EXPECT_EQ(serviceDatagrams(addresses[0]), QStringList{"REST"});
        EXPECT_TRUE(serviceDatagrams(addresses[2]).isEmpty());
        // Resetting the frame and clearing what the fakes received gives the next case a clean
        // start.
        frame.reset();
        for (const auto& f : fakes.Thread().Fakes())
            f->ClearReceived();
    }
}

TEST_F(ServiceCommandsTest, WithoutTheWatchTheWaitLastsUntilTheUserEndsIt)
{
    struct Case
    {
        const char* name;
        std::function<void(QDialog*)> close;
    };
    const Case cases[] = {
        {"Отмена",
         [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("CloseButton"), Qt::LeftButton); }},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No poll is sent before the watch goes off, so no late answer can end the wait.
        startWatching();
        // With the watch off, no poll answer can end the wait early.
        frame->SetOnlineView(false);
        select(controllerFolder(0));
        bool stillOpen = false;
        bool waitsForTheController = false;
        bool secondWaitStarted = false;
        // Starts at the opposite of what is expected, so a callback that never ran makes the check
        // fail.
        bool restartOffered = true;
        int restartLines = 0;
        actOnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TWaitDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ожидание"));
            waitsForTheController = frame->WaitController() == controller(0);
            // The wait is an exchange with the controller: no second restart is sent, and none waits again.
            frame->UpdateActions();
            restartOffered =
                frame->acDeviceRestart()->isEnabled() || frame->acDeviceRestartAll()->isEnabled();
            // Restarting again while the wait is open must not send a second REST or open a second
            // wait dialog.
            frame->acDeviceRestart()->trigger();
            secondWaitStarted = QApplication::activeModalWidget() != dialog;
            // After 400 ms the dialog must still be open for the same controller with a single
            // restart logged; only then does the test close it.
            QTimer::singleShot(400, dialog, [&, dialog] {
                stillOpen = dialog->isVisible() && frame->WaitController() == controller(0);
                restartLines = logTexts().filter(QStringLiteral("Рестарт 127.0.0.2...OK")).size();
                c.close(dialog);
            });
        });
        frame->acDeviceRestart()->trigger();
        EXPECT_TRUE(waitsForTheController);
        EXPECT_FALSE(secondWaitStarted);
        EXPECT_FALSE(restartOffered);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(restartLines, 1);
        // Only one REST arrives despite the second trigger.
        EXPECT_EQ(serviceDatagrams(addresses[0]), (QStringList{"REST"}));
        EXPECT_EQ(frame->WaitController(), nullptr);
        // The window takes input again.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(frame->isEnabled());
        // A click on another folder must take effect, which shows the window accepts input again.
        clickNode(controllerFolder(2));
        EXPECT_EQ(frame->Folder(), controllerFolder(2));
        frame.reset();
        for (const auto& f : fakes.Thread().Fakes())
            f->ClearReceived();
    }
}

TEST_F(ServiceCommandsTest, TheWaitEndsWhenTheRestartedControllerAnswersTheWatchAgain)
{
    // With 600 set on the first controller's handler, the wait is expected to last at least 500
    // ms.
    handlers[addresses[0]]->SetRestartSilenceMs(600);
    startWatching();
    ASSERT_TRUE(frame->OnlineView());
    select(controllerFolder(0));
    QPointer<QWidget> shown;
    actOnNextModal([&](QWidget* modal) {
        shown = modal;
        // The watch ticks once the controller has taken the restart: an answer to a poll sent before would
        // end the wait at once, as it does with a network module that answers before its controller restarts.
        auto* ticker = new QTimer(modal);
        // Every 100 ms the test runs the watch's timer step itself, but only after the REST
        // datagram has reached the fake.
        QObject::connect(ticker, &QTimer::timeout, frame.get(), [this] {
            if (!serviceDatagrams(addresses[0]).isEmpty())
                frame->OnlineTimerTimer();
        });
        ticker->start(100);
        // Should the controller never answer, the test ends the wait itself.
        QTimer::singleShot(20000, modal, [modal] {
            ADD_FAILURE() << "The wait dialog stayed open";
            qobject_cast<QDialog*>(modal)->reject();
        });
    });
    QElapsedTimer clock;
    clock.start();
    frame->acDeviceRestart()->trigger();
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(shown);
    // Not before the controller is back.
    EXPECT_GE(waited, 500);
    EXPECT_LT(waited, 20000);
    EXPECT_EQ(frame->WaitController(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The watch is back on once the wait has ended.
    EXPECT_TRUE(frame->OnlineView());
}

TEST_F(ServiceCommandsTest, TheWaitEndsWhenItsControllerIsGone)
{
    struct Case
    {
        const char* name;
        std::function<void()> remove;
        int controllersAfter;
    };
    // Deleting one controller leaves two; a new document leaves none.
    const Case cases[] = {
        {"controller deleted", [this] { controllerFolder(0)->Delete(); }, 2},
        {"document replaced", [this] { frame->NewFile(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWatching();
        frame->SetOnlineView(false);
        select(controllerFolder(0));
        bool closed = false;
        actOnNextModal([&](QWidget* modal) {
            // Removes the controller while the wait dialog is open; the dialog should close by
            // itself at once.
            c.remove();
            closed = !modal->isVisible();
            if (!closed)
                qobject_cast<QDialog*>(modal)->reject();
        });
        frame->acDeviceRestart()->trigger();
        idle();
        EXPECT_TRUE(closed);
        EXPECT_EQ(frame->WaitController(), nullptr);
        EXPECT_EQ(frame->Document()->Tervixs().Count(), c.controllersAfter);
        // Clears the modified flag before the frame is destroyed and the next case starts.
        frame->SetModified(false);
        frame.reset();
    }
}

} // namespace

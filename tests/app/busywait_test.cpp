#include "netframefixture.h"

#include "support/peers/readbackhandler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDownloadCancelled = QStringLiteral("Чтение параметров отменено пользователем");

class BusyWaitTest : public NetFrameFixture
{
};

// A controller that does not answer keeps the connection test, the IP change and the read-back waiting
// for their whole time-out. Meanwhile the window handles its events, is busy, and offers "Отмена", which
// ends the wait at once without a word and without anything more being sent.
TEST_F(BusyWaitTest, TheWindowStaysLiveAndOtmenaEndsTheWait)
{
    const quint16 servicePort = FreeUdpPort();
    TFakeController* device = fake(QStringLiteral("127.0.0.2"));
    auto owned = std::make_unique<TReadBackHandler>(servicePort);
    TReadBackHandler* readBack = owned.get();
    ASSERT_TRUE(device->AddHandler(std::move(owned)));
    // The first file opens, then the controller falls silent.
    readBack->SetScript(QStringLiteral("common.dat"),
                        {QByteArray("*\x10\x00", 3) + QByteArray(8, 'a'), std::nullopt});
    constexpr int kTimeoutMs = 20000;
    startOn({QStringLiteral("127.0.0.2")}, 3600000, [&](TNetSettings& s) {
        s.DeviceReplyTimeoutMs = kTimeoutMs;
        s.ServicePort = servicePort;
        s.ServiceReplyTimeoutMs = kTimeoutMs;
    });
    frame->acViewOnline()->trigger(); // the watch's polls are not what is counted here
    select(controllerFolder(0));
    const QString name = controller(0)->Name();

    struct Case
    {
        const char* what;
        QAction* (TTrxFrame::*command)() const;
        bool silent;     // the device server stays silent
        size_t requests; // what the fake has received when the user cancels
    };
    const Case cases[] = {
        {"connection test", &TTrxFrame::acControllerTest, true, 1},
        {"IP change", &TTrxFrame::acControllerAssignIP, true, 1},
        {"read-back of a controller that fell silent", &TTrxFrame::acDeviceParamDownload, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->SetFaults({.Silent = c.silent});
        device->ClearReceived();
        struct Seen
        {
            bool live = false;
            bool busy = false;
            QString caption;
            bool closed = true;
        } seen;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (seen.live || device->Received().size() < c.requests)
                return;
            seen.live = true;
            frame->UpdateActions();
            seen.busy = frame->IsBusy();
            seen.caption = frame->acDeviceParam()->text();
            seen.closed = frame->close();
            frame->acDeviceParam()->trigger();
        });
        user.start();
        QElapsedTimer clock;
        clock.start();

        (frame.get()->*c.command)()->trigger();
        idle();

        user.stop();
        EXPECT_TRUE(seen.live);
        EXPECT_TRUE(seen.busy);
        EXPECT_EQ(seen.caption, QStringLiteral("Отмена"));
        EXPECT_FALSE(seen.closed);
        EXPECT_LT(clock.elapsed(), kTimeoutMs / 2);
        EXPECT_EQ(device->Received().size(), c.requests);
        EXPECT_TRUE(boxes.requests().empty()) << boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.prompts().isEmpty());
        EXPECT_FALSE(frame->IsBusy());
        EXPECT_FALSE(frame->CancelRequested());
        EXPECT_EQ(frame->acDeviceParam()->text(), QStringLiteral("Обновить параметры"));
        EXPECT_TRUE((frame.get()->*c.command)()->isEnabled());
    }
    // The read-back took nothing of what came before the cancel.
    EXPECT_TRUE(logLines().last().endsWith(kDownloadCancelled)) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(controller(0)->Name(), name);
}

// While the window waits on a controller, nothing else reaches a controller: every other command that talks
// to one is withdrawn, those for every controller included, and choosing one anyway neither sends anything
// nor ends the wait. Only "Отмена" ends it.
TEST_F(BusyWaitTest, NoOtherCommandReachesAControllerWhileOneIsAwaited)
{
    const quint16 servicePort = FreeUdpPort();
    TFakeController* device = fake(QStringLiteral("127.0.0.2"));
    auto owned = std::make_unique<TReadBackHandler>(servicePort);
    TReadBackHandler* readBack = owned.get();
    ASSERT_TRUE(device->AddHandler(std::move(owned)));
    readBack->SetScript(QStringLiteral("common.dat"), {std::nullopt});
    constexpr int kTimeoutMs = 20000;
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}, 3600000, [&](TNetSettings& s) {
        s.DeviceReplyTimeoutMs = kTimeoutMs;
        s.ServicePort = servicePort;
        s.ServiceReplyTimeoutMs = kTimeoutMs;
    });
    frame->acViewOnline()->trigger();
    select(controllerFolder(0));
    TTrxFrame* f = frame.get();
    // Those that open a window of their own are only looked at: chosen, they would wait for the user.
    const std::vector<QAction*> looked = {f->acDeviceAssignIpMaskGate(), f->acDeviceSearch()};
    const std::vector<QAction*> chosen = {
        f->acDeviceRestartAll(),   f->acDeviceParamAll(),    f->acDeviceUploadAll(),
        f->acDeviceRestart(),      f->acDeviceUpload(),      f->acDeviceParamDownload(),
        f->acDeviceModemRestart(), f->acDeviceAistSuspend(), f->acDeviceAistResume(),
        f->acDeviceAistRefresh(),  f->acControllerTest(),    f->acControllerAssignIP()};

    struct Case
    {
        const char* what;
        QAction* (TTrxFrame::*command)() const;
        bool silent;     // the device server stays silent
        size_t requests; // what the fake has received while it is awaited
    };
    const Case cases[] = {
        {"read-back", &TTrxFrame::acDeviceParamDownload, false, 1},
        {"connection test", &TTrxFrame::acControllerTest, true, 1},
        {"IP change", &TTrxFrame::acControllerAssignIP, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->SetFaults({.Silent = c.silent});
        device->ClearReceived();
        const int logSize = int(logLines().size());
        bool acted = false;
        QStringList offered;
        bool cancelOffered = false;
        bool stillAwaited = false;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (acted || device->Received().size() < c.requests)
                return;
            acted = true;
            frame->UpdateActions();
            for (const std::vector<QAction*>* list : {&looked, &chosen}) {
                for (QAction* action : *list) {
                    if (action->isEnabled())
                        offered << action->objectName();
                }
            }
            cancelOffered = frame->acDeviceParam()->isEnabled() &&
                            frame->acDeviceParam()->text() == QStringLiteral("Отмена");
            for (QAction* action : chosen)
                action->trigger();
            QCoreApplication::processEvents();
            stillAwaited = frame->IsBusy() && !frame->CancelRequested();
            frame->acDeviceParam()->trigger();
        });
        user.start();
        (frame.get()->*c.command)()->trigger();
        idle();
        user.stop();

        EXPECT_TRUE(acted);
        EXPECT_TRUE(offered.isEmpty()) << offered.join(u' ').toStdString();
        EXPECT_TRUE(cancelOffered);
        EXPECT_TRUE(stillAwaited);
        EXPECT_EQ(device->Received().size(), c.requests);
        // A restart, an upload or a transfer would each have left a line; the cancelled read-back leaves one.
        const QStringList added = logLines().mid(logSize);
        for (const QString& line : added)
            EXPECT_TRUE(line.contains(QStringLiteral("common.dat")) ||
                        line.endsWith(QStringLiteral("Чтение параметров отменено пользователем")))
                << line.toStdString();
        EXPECT_TRUE(boxes.requests().empty()) << boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.fileRequests().empty());
        EXPECT_TRUE(dialogs.prompts().isEmpty());
        EXPECT_FALSE(frame->IsBusy());
        for (QAction* action : chosen)
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
}

} // namespace

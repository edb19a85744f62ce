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

} // namespace

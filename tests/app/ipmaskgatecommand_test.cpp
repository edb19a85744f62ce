#include "netframefixture.h"

#include "app/formipmaskgate.h"
#include "model/tervix.h"
#include "support/modaldialog.h"
#include "support/peers/settingshandler.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class IpMaskGateCommandTest : public NetFrameFixture
{
protected:
    void SetUp() override
    {
        NetFrameFixture::SetUp();
        for (const quint8 last : {2, 3}) {
            TFakeController* f = fake(QStringLiteral("127.0.0.%1").arg(last));
            ASSERT_TRUE(f);
            // Each handler answers on the device port for its own address; the raw pointer kept in
            // handlers lets a test change what it reports after the fake has taken ownership.
            auto settingsHandler =
                std::make_unique<TSettingsHandler>(fakes.DevicePort(), TIP4Bytes{127, 0, 0, last});
            handlers.push_back(settingsHandler.get());
            ASSERT_TRUE(f->AddHandler(std::move(settingsHandler)));
        }
        // The hour-long interval keeps the watch from ticking by itself; the short exchange
        // timings let the dialog's read finish well within runCommand's five-second wait.
        startOn({QStringLiteral("127.0.0.2")}, 3600000, [](TNetSettings& s) {
            s.ExchangeWindowMs = 300;
            s.ExchangeStepMs = 10;
            s.ExchangeSliceMs = 15;
            s.AutoReadAfterOpenMs = 20;
        });
        page = registerControllerPage();
        ASSERT_TRUE(page);
    }

    // Triggers the command as its menu entry would and closes the dialog once it has read.
    void runCommand()
    {
        // Set up before the trigger, so that it acts on the dialog the trigger opens.
        actOnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TFormIpMaskGate*>(w);
            ASSERT_TRUE(dialog);
            auto* status = dialog->findChild<QLabel*>(QStringLiteral("lCommWDevice"));
            const QString done = QStringLiteral("Параметры прочитаны успешно");
            const QDeadlineTimer deadline(5000);
            // Waits with events running, so the read can go on until the status reports success.
            while (status->text() != done && !deadline.hasExpired())
                QTest::qWait(5);
            EXPECT_EQ(status->text(), done);
            dialog->reject();
        });
        auto* action = frame->findChild<QAction*>(QStringLiteral("acDeviceAssignIpMaskGate"));
        ASSERT_TRUE(action);
        action->trigger();
    }

    std::vector<TSettingsHandler*> handlers;
    TestControllerPage* page = nullptr;
};

TEST_F(IpMaskGateCommandTest, ControllerPageFollowsTheAddressTheDialogEndsWith)
{
    // The controller at 127.0.0.2 says it is 127.0.0.3 now.
    handlers[0]->SetReportedIp({127, 0, 0, 3});
    select(controllerFolder(0));
    ASSERT_EQ(frame->Page(), page);
    runCommand();
    EXPECT_EQ(controller(0)->SourceIP(), "127.0.0.3");
    EXPECT_EQ(page->newAddresses, QStringList({"127.0.0.3"}));
    EXPECT_EQ(boxes.requests().size(), 1u); // the other address was shown
}

TEST_F(IpMaskGateCommandTest, OtherPagesAndIgnoredAnswersLeaveTheAddress)
{
    handlers[0]->SetReportedIp({127, 0, 0, 3});
    // Another page on show: the model stays as it is.
    select(block(0, TrxKind::SubscrRoot));
    ASSERT_NE(frame->Page(), page);
    runCommand();
    EXPECT_EQ(controller(0)->SourceIP(), "127.0.0.2");

    // The controller page with IgnoreAnswerIP: the dialog keeps its address.
    controller(0)->SetIgnoreAnswerIP(true);
    select(controllerFolder(0));
    runCommand();
    EXPECT_EQ(controller(0)->SourceIP(), "127.0.0.2");
    EXPECT_EQ(page->newAddresses, QStringList({"127.0.0.2"}));
}

} // namespace

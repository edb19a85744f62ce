#include "trxframefixture.h"

#include "app/formipmaskgate.h"
#include "app/trxkinds.h"
#include "editor/propertyframe.h"
#include "model/tervix.h"
#include "pages/controllerpage.h"
#include "support/modaldialog.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/settingshandler.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Stands in for the controller page: records the addresses the window hands it.
class ControllerTestPage : public TPropertyFrame, public IControllerPage
{
public:
    ControllerTestPage() { SetStandardLayout(new QVBoxLayout); }
    void ShowModel() override {}
    void TakeNewAddress(const QString& address) override { taken << address; }

    QStringList taken;
};

class IpMaskGateCommandTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
            TFakeController* fake = fakes.Add(QString::fromLatin1(address));
            ASSERT_TRUE(fake);
            const quint8 last = quint8(QString::fromLatin1(address).section(u'.', 3).toUInt());
            auto settingsHandler =
                std::make_unique<TSettingsHandler>(fakes.DevicePort(), TIP4Bytes{127, 0, 0, last});
            handlers.push_back(settingsHandler.get());
            ASSERT_TRUE(fake->AddHandler(std::move(settingsHandler)));
        }
        start(docPath, [this](TTrxFrame& f) {
            TNetSettings& s = f.NetSettings();
            s.DeviceServerPort = fakes.DevicePort();
            s.ExchangeWindowMs = 300;
            s.ExchangeStepMs = 10;
            s.ExchangeSliceMs = 15;
            s.AutoReadAfterOpenMs = 20;
            s.SendGuard = LoopbackOnly;
        });
        page = static_cast<ControllerTestPage*>(frame->RegisterPage<ControllerTestPage>(TrxKind::Tervix));
    }

    // Triggers the command the way its menu entry would, and closes the dialog once it has read.
    void runCommand()
    {
        actOnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TFormIpMaskGate*>(w);
            ASSERT_TRUE(dialog);
            auto* status = dialog->findChild<QLabel*>(QStringLiteral("lCommWDevice"));
            const QDeadlineTimer deadline(5000);
            while (status->text() != QStringLiteral("Параметры прочитаны успешно") && !deadline.hasExpired())
                QTest::qWait(5);
            EXPECT_EQ(status->text(), QStringLiteral("Параметры прочитаны успешно"));
            dialog->reject();
        });
        auto* action = frame->findChild<QAction*>(QStringLiteral("acDeviceAssignIpMaskGate"));
        ASSERT_TRUE(action);
        action->trigger();
    }

    TFakeControllers fakes;
    std::vector<TSettingsHandler*> handlers;
    ControllerTestPage* page = nullptr;
};

TEST_F(IpMaskGateCommandTest, ControllerPageFollowsTheAddressTheDialogEndsWith)
{
    // The controller at 127.0.0.2 says it is 127.0.0.3 now.
    handlers[0]->SetReportedIp({127, 0, 0, 3});
    controller(0)->SetSourceIP(QStringLiteral("127.0.0.2"));
    select(controllerFolder(0));
    ASSERT_EQ(frame->Page(), page);
    runCommand();
    EXPECT_EQ(controller(0)->SourceIP(), "127.0.0.3");
    EXPECT_EQ(page->taken, QStringList({"127.0.0.3"}));
    EXPECT_EQ(boxes.requests().size(), 1u); // the other address was shown
}

TEST_F(IpMaskGateCommandTest, OtherPagesAndIgnoredAnswersLeaveTheAddress)
{
    handlers[0]->SetReportedIp({127, 0, 0, 3});
    controller(0)->SetSourceIP(QStringLiteral("127.0.0.2"));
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
    EXPECT_EQ(page->taken, QStringList({"127.0.0.2"}));
}

} // namespace

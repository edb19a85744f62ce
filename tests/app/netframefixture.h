#pragma once

// The main window on a document of controllers at loopback addresses, with fake controllers answering
// some of them and every wait shortened.

#include "trxframefixture.h"

#include "app/trxkinds.h"
#include "editor/propertyframe.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "pages/controllerpage.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

// Stands in for the controller page: records what the window asks of it.
class TestControllerPage : public TPropertyFrame, public IControllerPage
{
public:
    int showModelCalls = 0;
    QStringList newAddresses;

    void ShowModel() override { ++showModelCalls; }
    void TakeNewAddress(const QString& address) override { newAddresses.append(address); }
};

class NetFrameFixture : public TrxFrameFixture
{
protected:
    // Starts the window on controllers "К1", "К2" ... at the given addresses. The watch ticks every
    // intervalMs; the default leaves the ticks to the test (tick()).
    void startOn(const QStringList& addresses, int intervalMs = 3600000,
                 const std::function<void(TNetSettings&)>& adjust = {})
    {
        TTervixDoc doc;
        for (int i = 0; i < addresses.size(); ++i) {
            TTervix* c = doc.Tervixs().Add();
            c->SetName(Format(QStringLiteral("К%d"), i + 1));
            c->SetSourceIP(addresses[i]);
        }
        const QString path = dir.filePath(QStringLiteral("сеть.tvx"));
        doc.DoSave(path);
        start(path, [&](TTrxFrame& f) {
            TNetSettings& s = f.NetSettings();
            s.DeviceServerPort = fakes.DevicePort();
            s.OnlineIntervalMs = intervalMs;
            s.DeviceReplyTimeoutMs = 300;
            if (adjust)
                adjust(s);
        });
    }

    TFakeController* fake(const QString& address)
    {
        TFakeController* f = fakes.Add(address);
        EXPECT_NE(f, nullptr) << address.toStdString();
        return f;
    }

    // Processes events until done() holds; false after timeoutMs.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

    // One tick of the watch; then waits until each polled fake got its polls so far and the answers of
    // the answering ones were taken in.
    void tick(const std::vector<TFakeController*>& polled = {},
              const std::vector<TFakeController*>& answering = {})
    {
        ++ticks;
        frame->OnlineTimerTimer();
        for (TFakeController* f : polled)
            EXPECT_TRUE(f->WaitForReceived(ticks)) << f->Address().toString().toStdString();
        for (TFakeController* f : answering) {
            const QString address = f->Address().toString();
            EXPECT_TRUE(waitUntil([&] {
                const std::vector<TTervix*>& online = frame->OnlineList();
                return std::any_of(online.begin(), online.end(),
                                   [&](const TTervix* c) { return c->SourceIP() == address; });
            })) << address.toStdString();
        }
    }

    TestControllerPage* registerControllerPage()
    {
        frame->RegisterPage(TrxKind::Tervix, typeid(TestControllerPage),
                            [] { return new TestControllerPage; });
        return dynamic_cast<TestControllerPage*>(
            frame->DescriptorPage(frame->GetDescriptor(TrxKind::Tervix)));
    }

    TFakeControllers fakes;
    int ticks = 0;
};

#include "netframefixture.h"

#include "app/onlinewatch.h"
#include "app/searchform.h"
#include "app/trxfolders.h"
#include "net/controllersearch.h"
#include "net/deviceserver.h"
#include "support/hexbytes.h"
#include "support/modaldialog.h"
#include "support/peers/settingshandler.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

namespace {

class OnlineWatchTest : public NetFrameFixture
{
protected:
    bool dimmed(int index) const { return IsFolderDimmed(controllerFolder(index)); }

    bool answered(const TTervix* controller) const
    {
        const std::vector<TTervix*>& online = frame->OnlineList();
        return std::find(online.begin(), online.end(), controller) != online.end();
    }

    int greyCount() const
    {
        int grey = 0;
        for (int i = 0; i < frame->Document()->Tervixs().Count(); ++i)
            grey += controller(i)->Online() ? 0 : 1;
        return grey;
    }
};

TEST_F(OnlineWatchTest, EveryTickPollsEachAddressedControllerOnceFromTheWatchSocket)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    TFakeController* b = fake(QStringLiteral("127.0.0.3"));
    // Two controllers share 127.0.0.2; the blank one is never polled.
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral(" "),
             QStringLiteral("127.0.0.2")},
            100);
    ASSERT_TRUE(b->WaitForReceived(3));
    frame->acViewOnline()->trigger();
    ASSERT_FALSE(frame->OnlineView());
    waitUntil([] { return false; }, 50);

    const size_t polls = b->Received().size();
    EXPECT_EQ(a->Received().size(), 2 * polls);
    std::vector<TFakeDatagram> all = a->Received();
    for (const TFakeDatagram& d : b->Received())
        all.push_back(d);
    const quint16 watchPort = all.front().SenderPort;
    for (const TFakeDatagram& d : all) {
        EXPECT_EQ(d.Data, hexBytes("00 01 00 F6"));
        EXPECT_EQ(d.SenderPort, watchPort);
    }
    // No tick after the watch went off.
    waitUntil([] { return false; }, 250);
    EXPECT_EQ(b->Received().size(), polls);
}

TEST_F(OnlineWatchTest, ASilentControllerGoesGreyAndComesBackAfterItsFirstAnswer)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    TFakeController* b = fake(QStringLiteral("127.0.0.3"));
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});

    struct Step
    {
        const char* name;
        bool bAnswers; // whether 127.0.0.3 answers this tick's poll
        bool aOnline, bOnline;
    };
    const Step steps[] = {
        {"first tick only polls", false, true, true},
        {"second tick: the silent one is grey", false, true, false},
        {"it answers this tick's poll, still grey", true, true, false},
        {"online at the tick after its answer", true, true, true},
        {"stops answering: online for one more tick", false, true, true},
        {"grey at the second silent tick", false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        b->SetFaults({.Silent = !s.bAnswers});
        tick({a, b}, s.bAnswers ? std::vector<TFakeController*>{a, b} : std::vector<TFakeController*>{a});
        EXPECT_EQ(controller(0)->Online(), s.aOnline);
        EXPECT_EQ(controller(1)->Online(), s.bOnline);
        EXPECT_EQ(dimmed(1), !s.bOnline);
    }
    frame->acViewOnline()->trigger();
    EXPECT_TRUE(controller(1)->Online());
    EXPECT_FALSE(dimmed(1));
}

TEST_F(OnlineWatchTest, AnswersSetTheModelAndMarkTheDocumentOnlyUnderTheControllerPage)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    a->SetModelCode("x5");
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    TestControllerPage* page = registerControllerPage();
    ASSERT_NE(page, nullptr);

    tick({a}, {a});
    EXPECT_EQ(controller(0)->Model(), TervixModel5);
    EXPECT_FALSE(frame->Modified());
    EXPECT_EQ(page->showModelCalls, 0);

    select(controllerFolder(0));
    ASSERT_EQ(frame->Page(), page);
    a->SetModelCode("X3");
    tick({a}, {a});
    EXPECT_EQ(controller(0)->Model(), TervixModelUnknown);
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(page->showModelCalls, 1);
    // The same model again changes nothing.
    tick({a}, {a});
    EXPECT_EQ(page->showModelCalls, 1);
}

TEST_F(OnlineWatchTest, AControllerNobodyCanBeAskedLosesItsKnownModel)
{
    struct Case
    {
        const char* name;
        const char* address;
        const char* broadcast;
        TTervixModel model; // from TervixModel3
    };
    const Case cases[] = {
        // The guard refuses both the address and the broadcast.
        {"unreachable address, no broadcast", "10.0.0.5", "255.255.255.255", TervixModelUnknown},
        {"a host name is never looked up", "controller-7", "255.255.255.255", TervixModelUnknown},
        {"unreachable address, the broadcast goes", "10.0.0.5", "127.255.255.255", TervixModel3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOn({QString::fromLatin1(c.address)}, 3600000,
                [&](TNetSettings& s) { s.BroadcastAddress = QString::fromLatin1(c.broadcast); });
        TestControllerPage* page = registerControllerPage();
        select(controllerFolder(0));
        ASSERT_EQ(controller(0)->Model(), TervixModel3);
        frame->SetModified(false);
        tick();
        EXPECT_EQ(controller(0)->Model(), c.model);
        const bool reset = c.model == TervixModelUnknown;
        EXPECT_EQ(page->showModelCalls, reset ? 1 : 0);
        EXPECT_EQ(frame->Modified(), reset);
        // Nothing about a failed send reaches the user.
        EXPECT_TRUE(logLines().isEmpty());
        frame->SetModified(false);
        frame->SetPageModified(false);
        frame.reset();
    }
}

TEST_F(OnlineWatchTest, SwitchingOnWhenThePortIsTakenLeavesEverythingOff)
{
    startOn({QStringLiteral("127.0.0.2")}, 100);
    frame->acViewOnline()->trigger();
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    frame->NetSettings().OnlineWatchPort = taken.localPort();
    boxes.allowUnanswered();
    frame->acViewOnline()->trigger();
    EXPECT_FALSE(frame->OnlineView());
    EXPECT_FALSE(frame->OnlineTimer()->isActive());
    EXPECT_FALSE(frame->acViewOnline()->isChecked());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(logLines().size(), 1);
    // Once the port is free again the command works.
    frame->NetSettings().OnlineWatchPort = 0;
    frame->acViewOnline()->trigger();
    EXPECT_TRUE(frame->OnlineView());
    EXPECT_TRUE(frame->OnlineTimer()->isActive());
    EXPECT_TRUE(frame->acViewOnline()->isChecked());
}

TEST_F(OnlineWatchTest, DeletedControllersAndNewDocumentsLeaveTheOnlineList)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    TFakeController* b = fake(QStringLiteral("127.0.0.3"));
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    tick({a, b}, {a, b});
    ASSERT_EQ(frame->OnlineList().size(), 2u);
    TTervix* second = controller(1);
    controllerFolder(0)->Delete();
    EXPECT_EQ(frame->OnlineList(), (std::vector<TTervix*>{second}));
    frame->SetModified(false);
    frame->NewFile();
    EXPECT_TRUE(frame->OnlineList().empty());
    EXPECT_FALSE(frame->OnlineWatch().State().PollSent());
}

TEST_F(OnlineWatchTest, EveryAnswerOfALargeInstallationCounts)
{
    // A thousand answers come back while the polls still go out; none may be lost on the way in.
    QStringList addresses;
    for (int i = 0; i < 1000; ++i)
        addresses.append(Format(QStringLiteral("127.0.%d.%d"), 1 + i / 250, 1 + i % 250));
    for (const QString& address : addresses)
        ASSERT_NE(fakes.Add(address), nullptr);
    startOn(addresses);
    frame->OnlineTimerTimer();
    EXPECT_TRUE(waitUntil([&] { return frame->OnlineList().size() == 1000; }, 10000))
        << frame->OnlineList().size();
}

// A tick polls a large installation a slice at a time: the tick itself sends only the first slice, the
// event loop the rest, and every controller is polled once; the next tick's interval starts after the
// last poll.
TEST_F(OnlineWatchTest, ATicksPollsGoOutASliceAtATime)
{
    QStringList addresses;
    std::vector<TFakeController*> polled;
    for (int i = 0; i < 200; ++i) {
        addresses.append(Format(QStringLiteral("127.0.1.%d"), 1 + i));
        polled.push_back(fakes.Add(addresses.back()));
        ASSERT_NE(polled.back(), nullptr);
    }
    startOn(addresses);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        frame->OnlineTimerTimer();
        EXPECT_TRUE(frame->OnlineWatch().Polling());
        EXPECT_FALSE(frame->OnlineTimer()->isActive());
        EXPECT_TRUE(waitUntil([&] { return !frame->OnlineWatch().Polling(); }));
        EXPECT_TRUE(frame->OnlineTimer()->isActive());
        for (TFakeController* f : polled)
            EXPECT_TRUE(f->WaitForReceived(round)) << f->Address().toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return frame->OnlineList().size() == 200; }));
    }
    for (TFakeController* f : polled)
        EXPECT_EQ(f->Received().size(), 2u) << f->Address().toString().toStdString();
    // Deleted while its poll waits: nothing goes to it.
    frame->OnlineTimerTimer();
    TFakeController* last = polled.back();
    controllerFolder(199)->Delete();
    EXPECT_TRUE(waitUntil([&] { return !frame->OnlineWatch().Polling(); }));
    EXPECT_TRUE(polled[198]->WaitForReceived(3));
    EXPECT_EQ(last->Received().size(), 2u);
}

// The case the turns exist for: the next tick falls due while the last one still polls a large
// installation. It sends the rest of the last tick's polls, then evaluates a slice at a time, and every
// controller's mark follows its answers, the first's and the last's included.
TEST_F(OnlineWatchTest, ATickDueWhileTheLastStillPollsFinishesItAndEveryControllerFollowsItsAnswers)
{
    constexpr int kCount = 1000;
    constexpr int kLast = kCount - 1;
    QStringList addresses;
    for (int i = 0; i < kCount; ++i)
        addresses.append(Format(QStringLiteral("127.0.%d.%d"), 1 + i / 250, 1 + i % 250));
    // Only the first and the last answer.
    TFakeController* first = fake(addresses.front());
    TFakeController* last = fake(addresses.back());
    startOn(addresses);

    frame->OnlineTimerTimer();
    ASSERT_TRUE(frame->OnlineWatch().Polling());
    // No event is handled in between, so no answer has been taken in: the evaluation turns everybody grey.
    frame->OnlineTimerTimer();
    // The tick's own turn has begun the evaluation; the turns of the event loop go on with it, several
    // slices long.
    EXPECT_FALSE(controller(0)->Online());
    EXPECT_TRUE(controller(kLast)->Online());
    int grey = greyCount();
    int slices = 0;
    const QDeadlineTimer deadline(30000);
    while (grey < kCount && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        const int now = greyCount();
        slices += now != grey && now < kCount ? 1 : 0;
        grey = now;
    }
    EXPECT_EQ(grey, kCount);
    EXPECT_GE(slices, 2);
    ASSERT_TRUE(waitUntil([&] { return !frame->OnlineWatch().Polling(); }, 30000));
    // The first tick's polls and the second's went out, one each.
    for (TFakeController* f : {first, last}) {
        EXPECT_TRUE(f->WaitForReceived(2)) << f->Address().toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return answered(controller(f == first ? 0 : kLast)); }, 30000));
    }

    frame->OnlineTimerTimer();
    ASSERT_TRUE(waitUntil([&] { return !frame->OnlineWatch().Polling(); }, 30000));
    EXPECT_TRUE(controller(0)->Online());
    EXPECT_TRUE(controller(kLast)->Online());
    EXPECT_EQ(greyCount(), kCount - 2);
    EXPECT_FALSE(dimmed(0));
    EXPECT_TRUE(dimmed(1));
    EXPECT_FALSE(dimmed(kLast));
}

// A tick over a large installation takes many turns of the event loop; none of them has the window
// recompute its commands, which would cost a walk of the selection per turn.
TEST_F(OnlineWatchTest, TheTurnsOfATickLeaveTheCommandsAlone)
{
    class CountingFrame : public TestTrxFrame
    {
    public:
        void UpdateActions() override
        {
            ++updates;
            TestTrxFrame::UpdateActions();
        }
        int updates = 0;
    };
    makeFrame = [] { return std::make_unique<CountingFrame>(); };
    constexpr int kCount = 1000;
    QStringList addresses;
    for (int i = 0; i < kCount; ++i)
        addresses.append(Format(QStringLiteral("127.0.%d.%d"), 1 + i / 250, 1 + i % 250));
    TFakeController* last = fake(addresses.back());
    startOn(addresses);
    auto& counting = static_cast<CountingFrame&>(*frame);
    idle();

    const int before = counting.updates;
    // The window's own loop, which goes idle between turns as it does in use. The test's look at the watch
    // is quiet work too, so that every command update counted is one the watch caused.
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    frame->AddQuietObject(&look);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!frame->OnlineWatch().Polling() && !last->Received().empty())
            loop.quit();
    });
    look.start();
    // Only should the tick never end: the loop ends and the test fails.
    QTimer::singleShot(40000, &loop, &QEventLoop::quit);
    frame->OnlineTimerTimer();
    loop.exec();
    ASSERT_FALSE(frame->OnlineWatch().Polling());
    // A turn sends a poll or two: a thousand polls take hundreds of turns.
    EXPECT_LT(counting.updates - before, kCount / 10);
}

// Answers find their controllers through an index by address. While nothing in the document changes, the
// answers of a tick cost no more than one build of it, and later ticks use the one built.
TEST_F(OnlineWatchTest, AnUnchangedDocumentIsIndexedOnceAcrossTicks)
{
    QStringList addresses;
    std::vector<TFakeController*> all;
    for (int i = 0; i < 40; ++i) {
        addresses.append(Format(QStringLiteral("127.0.1.%d"), 1 + i));
        all.push_back(fake(addresses.back()));
    }
    startOn(addresses);
    tick(all, all);
    const int firstBuilds = frame->OnlineWatch().State().IndexBuilds();
    EXPECT_GE(firstBuilds, 1);
    EXPECT_LE(firstBuilds, ticks);
    for (int round = 0; round < 3; ++round)
        tick(all, all);
    EXPECT_EQ(frame->OnlineWatch().State().IndexBuilds(), firstBuilds);
}

// A command that gives a controller another address says nothing to the watch; the answer from the new
// address to the next tick's poll counts all the same.
TEST_F(OnlineWatchTest, AnAddressChangedBetweenTicksIsMatchedAtTheNextAnswer)
{
    const QString oldAddress = QStringLiteral("127.0.0.2");
    const QString newAddress = QStringLiteral("127.0.0.7");
    TFakeController* before = fake(oldAddress);
    TFakeController* after = fake(newAddress);
    auto settingsHandler = std::make_unique<TSettingsHandler>(fakes.DevicePort(), TIP4Bytes{127, 0, 0, 2});
    // The controller tells the network-settings dialog it is at the new address now.
    settingsHandler->SetReportedIp({127, 0, 0, 7});
    ASSERT_TRUE(before->AddHandler(std::move(settingsHandler)));
    ASSERT_TRUE(after->HearBroadcasts(fakes.DevicePort()));

    const auto closeWhen = [](const std::function<bool(QWidget*)>& ready,
                              const std::function<void(QWidget*)>& act) {
        actOnNextModal([ready, act](QWidget* modal) {
            auto look = std::make_shared<std::function<void()>>();
            auto deadline = std::make_shared<QDeadlineTimer>(20000);
            *look = [modal = QPointer<QWidget>(modal), ready, act, look, deadline] {
                if (!modal)
                    return;
                if (ready(modal) || deadline->hasExpired()) {
                    EXPECT_TRUE(ready(modal));
                    act(modal);
                    *look = nullptr;
                    return;
                }
                QTimer::singleShot(10, modal, *look);
            };
            (*look)();
        });
    };
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int changed; // the controller that has the new address afterwards
    };
    const Case cases[] = {
        {"IP change",
         [&] {
             dialogs.answer(newAddress);
             frame->acControllerAssignIP()->trigger();
         },
         0},
        {"network-settings dialog",
         [&] {
             closeWhen(
                 [](QWidget* w) {
                     return w->findChild<QLabel*>(QStringLiteral("lCommWDevice"))->text() ==
                            QStringLiteral("Параметры прочитаны успешно");
                 },
                 [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
             frame->findChild<QAction*>(QStringLiteral("acDeviceAssignIpMaskGate"))->trigger();
         },
         0},
        {"search",
         [&] {
             closeWhen(
                 [](QWidget* w) {
                     const TControllerSearch& search = static_cast<TSearchForm*>(w)->Search();
                     return !search.Answers().empty() && !search.Running();
                 },
                 [](QWidget* w) {
                     static_cast<TSearchForm*>(w)->ListView1()->selectAll();
                     w->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                 });
             frame->acDeviceSearch()->trigger();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFrame = [] {
            auto window = std::make_unique<TestTrxFrame>();
            window->realSearch = true;
            return window;
        };
        startOn({oldAddress, QStringLiteral("127.0.0.3")}, 3600000, [](TNetSettings& s) {
            s.ExchangeWindowMs = 3000;
            s.ExchangeStepMs = 10;
            s.ExchangeSliceMs = 15;
            s.AutoReadAfterOpenMs = 20;
            s.SendGuard = LoopbackOnly;
            s.BroadcastAddress = QStringLiteral("127.255.255.255");
            s.LocalAddresses = [] { return QStringList(); };
            s.SearchWaitPerAddressMs = 300;
        });
        registerControllerPage();
        select(controllerFolder(0));
        before->ClearReceived();
        after->ClearReceived();
        // The index knows the old address.
        frame->OnlineTimerTimer();
        ASSERT_TRUE(waitUntil([&] { return answered(controller(0)); }, 20000));

        c.change();
        ASSERT_EQ(controller(c.changed)->SourceIP(), newAddress);
        ASSERT_TRUE(frame->OnlineView());
        after->ClearReceived();
        frame->OnlineTimerTimer();
        ASSERT_TRUE(after->WaitForReceived(1, 20000));
        EXPECT_TRUE(waitUntil([&] { return answered(controller(c.changed)); }, 20000));

        frame->SetModified(false);
        frame->SetPageModified(false);
        frame.reset();
    }
}

} // namespace

#include "netframefixture.h"

#include "app/onlinewatch.h"
#include "app/trxfolders.h"
#include "support/hexbytes.h"

#include <QTimer>
#include <QUdpSocket>

namespace {

class OnlineWatchTest : public NetFrameFixture
{
protected:
    bool dimmed(int index) const { return IsFolderDimmed(controllerFolder(index)); }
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

} // namespace

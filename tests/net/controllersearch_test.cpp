#include "net/controllersearch.h"

#include "model/sysutils.h"
#include "net/netsettings.h"
#include "support/hexbytes.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One line per answer, "address MAC model", in the order Answers holds them.
QStringList answerTexts(const TControllerSearch& search)
{
    QStringList texts;
    for (const TSearchAnswer& a : search.Answers())
        texts << a.Address + u' ' + a.Mac + u' ' + a.ModelText;
    return texts;
}

// LocalAddresses is a callable, and the lambda captures its own copy of the list, so the settings
// stay usable after the argument is gone.
TNetSettings settingsWithLocal(const QStringList& local)
{
    TNetSettings settings;
    settings.LocalAddresses = [local] { return local; };
    return settings;
}

// With these settings, Duration grows by 110 ms for each broadcast address: three give 330, one
// gives 110.
TEST(ControllerSearchTest, BroadcastsOnePerLocalNetworkThenToEverybody)
{
    const QString all = QStringLiteral("255.255.255.255");
    struct Case
    {
        const char* name;
        QStringList local;
        QStringList broadcasts;
        int durationMs;
    };
    const Case cases[] = {
        {"two networks", {"192.168.0.10", "10.1.2.3"}, {"192.168.0.255", "10.1.2.255", all}, 330},
        {"two addresses of one network", {"192.168.0.10", "192.168.0.20"}, {"192.168.0.255", all}, 220},
        // The mask is not consulted: a /16 network still gets a.b.c.255.
        {"no mask", {"172.16.5.9"}, {"172.16.5.255", all}, 220},
        {"addresses that do not read as IPv4 are left out",
         {"10.0.0", "10.0.0.x", "fe80::1", "", "10.1.2.3"},
         {"10.1.2.255", all},
         220},
        {"an address whose broadcast is the limited one", {"255.255.255.1"}, {all}, 110},
        {"no address", {}, {all}, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNetSettings settings = settingsWithLocal(c.local);
        const TControllerSearch search(settings);
        // LocalIPs returns the list exactly as given, including entries that were skipped for
        // broadcasting.
        EXPECT_EQ(search.LocalIPs(), c.local);
        EXPECT_EQ(search.Broadcasts(), c.broadcasts);
        EXPECT_EQ(search.Duration(), c.durationMs);
    }
}

TEST(ControllerSearchTest, OnlyWellFormedAnswersBecomeRows)
{
    // Header, model code "X1" in bytes 8..9, MAC 02-00-00-0C-1F-2E in bytes 24..29.
    const auto answer = [](const char* header, int size) {
        QByteArray bytes = hexBytes(header) + hexBytes("00*4 5831 00*14 0200000C1F2E");
        // resize pads with zeros or cuts: at 29 the last MAC byte is lost, so anything from 30 to
        // 254 bytes is accepted.
        bytes.resize(size, '\0');
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray datagram;
        bool row;
    };
    // Byte 1 of the header may be 00 or 01; bytes 0 and 2 must be zero and byte 3 must be F7.
    const Case cases[] = {
        {"29 bytes", answer("000000F7", 29), false},
        {"30 bytes", answer("000000F7", 30), true},
        {"254 bytes", answer("000000F7", 254), true},
        {"255 bytes", answer("000000F7", 255), false},
        {"header 00 01 00 F7", answer("000100F7", 30), true},
        {"header 00 00 01 F7", answer("000001F7", 30), false},
        {"header 01 00 00 F7", answer("010000F7", 30), false},
        {"byte 3 not F7", answer("000000F6", 30), false},
        {"empty", QByteArray(), false},
    };
    const TNetSettings settings = settingsWithLocal({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TControllerSearch search(settings);
        // TakeDatagram returns true only when it adds a row, so the return value and the row list
        // must agree.
        EXPECT_EQ(search.TakeDatagram(c.datagram, QHostAddress(QStringLiteral("10.0.0.7"))), c.row);
        EXPECT_EQ(answerTexts(search),
                  c.row ? QStringList{QStringLiteral("10.0.0.7 02-00-00-0C-1F-2E 1")} : QStringList{});
    }
}

// A row is identified by the pair of sender address and MAC; the model code plays no part.
TEST(ControllerSearchTest, RowsAreKeyedByAddressAndMac)
{
    const auto answer = [](const char* mac, const char* model) {
        return hexBytes("000000F7 00*4") + QByteArray(model) + hexBytes("00*14") + hexBytes(mac);
    };
    const QHostAddress first(QStringLiteral("10.0.0.7"));
    const QHostAddress second(QStringLiteral("10.0.0.8"));
    const TNetSettings settings = settingsWithLocal({});
    TControllerSearch search(settings);
    EXPECT_TRUE(search.TakeDatagram(answer("0200000C1F2E", "X2"), first));
    // The same controller answering the second broadcast.
    EXPECT_FALSE(search.TakeDatagram(answer("0200000C1F2E", "X2"), first));
    // Another network module behind the same address, and the same module seen at another address.
    EXPECT_TRUE(search.TakeDatagram(answer("0200000C1F2F", "x9"), first));
    EXPECT_TRUE(search.TakeDatagram(answer("0200000C1F2E", "Z7"), second));
    // The model is read from each row's own datagram: "x9" in lower case still maps to 9, and "Z7"
    // is not a known code.
    EXPECT_EQ(answerTexts(search),
              (QStringList{QStringLiteral("10.0.0.7 02-00-00-0C-1F-2E 3"),
                           QStringLiteral("10.0.0.7 02-00-00-0C-1F-2F 9"),
                           QStringLiteral("10.0.0.8 02-00-00-0C-1F-2E <Неизвестно> (Z7)")}));
}

// X2 reads as model 3, case is ignored, and codes without a model are shown in brackets after the
// unknown marker.
TEST(ControllerSearchTest, ModelTextsOfTheCodes)
{
    const std::pair<QString, QString> cases[] = {
        {"X1", "1"},
        {"X2", "3"},
        {"x5", "5"},
        {"X9", "9"},
        {"X3", "<Неизвестно> (X3)"},
        {"", "<Неизвестно> ()"},
        // A code as long as a datagram can carry is shown by its start.
        {QString(65000, u'Z'), "<Неизвестно> (" + QString(60, u'Z') + "…)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(SearchModelText(code), text) << code.left(80).toStdString();
}

// Three fakes on separate loopback addresses listen for broadcasts on the shared device port and
// answer with model code X1.
class ControllerSearchRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
            TFakeController* fake = fakes.Add(QLatin1String(address));
            ASSERT_NE(fake, nullptr);
            ASSERT_TRUE(fake->HearBroadcasts(fakes.DevicePort()));
            fake->SetModelCode("X1");
        }
        settings.DeviceServerPort = fakes.DevicePort();
        settings.SendGuard = LoopbackOnly;
        settings.BroadcastAddress = QStringLiteral("127.255.255.255");
        settings.LocalAddresses = [] { return QStringList(); };
        // Kept at 300 ms so each run lasts well under a second yet leaves the loopback fakes time
        // to answer.
        settings.SearchWaitPerAddressMs = 300;
    }

    TFakeControllers fakes;
    TNetSettings settings;
};

TEST_F(ControllerSearchRunTest, EveryControllerThatAnswersIsOneRowWithItsResponseTime)
{
    TControllerSearch search(settings);
    QSignalSpy progress(&search, &TControllerSearch::Progress);
    QElapsedTimer clock;
    clock.start();
    // Run returns only after the whole wait, which is why the elapsed time must reach Duration.
    search.Run();
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, search.Duration());
    EXPECT_FALSE(search.Running());
    ASSERT_EQ(search.Answers().size(), 3u);
    QStringList addresses;
    for (const TSearchAnswer& a : search.Answers()) {
        addresses << a.Address;
        // ResponseMs is measured within the run, between zero and its total time.
        EXPECT_GE(a.ResponseMs, 0);
        EXPECT_LE(a.ResponseMs, took);
    }
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    // The query went twice to the broadcast address, from one port.
    for (const auto& fake : fakes.Thread().Fakes()) {
        const std::vector<TFakeDatagram> received = fake->Received();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].Data, hexBytes("000000F6"));
        EXPECT_EQ(received[1].Data, hexBytes("000000F6"));
        // The same sender port on both queries means both broadcasts went out through one socket.
        EXPECT_EQ(received[0].SenderPort, received[1].SenderPort);
    }
    ASSERT_FALSE(progress.isEmpty());
    // The last Progress value reaches Duration, so progress is reported through to the end of the
    // wait.
    EXPECT_GE(progress.last().at(0).toInt(), search.Duration());
}

// A machine without a default route cannot send to 255.255.255.255: the search still asks its own networks.
TEST_F(ControllerSearchRunTest, AFailedLimitedBroadcastIsReportedAndTheSearchGoesOn)
{
    settings.BroadcastAddress = QStringLiteral("255.255.255.255");
    settings.LocalAddresses = [] { return QStringList{QStringLiteral("127.255.255.1")}; };
    TControllerSearch search(settings);
    ASSERT_EQ(search.Broadcasts(), (QStringList{"127.255.255.255", "255.255.255.255"}));
    QSignalSpy failed(&search, &TControllerSearch::BroadcastFailed);
    search.Run();
    // All three fakes are found through the local-network broadcast even though the other send
    // failed.
    EXPECT_EQ(search.Answers().size(), 3u);
    ASSERT_EQ(failed.size(), 1);
    // The signal's first argument is the message, and it names the address that failed.
    EXPECT_TRUE(failed[0][0].toString().contains(QStringLiteral("255.255.255.255")));
}

TEST_F(ControllerSearchRunTest, AFailedSendToALocalNetworkStopsTheSearch)
{
    settings.LocalAddresses = [] { return QStringList{QStringLiteral("10.1.2.3")}; };
    TControllerSearch search(settings);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(search.Run(), Exception);
    // Run throws before the wait ends and leaves the search not running.
    EXPECT_LT(clock.elapsed(), search.Duration());
    EXPECT_FALSE(search.Running());
    // A new search after the failure starts from nothing.
    settings.LocalAddresses = [] { return QStringList(); };
    TControllerSearch again(settings);
    // The fakes and the device port still work after the failed run.
    again.Run();
    EXPECT_EQ(again.Answers().size(), 3u);
}

TEST_F(ControllerSearchRunTest, CancelStopsTheWaitAtItsNextTurn)
{
    // A 10-second wait, so finishing within 3 s proves Cancel cut it short.
    settings.SearchWaitPerAddressMs = 10000;
    TControllerSearch search(settings);
    // Cancelling from the first AnswerAdded handler; answers that arrive before the wait checks
    // the flag may still be added.
    QObject::connect(&search, &TControllerSearch::AnswerAdded, &search, [&] { search.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    search.Run();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(search.Cancelled());
    EXPECT_GE(search.Answers().size(), 1u);
}

// More answers at once than the search turns into rows in one go: none is lost, each keeps the time it came.
TEST(ControllerSearchBurstTest, ABurstOfAnswersBecomesOneRowEach)
{
    TFakeControllers fakes;
    constexpr int kFakes = 60;
    for (int i = 0; i < kFakes; ++i) {
        TFakeController* fake = fakes.Add(QStringLiteral("127.0.2.%1").arg(i + 1));
        ASSERT_NE(fake, nullptr);
        ASSERT_TRUE(fake->HearBroadcasts(fakes.DevicePort()));
    }
    TNetSettings settings;
    settings.DeviceServerPort = fakes.DevicePort();
    settings.SendGuard = LoopbackOnly;
    settings.BroadcastAddress = QStringLiteral("127.255.255.255");
    settings.LocalAddresses = [] { return QStringList(); };
    settings.SearchWaitPerAddressMs = 300;
    TControllerSearch search(settings);
    QSignalSpy added(&search, &TControllerSearch::AnswerAdded);
    search.Run();
    EXPECT_EQ(search.Answers().size(), size_t(kFakes));
    // One AnswerAdded signal per row, and each response time lies within the search's duration.
    EXPECT_EQ(added.size(), kFakes);
    for (const TSearchAnswer& a : search.Answers())
        EXPECT_LE(a.ResponseMs, search.Duration()) << a.Address.toStdString();
}

} // namespace

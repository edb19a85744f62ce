#include "net/udprequest.h"

#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "net/netsettings.h"
#include "support/hexbytes.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class UdpRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake = fakes.Add(QStringLiteral("127.0.0.2"));
        ASSERT_NE(fake, nullptr);
        settings.DeviceServerPort = fakes.DevicePort();
        // Long enough for any answer that is not held back.
        settings.DeviceReplyTimeoutMs = 1000;
        settings.SendGuard = LoopbackOnly;
    }

    // The exchange's error message, or the reply's bytes as hex when it succeeded.
    QString outcome(const QString& host, const QByteArray& request)
    {
        try {
            return QString::fromLatin1(SendUdpRequest(settings, host, request).toHex(' '));
        } catch (const Exception& e) {
            return e.Message();
        }
    }

    TFakeControllers fakes;
    TFakeController* fake = nullptr;
    TNetSettings settings;
};

TEST_F(UdpRequestTest, OneRequestGetsTheFirstReplyFromTheAddressAskedOrAnError)
{
    const QString wrong = QStringLiteral("Получен неверный отклик.");
    const QString none = QStringLiteral("Нет отклика от контроллера.");
    const QString testReply = QString::fromLatin1(hexBytes("000000F9 00*120").toHex(' '));
    struct Case
    {
        const char* name;
        TFakeFaults faults;
        QString outcome;
    };
    const Case cases[] = {
        {"answer", {}, testReply},
        {"late answer within the wait", {.DelayMs = 100}, testReply},
        {"silent", {.Silent = true}, none},
        {"answer after the wait", {.Held = true}, none},
        {"right answer from another address", {.ReplyFrom = QStringLiteral("127.0.0.3")}, wrong},
        // The exchange itself does not judge the reply; the connection test does.
        {"short answer", {.ReplySize = 10}, QString::fromLatin1(hexBytes("000000F9 00*6").toHex(' '))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->SetFaults(c.faults);
        fake->ClearReceived();
        EXPECT_EQ(outcome(QStringLiteral("127.0.0.2"), TestRequest()), c.outcome);
        ASSERT_EQ(fake->Received().size(), 1u);
        EXPECT_EQ(fake->Received()[0].Data, hexBytes("000000F8"));
        // A late answer from this case must not reach the next one: each exchange has its own socket.
        fake->SendHeld();
    }
}

TEST_F(UdpRequestTest, TheWaitEndsAtTheTimeOut)
{
    fake->SetFaults({.Silent = true});
    settings.DeviceReplyTimeoutMs = 200;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(outcome(QStringLiteral("127.0.0.2"), TestRequest()),
              QStringLiteral("Нет отклика от контроллера."));
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(UdpRequestTest, ARefusedDestinationIsASendError)
{
    EXPECT_EQ(outcome(QStringLiteral("10.0.0.5"), TestRequest()), QStringLiteral("Ошибка при отправке."));
}

TEST(DatagramSendTest, TheGuardSeesEveryDestination)
{
    TNetSettings settings;
    QList<QHostAddress> asked;
    settings.SendGuard = [&](const QHostAddress& a) {
        asked.append(a);
        return LoopbackOnly(a);
    };
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = FreeUdpPort();
    EXPECT_TRUE(SendDatagram(socket, "x", QHostAddress(QStringLiteral("127.0.0.9")), port, settings));
    EXPECT_FALSE(SendDatagram(socket, "x", QHostAddress(QStringLiteral("255.255.255.255")), port, settings));
    EXPECT_THROW(
        SendDatagramOrRaise(socket, "x", QHostAddress(QStringLiteral("192.168.0.1")), port, settings),
        Exception);
    // A text that is no address is never sent anywhere nor looked up.
    EXPECT_FALSE(SendDatagram(socket, "x", IPv4Literal(QStringLiteral("controller-7")), port, settings));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2], QHostAddress(QStringLiteral("192.168.0.1")));
}

// Runs f while the application is quitting, as when the program is closed in the middle of an exchange:
// local event loops then return at once.
void whileQuitting(const std::function<void()>& f)
{
    QTimer::singleShot(0, [&f] {
        QCoreApplication::quit();
        f();
    });
    QCoreApplication::exec();
}

// A pause between the steps of an exchange handles events all along and ends with its event loop: it never
// blocks the window on top. Where no event loop runs any more it blocks instead, so that what it spaces
// out does not go back to back.
TEST(DatagramSendTest, APauseHandlesEventsThroughoutAndBlocksOnlyWhereNoEventLoopRuns)
{
    std::vector<int> blocked;
    const TBlockingPause previous = SetBlockingPause([&](int ms) { blocked.push_back(ms); });
    const auto restore = qScopeGuard([&] { SetBlockingPause(previous); });
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    WaitProcessingEvents(20);
    EXPECT_TRUE(handled);
    EXPECT_EQ(blocked, std::vector<int>());

    whileQuitting([] { WaitProcessingEvents(30); });
    EXPECT_EQ(blocked, std::vector<int>{30});

    // The program's own blocking pause lasts its time.
    SetBlockingPause(previous);
    qint64 pausedMs = 0;
    whileQuitting([&] {
        QElapsedTimer clock;
        clock.start();
        WaitProcessingEvents(50);
        pausedMs = clock.elapsed();
    });
    EXPECT_GE(pausedMs, 50);
}

TEST(DatagramSendTest, OnlyDottedIpv4TextsAreLiterals)
{
    EXPECT_EQ(IPv4Literal(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(IPv4Literal(QStringLiteral("::1")).isNull());
    EXPECT_TRUE(IPv4Literal(QStringLiteral("host.example")).isNull());
    EXPECT_TRUE(IPv4Literal(QString()).isNull());
}

} // namespace

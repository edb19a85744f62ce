#include "app/formipmaskgate.h"

#include "model/sysutils.h"
#include "support/hexbytes.h"
#include "support/messageboxanswerer.h"
#include "support/modaldialog.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/settingshandler.h"
#include "support/statewait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets gtest print QString values in failure messages as quoted UTF-8. It sits at global scope,
// next to QString, so gtest's printer lookup finds it.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The two texts a finished read leaves in the status line; readFinished waits for one of them.
const QString kReadOk = QStringLiteral("Параметры прочитаны успешно");
const QString kReadFailed = QStringLiteral("Ошибка чтения параметров");
// Last box after a successful write; the write tests compare boxes.texts().last() with it.
const QString kWritten = QStringLiteral("Настройки IP успешно записаны");
// Set as the application title in SetUp and expected as the caption of the critical error boxes.
const QString kTitle = QStringLiteral("TERVIX Configurator");

// Answers every echo the way the test says; idle is the dialog's, so the stand-in can wait as the real
// pinger does.
class FakePinger : public IEchoPinger
{
public:
    using Behaviour = std::function<TEchoReply(const std::function<bool()>& idle)>;
    // hosts is held by reference, so the list must outlive the pinger; the fixture's pingHosts
    // does.
    FakePinger(Behaviour behaviour, std::function<bool()> idle, QStringList& hosts)
        : m_behaviour(std::move(behaviour)), m_idle(std::move(idle)), m_hosts(hosts)
    {
    }
    // Records the host before the behaviour runs, so a ping that throws or is cancelled still
    // counts. PingShowsEveryOutcome expects three records per click.
    TEchoReply Ping(const QHostAddress& host, int) override
    {
        m_hosts << host.toString();
        return m_behaviour(m_idle);
    }

private:
    // A copy of the fixture's behaviour taken when the factory runs, not when the dialog is built.
    Behaviour m_behaviour;
    // The dialog's idle callback, handed to the behaviour so it can stop waiting when the dialog
    // says so.
    std::function<bool()> m_idle;
    QStringList& m_hosts;
};

// Processes events until done() holds or timeoutMs passes.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    // done() is checked before the deadline, so a condition that already holds returns true at
    // once.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // qWait keeps the event loop running, so the dialog's timers and socket reads go on while
        // the test waits.
        QTest::qWait(2);
    }
    return true;
}

// Turns each received datagram into upper-case hex, so a whole request sequence compares as one
// list. For example, bytes 00 01 00 E0 become "000100E0".
QStringList dataOf(const std::vector<TFakeDatagram>& datagrams)
{
    QStringList list;
    for (const TFakeDatagram& d : datagrams)
        list << QString::fromLatin1(d.Data.toHex().toUpper());
    return list;
}

class FormIpMaskGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The title must be set before any box appears, because error boxes take it as their
        // caption.
        Application().SetTitle(kTitle);
        // ASSERT_TRUE in SetUp ends the test if the fake cannot be added, before any pointer use.
        fake = addFake(QStringLiteral("127.0.0.2"), {127, 0, 0, 2}, &handler);
        ASSERT_TRUE(fake);
        // A read shows this MAC as "02-00-00-12-34-56". WriteIpSendsTheMacBytes expects its last
        // two bytes, 34 56, in the IP-set request.
        fake->SetMac({0x02, 0x00, 0x00, 0x12, 0x34, 0x56});
        // Points the dialog at the port the fakes listen on.
        settings.DeviceServerPort = fakes.DevicePort();
        // A 300 ms window with 10 ms steps makes a read with no answer fail quickly. Tests that
        // need a longer window override it.
        settings.ExchangeWindowMs = 300;
        settings.ExchangeStepMs = 10;
        settings.ExchangeSliceMs = 15;
        // An automatic read starts 30 ms after the dialog opens. Tests that must act before any
        // read set 60000 instead.
        settings.AutoReadAfterOpenMs = 30;
        settings.AutoReadAfterWriteMs = 50;
        settings.PingTimeoutMs = 100;
        settings.PingPauseMs = 5;
        settings.SendGuard = LoopbackOnly;
        settings.LocalAddresses = [] { return QStringList{QStringLiteral("192.168.3.17")}; };
        // Built last so the dialog is created with every value set above.
        makeDialog();
    }

    // Returns null if the fake cannot be added or refuses the handler. own is the address the
    // handler holds as the controller's own.
    TFakeController* addFake(const QString& address, const std::array<quint8, 4>& own, TSettingsHandler** out)
    {
        TFakeController* f = fakes.Add(address);
        if (!f)
            return nullptr;
        // The handler uses the same port the dialog sends to.
        auto settingsHandler = std::make_unique<TSettingsHandler>(fakes.DevicePort(), own);
        *out = settingsHandler.get();
        // *out is taken before the move, so the caller keeps a raw pointer to a handler now owned
        // by the fake. The pointer stays valid while fakes lives.
        if (!f->AddHandler(std::move(settingsHandler)))
            return nullptr;
        return f;
    }

    void makeDialog()
    {
        // Replacing the pointer destroys any earlier dialog, so later child() lookups find widgets
        // of the new one.
        dialog = std::make_unique<TFormIpMaskGate>(settings);
        // The factory reads pingBehaviour through this each time it runs. A behaviour set after
        // makeDialog still applies to the next ping.
        dialog->SetPingerFactory([this](std::function<bool()> idle) {
            return std::make_unique<FakePinger>(pingBehaviour, std::move(idle), pingHosts);
        });
    }

    // Runs the dialog for address; script acts on it while it is shown, then the dialog is closed.
    QString run(const QString& address, const std::function<void()>& script)
    {
        // The script runs once Run's modal window is up. The reject afterwards ends Run, so a test
        // cannot hang on an open dialog.
        actOnNextModal([this, script](QWidget*) {
            script();
            dialog->reject();
        });
        return dialog->Run(address);
    }

    template <class T = QLineEdit> T* child(const char* name) const
    {
        // The object name is part of the failure message, so a renamed widget shows which lookup
        // failed.
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString text(const char* name) const { return child(name)->text(); }
    QString status() const { return child<QLabel>("lCommWDevice")->text(); }
    // Both conditions are needed. A status left by an earlier read must not count while another
    // exchange is still running.
    bool readFinished() const { return !dialog->Busy() && (status() == kReadOk || status() == kReadFailed); }
    void waitForRead()
    {
        ASSERT_TRUE(waitFor([this] { return readFinished(); }));
    }
    bool isRed(const char* name) const
    {
        // A widget counts as red only when the Text role of its palette is exactly Qt::red.
        return child(name)->palette().color(QPalette::Text) == QColor(Qt::red);
    }

    // Owns the fake controllers. fake and handler are raw pointers into it and live as long as the
    // fixture.
    TFakeControllers fakes;
    TFakeController* fake = nullptr;
    TSettingsHandler* handler = nullptr;
    TNetSettings settings;
    // Answers are queued with answer() before the click that raises the box. The loop tests create
    // a fresh answerer for each case and read their boxes from it.
    MessageBoxAnswerer boxes;
    // Collects messages sent to the application's error handler; most tests expect it to stay
    // empty.
    ExceptionRecorder exceptions;
    std::unique_ptr<TFormIpMaskGate> dialog;
    // Default ping: success with a 1 ms round trip, used unless a test sets another behaviour.
    FakePinger::Behaviour pingBehaviour = [](const std::function<bool()>&) {
        return TEchoReply{TEchoStatus::Success, 1};
    };
    QStringList pingHosts;
};

TEST_F(FormIpMaskGateTest, ReadsByItselfAndFillsOnlyEmptyNewValues)
{
    // The gateway is typed before the automatic read, to show that the read fills only the
    // new-value edits that are still empty.
    child("EditNewGateway")->setText(QStringLiteral("127.0.0.254"));
    const QString result = run(QStringLiteral("127.0.0.2"), [this] {
        waitForRead();
        EXPECT_EQ(text("EditIpAddr"), "127.0.0.2");
        EXPECT_EQ(text("EditMask"), "255.255.255.0");
        EXPECT_EQ(text("EditGateway"), "127.0.0.1");
        EXPECT_EQ(text("EditMAC"), "02-00-00-12-34-56");
        EXPECT_EQ(text("EditNewIp"), "127.0.0.2");
        EXPECT_EQ(text("EditNewMask"), "255.255.255.0");
        EXPECT_EQ(text("EditNewGateway"), "127.0.0.254"); // typed before the read: kept
        EXPECT_EQ(status(), kReadOk);
        EXPECT_TRUE(child<QPushButton>("ButtonWriteConfig")->isEnabled());
        EXPECT_EQ(dialog->windowTitle(), "Смена IP адреса, маски подсети, шлюза");
    });
    EXPECT_EQ(result, "127.0.0.2");
    // A full read sends exactly these two requests, in this order, to the given address.
    EXPECT_EQ(dataOf(fake->Received()), QStringList({"000100E0", "000100F6"}));
    EXPECT_TRUE(boxes.requests().empty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(exceptions.messages().isEmpty());
}

TEST_F(FormIpMaskGateTest, EmptyMaskForThirtyTwoHostBits)
{
    // With 32 host bits the handler reports a mask that the dialog shows as an empty field in both
    // mask edits.
    handler->SetHostBits(32);
    run(QStringLiteral("127.0.0.2"), [this] {
        waitForRead();
        EXPECT_EQ(text("EditMask"), "");
        EXPECT_EQ(text("EditNewMask"), "");
        EXPECT_EQ(status(), kReadOk);
    });
}

// Each fault must give exactly its boxes and requests, leave the read failed and the current IP
// field empty.
TEST_F(FormIpMaskGateTest, FaultyRepliesGiveTheirBoxes)
{
    const QString readError = QStringLiteral("При попытке запросить настройки возникла ошибка:\r\n");
    const QString macError = QStringLiteral("При попытке запросить IP адрес устройства:\r\n");
    struct Case
    {
        const char* name;
        TFakeFaults faults;
        QStringList boxes;
        QStringList received;
    };
    const Case cases[] = {
        // The MAC reply, cut to 100 bytes as well, still holds the MAC.
        {"a 100-byte reply",
         {.ReplySize = 100},
         {readError + "Ответ имеет неверную длину"},
         {"000100E0", "000100F6"}},
        {"another header",
         {.Header = hexBytes("000000D1")},
         {readError + "Ответ имеет неверный формат", macError + "Ответ имеет неверный формат"},
         {"000100E0", "000100F6"}},
        // A controller that does not answer is not asked for its MAC.
        {"silence",
         {.Silent = true},
         {readError + "Нет ответа от устройства с IP адресом '127.0.0.2'"},
         {"000100E0"}},
    };
    // For each case: set the fault, clear what the fake recorded and build a new dialog, so no
    // case sees another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->SetFaults(c.faults);
        fake->ClearReceived();
        MessageBoxAnswerer caseBoxes;
        makeDialog();
        run(QStringLiteral("127.0.0.2"), [this] { waitForRead(); });
        EXPECT_EQ(caseBoxes.texts(), c.boxes);
        for (const TMessageBoxRequest& r : caseBoxes.requests()) {
            EXPECT_EQ(r.icon, QMessageBox::Critical);
            EXPECT_EQ(r.caption, kTitle);
        }
        EXPECT_EQ(dataOf(fake->Received()), c.received);
        EXPECT_EQ(status(), kReadFailed);
        EXPECT_EQ(text("EditIpAddr"), "");
    }
}

// When the reply names another address, that address gets the next request unless IgnoreAnswerIP
// is set. In that case it all stays at 127.0.0.2.
TEST_F(FormIpMaskGateTest, ReportedAddressLeadsTheNextRequestsUnlessIgnored)
{
    TSettingsHandler* otherHandler = nullptr;
    TFakeController* other = addFake(QStringLiteral("127.0.0.3"), {127, 0, 0, 3}, &otherHandler);
    ASSERT_TRUE(other);
    other->SetMac({0x02, 0x00, 0x00, 0xAA, 0xBB, 0xCC});
    handler->SetReportedIp({127, 0, 0, 3});
    const QString otherAddress = QStringLiteral(
        "В ответе от устройства указан другой IP адрес: 127.0.0.3\r\nОжидаемый IP адрес: 127.0.0.2\r\n"
        "Для использования полученного в ответе IP адреса введите его\r\nвручную в поле \"IP адрес\" в "
        "столбце "
        "\"Новых параметров\"");
    struct Case
    {
        bool ignoreAnswerIP;
        QStringList boxes;
        QStringList receivedHere;
        QStringList receivedThere;
        QString mac;
        QString result;
    };
    const Case cases[] = {
        {false, {otherAddress}, {"000100E0"}, {"000100F6"}, "02-00-00-AA-BB-CC", "127.0.0.3"},
        {true, {}, {"000100E0", "000100F6"}, {}, "02-00-00-12-34-56", "127.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreAnswerIP);
        fake->ClearReceived();
        other->ClearReceived();
        MessageBoxAnswerer caseBoxes;
        makeDialog();
        dialog->SetIgnoreAnswerIP(c.ignoreAnswerIP);
        const QString result = run(QStringLiteral("127.0.0.2"), [this] { waitForRead(); });
        EXPECT_EQ(caseBoxes.texts(), c.boxes);
        if (!caseBoxes.requests().empty()) {
            EXPECT_EQ(caseBoxes.requests()[0].icon, QMessageBox::Warning);
        }
        EXPECT_EQ(dataOf(fake->Received()), c.receivedHere);
        EXPECT_EQ(dataOf(other->Received()), c.receivedThere);
        EXPECT_EQ(text("EditMAC"), c.mac);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(FormIpMaskGateTest, AHostNameIsAskedByNameAndTheAddressItReportsIsNeverIgnored)
{
    // "localhost" stands for 127.0.0.1, where a controller says it is 127.0.0.3. Without an address to
    // fall back on, the answer's address is taken although the controller asks to ignore it.
    TSettingsHandler* hereHandler = nullptr;
    TFakeController* here = addFake(QStringLiteral("127.0.0.1"), {127, 0, 0, 1}, &hereHandler);
    ASSERT_TRUE(here);
    hereHandler->SetReportedIp({127, 0, 0, 3});
    TSettingsHandler* otherHandler = nullptr;
    TFakeController* other = addFake(QStringLiteral("127.0.0.3"), {127, 0, 0, 3}, &otherHandler);
    ASSERT_TRUE(other);
    other->SetMac({0x02, 0x00, 0x00, 0xAA, 0xBB, 0xCC});
    makeDialog();
    dialog->SetIgnoreAnswerIP(true);
    const QString result = run(QStringLiteral("localhost"), [this] {
        // Checked before waiting, so the status shows the name as typed, not a resolved address.
        EXPECT_EQ(status(), "Обмен с устройством: localhost");
        waitForRead();
    });
    EXPECT_EQ(
        boxes.texts(),
        QStringList{"В ответе от устройства указан другой IP адрес: 127.0.0.3\r\nОжидаемый IP адрес: "
                    "localhost\r\nДля использования полученного в ответе IP адреса введите его\r\nвручную "
                    "в поле \"IP адрес\" в столбце \"Новых параметров\""});
    EXPECT_EQ(dataOf(here->Received()), QStringList({"000100E0"}));
    EXPECT_EQ(dataOf(other->Received()), QStringList({"000100F6"}));
    EXPECT_EQ(text("EditMAC"), "02-00-00-AA-BB-CC");
    EXPECT_EQ(result, "127.0.0.3");
    EXPECT_TRUE(exceptions.messages().isEmpty());
}

TEST_F(FormIpMaskGateTest, WriteAllWithoutAReadSendsTheDefaultBodyThenReadsAgain)
{
    // No automatic read, so the write goes out before anything has been read.
    settings.AutoReadAfterOpenMs = 60000;
    makeDialog();
    dialog->SetIgnoreAnswerIP(true);
    const QString result = run(QStringLiteral("127.0.0.2"), [this] {
        child("EditNewIp")->setText(QStringLiteral("192.168.5.6"));
        child("EditNewMask")->setText(QStringLiteral("255.255.0.0"));
        child("EditNewGateway")->setText(QStringLiteral("192.168.0.1"));
        // Ok is queued for the confirmation box that the click raises.
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);

        // header C0, IP, 00 00, host bits 16, 2D, zeros, gateway, then the default body
        const QByteArray expected =
            hexBytes("000000C0 C0A80506 0000 10 2D 00000000 C0A80001 4C02 0000 1127 00*6 C0 00*91");
        // The write and its boxes have already happened when mouseClick returns, so the click
        // handler runs the whole exchange.
        ASSERT_EQ(fake->Received().size(), 1u);
        EXPECT_EQ(fake->Received()[0].Data.toHex(), expected.toHex());
        ASSERT_EQ(boxes.requests().size(), 2u);
        // Old values show as "" because nothing has been read yet.
        EXPECT_EQ(boxes.requests()[0].text,
                  "Подтвердите изменения:\r\n\r\nIP адрес \"\" изменен на \"192.168.5.6\"\r\n"
                  "маска \"\" изменена на \"255.255.0.0\"\r\nшлюз \"\" изменен на \"192.168.0.1\"");
        EXPECT_EQ(boxes.requests()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(boxes.requests()[1].text, kWritten);
        EXPECT_EQ(boxes.requests()[1].icon, QMessageBox::NoIcon);
        EXPECT_EQ(text("EditIpAddr"), "192.168.5.6");
        // The restart notice shows after a write and, as the checks below show, is hidden again by
        // the read that follows.
        EXPECT_FALSE(child<QLabel>("LabelRestartInfo")->isHidden());

        // The read that follows goes to the address the dialog exchanges with and shows what the
        // controller now holds.
        ASSERT_TRUE(fake->WaitForReceived(3));
        waitForRead();
        EXPECT_EQ(dataOf(fake->Received()).mid(1), QStringList({"000100E0", "000100F6"}));
        EXPECT_EQ(text("EditIpAddr"), "192.168.5.6");
        EXPECT_EQ(text("EditMask"), "255.255.0.0");
        EXPECT_TRUE(child<QLabel>("LabelRestartInfo")->isHidden());
    });
    EXPECT_EQ(result, "127.0.0.2");
    EXPECT_TRUE(exceptions.messages().isEmpty()) << exceptions.messages().join(u'|').toStdString();
}

TEST_F(FormIpMaskGateTest, WriteAllAfterAReadKeepsEveryOtherByteOfTheReply)
{
    dialog->SetIgnoreAnswerIP(true);
    // The reply the handler would send for a read, taken before the test so it can be compared
    // with the write body.
    const QByteArray reply = handler->SettingsReply();
    run(QStringLiteral("127.0.0.2"), [this] {
        waitForRead();
        child("EditNewIp")->setText(QStringLiteral("10.1.2.3"));
        child("EditNewMask")->setText(QStringLiteral("255.0.0.0"));
        child("EditNewGateway")->setText(QStringLiteral("10.0.0.1"));
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
    });
    const std::vector<TFakeDatagram> received = fake->Received();
    // Index 2 is the write; indexes 0 and 1 are the automatic read.
    ASSERT_GE(received.size(), 3u);
    QByteArray expected = reply;
    expected.replace(0, 8, hexBytes("000000C0 0A010203"));
    expected[10] = char(24);
    expected.replace(16, 4, hexBytes("0A000001"));
    EXPECT_EQ(received[2].Data.toHex(), expected.toHex());
    EXPECT_EQ(boxes.texts().last(), kWritten);
}

TEST_F(FormIpMaskGateTest, OnlyRepliesShorterThan126BytesAreKeptForTheWrite)
{
    struct Case
    {
        int replySize;
        bool kept;
    };
    // 125 bytes is the largest reply kept for the write; 126 makes the write fall back to the
    // default body.
    for (const Case c : {Case{125, true}, Case{126, false}}) {
        SCOPED_TRACE(c.replySize);
        fake->SetFaults({.ReplySize = c.replySize});
        fake->ClearReceived();
        MessageBoxAnswerer caseBoxes;
        makeDialog();
        dialog->SetIgnoreAnswerIP(true);
        run(QStringLiteral("127.0.0.2"), [&] {
            waitForRead();
            EXPECT_EQ(status(), kReadOk);
            child("EditNewIp")->setText(QStringLiteral("10.1.2.3"));
            child("EditNewMask")->setText(QStringLiteral("255.0.0.0"));
            child("EditNewGateway")->setText(QStringLiteral("10.0.0.1"));
            caseBoxes.answer(QMessageBox::Ok);
            QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        });
        const std::vector<TFakeDatagram> received = fake->Received();
        ASSERT_GE(received.size(), 3u);
        QByteArray reply = handler->SettingsReply();
        // The fake cuts its reply to replySize, and resize does the same here to build the
        // expected body.
        reply.resize(c.replySize, '\0');
        const QByteArray body =
            c.kept ? reply : SettingsWriteRequest({}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
        // A kept reply is written back at its own length. The default body is 124 bytes.
        ASSERT_EQ(received[2].Data.size(), c.kept ? 125 : 124);
        // Compared from byte 20 on, because the first 20 bytes carry the header, address, host
        // bits and gateway, which differ between cases.
        EXPECT_EQ(received[2].Data.mid(20).toHex(), body.mid(20).toHex());
    }
}

TEST_F(FormIpMaskGateTest, ALateReplyIsNotTakenForTheNextAnswer)
{
    // The settings reply comes after the read has given up; the write that follows takes it in first and
    // must still end with its own acknowledgement, which comes within the time.
    fake->SetFaults({.Held = true});
    dialog->SetIgnoreAnswerIP(true);
    run(QStringLiteral("127.0.0.2"), [this] {
        // The read must have failed and finished before the held reply is released.
        ASSERT_TRUE(waitFor([this] { return status() == kReadFailed && !dialog->Busy(); }));
        fake->SetFaults({});
        fake->SendHeld();
        child("EditNewIp")->setText(QStringLiteral("10.1.2.3"));
        child("EditNewMask")->setText(QStringLiteral("255.0.0.0"));
        child("EditNewGateway")->setText(QStringLiteral("10.0.0.1"));
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        // The write ended with the written box, so the late settings reply did not count as its
        // acknowledgement.
        EXPECT_EQ(boxes.texts().last(), kWritten);
    });
}

// An exchange waits its whole window from the moment it starts, however long the dialog has been open,
// and the progress bar shows the window passing.
TEST_F(FormIpMaskGateTest, AnExchangeWindowRunsItsFullLengthWithTheProgressBarAdvancing)
{
    // The first read gets no answer and so keeps the dialog open for a whole window before the second.
    fake->SetFaults({.Silent = true});
    // A 3000 ms window leaves the progress bar time to move between steps; the first wait allows
    // 30 s for the silent read.
    settings.ExchangeWindowMs = 3000;
    makeDialog();
    // Ok answers the no-answer box that the silent first read raises.
    boxes.answer(QMessageBox::Ok);
    int progressSeen = -1;
    run(QStringLiteral("127.0.0.2"), [&] {
        ASSERT_TRUE(waitFor([this] { return readFinished(); }, 30000));
        ASSERT_EQ(status(), kReadFailed);
        // The controller answers the next request only when the bar has moved on within the window.
        fake->SetFaults({.Held = true});
        auto* bar = child<QProgressBar>("ProgressBar");
        // Fires once the second read's first request has arrived and the bar is partway. Only then
        // is the held reply released, so the read ends within its window.
        actWhen(
            dialog.get(),
            [&] { return fake->Received().size() == 2 && bar->value() > 0 && bar->value() < bar->maximum(); },
            [&] {
                progressSeen = bar->value();
                fake->SetFaults({});
                fake->SendHeld();
            });
        // The click returns only when the read is over, so the status and the full bar can be
        // checked right after.
        QTest::mouseClick(child<QPushButton>("ButtonGetConfig"), Qt::LeftButton);
        EXPECT_EQ(status(), kReadOk);
        EXPECT_EQ(bar->value(), bar->maximum());
    });
    EXPECT_GT(progressSeen, 0);
    // The only box is the one from the first, silent read.
    EXPECT_EQ(boxes.requests().size(), 1u) << boxes.texts().join(u'|').toStdString();
}

TEST_F(FormIpMaskGateTest, NoAnswerNamesTheAddressTheControllerReported)
{
    // With IgnoreAnswerIP the requests keep going to the given address, while the dialog's own idea of the
    // controller's address follows the reply; the no-answer text names the latter.
    handler->SetReportedIp({127, 0, 0, 9});
    dialog->SetIgnoreAnswerIP(true);
    run(QStringLiteral("127.0.0.2"), [this] {
        waitForRead();
        fake->SetFaults({.Silent = true});
        QTest::mouseClick(child<QPushButton>("ButtonGetConfig"), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList({"При попытке запросить настройки возникла ошибка:\r\n"
                                              "Нет ответа от устройства с IP адресом '127.0.0.9'"}));
    });
    EXPECT_EQ(dataOf(fake->Received()), QStringList({"000100E0", "000100F6", "000100E0"}));
}

TEST_F(FormIpMaskGateTest, WriteIpSendsTheMacBytesAndReadsTheMacFirstWhenNeeded)
{
    // IP set: header FC, "IP-SETUP", 00 00, MAC bytes 4 and 5, the new address
    const QString ipSet = QStringLiteral("000000FC49502D53455455500000"
                                         "3456"
                                         "C0A80708");
    struct Case
    {
        const char* name;
        bool readFirst;
        TFakeFaults faults;
        QStringList received;
        QString lastBox;
        bool written;
    };
    // After a read the MAC is known; without one a MAC request goes first. A failing MAC read
    // stops before the IP-set request.
    const Case cases[] = {
        {"after a read", true, {}, {"000100E0", "000100F6", ipSet}, kWritten, true},
        {"without a read", false, {}, {"000100F6", ipSet}, kWritten, true},
        {"MAC read failing",
         false,
         {.Header = hexBytes("000000F8")},
         {"000100F6"},
         "При попытке запросить IP адрес устройства:\r\nОтвет имеет неверный формат",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->SetFaults(c.faults);
        fake->ClearReceived();
        // Reset, because a case that writes moves the handler's reported address to 192.168.7.8.
        handler->SetReportedIp({127, 0, 0, 2});
        // Only the first case lets the automatic read run before the click.
        settings.AutoReadAfterOpenMs = c.readFirst ? 30 : 60000;
        MessageBoxAnswerer caseBoxes;
        makeDialog();
        dialog->SetIgnoreAnswerIP(true);
        run(QStringLiteral("127.0.0.2"), [&] {
            if (c.readFirst)
                waitForRead();
            child("EditNewIp")->setText(QStringLiteral("192.168.7.8"));
            // The gateway, not sent here, is still asked about when it is no host address.
            caseBoxes.answer(QMessageBox::Yes);
            caseBoxes.answer(QMessageBox::Ok);
            QTest::mouseClick(child<QPushButton>("ButtonWriteIp"), Qt::LeftButton);
            EXPECT_EQ(dataOf(fake->Received()), c.received);
            EXPECT_EQ(caseBoxes.texts().last(), c.lastBox);
            EXPECT_EQ(child<QLabel>("LabelRestartInfo")->isHidden(), !c.written);
            EXPECT_EQ(text("EditIpAddr") == "192.168.7.8", c.written);
        });
        // The fake takes the new address only with its own MAC bytes.
        const TIP4Bytes expectedIp = c.written ? TIP4Bytes{192, 168, 7, 8} : TIP4Bytes{127, 0, 0, 2};
        EXPECT_EQ(handler->ReportedIp(), expectedIp);
    }
}

TEST_F(FormIpMaskGateTest, InvalidValuesTurnRedAndNothingIsSent)
{
    settings.AutoReadAfterOpenMs = 60000;
    makeDialog();
    run(QStringLiteral("127.0.0.2"), [this] {
        child("EditNewIp")->setText(QStringLiteral("192.168.0.300"));
        child("EditNewMask")->setText(QStringLiteral("255.255.0.255"));
        child("EditNewGateway")->setText(QStringLiteral("192.168.0.1"));
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].text,
                  "Для обновления настроек указаны некорректные параметры:\r\n"
                  "- неверный IP адрес \"192.168.0.300\" (пример правильного адреса: 192.168.0.100)\r\n"
                  "- неверный формат маски \"255.255.0.255\" (пример правильной маски: 255.255.255.0)");
        EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(isRed("EditNewIp"));
        EXPECT_TRUE(isRed("EditNewMask"));
        EXPECT_FALSE(isRed("EditNewGateway"));
        // Typing takes the red away from that edit only.
        QTest::keyClick(child("EditNewMask"), Qt::Key_Backspace);
        EXPECT_FALSE(isRed("EditNewMask"));
        EXPECT_TRUE(isRed("EditNewIp"));

        // A gateway that is no host address is asked about; "Нет" refuses it.
        child("EditNewIp")->setText(QStringLiteral("192.168.0.30"));
        child("EditNewMask")->setText(QStringLiteral("255.255.255.0"));
        child("EditNewGateway")->setText(QStringLiteral("0.0.0.0"));
        // No refuses the gateway question, which then leads to the invalid-values box naming the
        // gateway.
        boxes.answer(QMessageBox::No);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        ASSERT_EQ(boxes.requests().size(), 3u);
        EXPECT_EQ(boxes.requests()[1].text, "Установить Ip адрес шлюза 0.0.0.0?");
        EXPECT_EQ(boxes.requests()[1].caption, "Предупреждение");
        EXPECT_EQ(boxes.requests()[1].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(boxes.requests()[2].text,
                  "Для обновления настроек указаны некорректные параметры:\r\n"
                  "- неверный шлюз \"0.0.0.0\" (пример правильного шлюза: 192.168.0.1)");
        // Cancel on the confirmation sends nothing either.
        child("EditNewGateway")->setText(QStringLiteral("192.168.0.1"));
        // Cancel on the confirmation ends the write with no send; the box count grows by one.
        boxes.answer(QMessageBox::Cancel);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        EXPECT_EQ(boxes.requests().size(), 4u);
        // Leaves time for any late send to arrive before the fake is checked for silence.
        QTest::qWait(30);
    });
    EXPECT_TRUE(fake->Received().empty());
    EXPECT_TRUE(child<QLabel>("LabelRestartInfo")->isHidden());
}

TEST_F(FormIpMaskGateTest, SendFailuresGoToTheApplicationHandlerAndStopTheOperation)
{
    // The settings refuse every address but loopback, as a network refuses a send.
    run(QStringLiteral("10.0.0.5"), [this] {
        // Waits until the send error has reached the application handler and the dialog is idle
        // again.
        ASSERT_TRUE(waitFor([this] { return !exceptions.messages().isEmpty() && !dialog->Busy(); }));
        EXPECT_EQ(exceptions.messages(), QStringList({"При попытке запросить настройки возникла ошибка:\r\n"
                                                      "Отправка на адрес 10.0.0.5 запрещена."}));
        // Neither the MAC read nor the status line that ends a read follow.
        EXPECT_EQ(status(), "Обмен с устройством: 10.0.0.5");
        EXPECT_TRUE(child<QPushButton>("ButtonGetConfig")->isEnabled());
        // The step timer has stopped, so the failed read does not go on counting down its window.
        EXPECT_FALSE(dialog->findChild<QTimer*>(QStringLiteral("TimerStep"))->isActive());

        child("EditNewIp")->setText(QStringLiteral("192.168.5.6"));
        child("EditNewMask")->setText(QStringLiteral("255.255.255.0"));
        child("EditNewGateway")->setText(QStringLiteral("192.168.5.1"));
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>("ButtonWriteConfig"), Qt::LeftButton);
        // The refused write adds one message and no box beyond its confirmation.
        ASSERT_EQ(exceptions.messages().size(), 2);
        EXPECT_EQ(exceptions.messages()[1], "При попытке записать настройки возникла ошибка:\r\n"
                                            "Отправка на адрес 10.0.0.5 запрещена.");
        // The address does not move and no read is scheduled.
        EXPECT_EQ(text("EditIpAddr"), "");
        EXPECT_TRUE(child<QLabel>("LabelRestartInfo")->isHidden());
        // No automatic read is scheduled after a write that failed.
        EXPECT_FALSE(dialog->findChild<QTimer*>(QStringLiteral("TimerAutoRead"))->isActive());
    });
    // Send errors go to the application handler, not to message boxes.
    EXPECT_EQ(boxes.requests().size(), 1u); // the confirmation only
    EXPECT_TRUE(fake->Received().empty());
}

TEST_F(FormIpMaskGateTest, SuggestionFillsAddressAndMask)
{
    settings.AutoReadAfterOpenMs = 60000;
    makeDialog();
    run(QStringLiteral("127.0.0.2"), [this] {
        child("EditNewGateway")->setText(QStringLiteral("1.2.3.4"));
        QLabel* label = child<QLabel>("lbNewParams");
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        EXPECT_EQ(text("EditNewIp"), "192.168.3.18");
        EXPECT_EQ(text("EditNewMask"), "255.255.255.0");
        EXPECT_EQ(text("EditNewGateway"), "1.2.3.4");
    });
}

TEST_F(FormIpMaskGateTest, PingShowsEveryOutcome)
{
    struct Case
    {
        const char* name;
        QString address;
        FakePinger::Behaviour behaviour;
        QString status;
        int pings;
    };
    // Builds a behaviour that returns status s with round trip ms and ignores idle.
    const auto reply = [](TEchoStatus s, int ms = 0) {
        return [s, ms](const std::function<bool()>&) { return TEchoReply{s, ms}; };
    };
    const Case cases[] = {
        {"echo", "127.0.0.2", reply(TEchoStatus::Success, 12), "ping OK; round trip time(ms): 12", 3},
        {"time-out", "127.0.0.2", reply(TEchoStatus::Timeout), "ping error: Timeout", 3},
        {"unreachable", "127.0.0.2", reply(TEchoStatus::Unreachable), "ping error: unreachable host", 3},
        {"TTL", "127.0.0.2", reply(TEchoStatus::TtlExceeded), "ping error: TTL exceeded", 3},
        {"other", "127.0.0.2", reply(TEchoStatus::Other), "ping error: unk error", 3},
        {"no socket", "127.0.0.2",
         [](const std::function<bool()>&) -> TEchoReply {
             // The exception text ends up in the status line after the command text.
             throw Exception(QStringLiteral("Operation not permitted"));
         },
         "Ошибка при выполнение команды: ping 127.0.0.2: Operation not permitted", 3},
        // Nothing leaves for an address the settings refuse.
        {"refused address", "10.0.0.5", reply(TEchoStatus::Success),
         "Ошибка при выполнение команды: ping 10.0.0.5: Отправка на адрес 10.0.0.5 запрещена.", 0},
    };
    // No automatic read, so only the ping uses the dialog.
    settings.AutoReadAfterOpenMs = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pingHosts.clear();
        pingBehaviour = c.behaviour;
        makeDialog();
        run(c.address, [&] {
            QTest::mouseClick(child<QPushButton>("bPing"), Qt::LeftButton);
            EXPECT_EQ(status(), c.status);
            // After any outcome the read button is enabled and the progress bar full.
            EXPECT_TRUE(child<QPushButton>("ButtonGetConfig")->isEnabled());
            QProgressBar* progress = child<QProgressBar>("ProgressBar");
            EXPECT_EQ(progress->value(), progress->maximum());
        });
        // Three pings per click; none when the settings refuse the address.
        EXPECT_EQ(pingHosts.size(), c.pings);
        if (c.pings) {
            EXPECT_EQ(pingHosts[0], c.address);
        }
    }
    EXPECT_TRUE(exceptions.messages().isEmpty());
}

TEST_F(FormIpMaskGateTest, ClosingDuringAnExchangeStopsItQuietly)
{
    fake->SetFaults({.Silent = true});
    // A 20 s window keeps the read waiting long enough to be closed mid-exchange.
    settings.ExchangeWindowMs = 20000;
    makeDialog();
    run(QStringLiteral("127.0.0.2"), [this] {
        // The automatic read has sent its request and waits for the answer when "Закрыть" is pressed.
        actWhen(
            dialog.get(), [this] { return !fake->Received().empty(); },
            [this] { child<QPushButton>("ButtonCancel")->click(); });
        // The dialog must be idle and hidden with no box shown.
        ASSERT_TRUE(waitFor([this] { return !dialog->Busy() && dialog->isHidden(); }));
    });
    EXPECT_TRUE(boxes.requests().empty());
    // Only the first request went out, so no MAC request followed the close.
    EXPECT_EQ(dataOf(fake->Received()), QStringList({"000100E0"}));
    EXPECT_TRUE(exceptions.messages().isEmpty());
}

TEST_F(FormIpMaskGateTest, ClosingDuringAPingEndsIt)
{
    settings.AutoReadAfterOpenMs = 60000;
    settings.PingTimeoutMs = 30000;
    makeDialog();
    // The stand-in waits as the real pinger does, until its time is up or the dialog says stop.
    bool pinging = false;
    // Waits up to 30 s and returns Cancelled as soon as idle() turns false.
    pingBehaviour = [&pinging](const std::function<bool()>& idle) {
        pinging = true;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (!idle())
                return TEchoReply{TEchoStatus::Cancelled, 0};
            QThread::msleep(1);
        }
        return TEchoReply{TEchoStatus::Timeout, 0};
    };
    run(QStringLiteral("127.0.0.2"), [this, &pinging] {
        // Rejects the dialog while the ping waits, which makes idle() return false.
        actWhen(
            dialog.get(), [&pinging] { return pinging; }, [this] { dialog->reject(); });
        QTest::mouseClick(child<QPushButton>("bPing"), Qt::LeftButton);
        // The click returns once the cancelled ping has ended, with the status still showing the
        // ping text.
        EXPECT_FALSE(dialog->Busy());
        EXPECT_EQ(status(), "try ping host 127.0.0.2");
    });
    // One recorded host: the pings left after the cancelled one were never sent.
    EXPECT_EQ(pingHosts.size(), 1);
    EXPECT_TRUE(exceptions.messages().isEmpty());
}

TEST_F(FormIpMaskGateTest, AutomaticReadWaitsForARunningPing)
{
    settings.AutoReadAfterOpenMs = 60000;
    makeDialog();
    auto* autoRead = dialog->findChild<QTimer*>(QStringLiteral("TimerAutoRead"));
    ASSERT_TRUE(autoRead);
    int autoReadTicks = 0;
    // Counts the auto-read timer's ticks without touching what the dialog connects to it.
    QObject::connect(autoRead, &QTimer::timeout, dialog.get(), [&] { ++autoReadTicks; });
    std::vector<size_t> seenDuringPing;
    pingBehaviour = [&](const std::function<bool()>& idle) {
        // The read comes due while the ping waits: its timer ticks twice meanwhile.
        const int before = autoReadTicks;
        // A 1 ms timer, so the read comes due while the ping is still waiting.
        autoRead->start(1);
        const QDeadlineTimer deadline(20000);
        // Loops until two ticks have passed, the deadline expires or idle() turns false. It logs
        // the fake's received count each time, so any request sent during the ping would show up.
        while (autoReadTicks < before + 2 && !deadline.hasExpired() && idle())
            seenDuringPing.push_back(fake->Received().size());
        EXPECT_GE(autoReadTicks, before + 2);
        return TEchoReply{TEchoStatus::Success, 1};
    };
    run(QStringLiteral("127.0.0.2"), [this] {
        QTest::mouseClick(child<QPushButton>("bPing"), Qt::LeftButton);
        // After the ping, the read that was due runs.
        waitForRead();
        EXPECT_EQ(status(), kReadOk);
    });
    ASSERT_FALSE(seenDuringPing.empty());
    // Nothing had been sent while the ping was running.
    EXPECT_EQ(seenDuringPing.back(), 0u);
    EXPECT_EQ(pingHosts.size(), 3);
    // The read that came due ran once, after the ping, with its usual two requests.
    EXPECT_EQ(dataOf(fake->Received()), QStringList({"000100E0", "000100F6"}));
}

} // namespace

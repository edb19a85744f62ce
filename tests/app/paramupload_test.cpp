/*
 * Runs the parameter-upload command of the main window end to end against fake network peers: a
 * TFTP server that takes the archive, a data supplier that answers name queries, and controllers
 * that take service commands. The fixture builds and saves a document, opens an UploadFrame whose
 * network settings point at the fakes with short timeouts, and each test triggers an upload and
 * then checks the TFTP traffic, the log, the message boxes and the document. Every question is
 * answered ahead of time: each `boxes.answer` queues one reply, and the questions use them up in
 * the order they are asked.
 */
#include "trxframefixture.h"

#include "app/paramupload.h"
#include "model/document.h"
#include "model/streaming.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/modaldialog.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/fakedatasupplier.h"
#include "support/peers/faketftpserver.h"
#include "support/peers/servicecommandhandler.h"
#include "support/statewait.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace {

// Box texts are compared exactly, so any change to the wording in the program has to be copied
// here, including the "\n\r" order of this one.
const QString kRestartQuestion =
    QStringLiteral("Обновление конфигурации выполнено. Изменения вступят в силу после рестарта устройств.\n\r"
                   "Выполнить рестарт немедленно?");
// Asked before the transfer when the controller has options that only old firmware reads. Its
// three buttons choose the old layout, the current layout, or no upload.
const QString kOldFormatQuestion =
    QStringLiteral("В параметрах обнаружены опции, предназначенные для старых версий пошивок.\r\n"
                   "Обновить параметры:\r\n"
                   "    в формате для старых прошивок (Да)\r\n"
                   "    в текущем формате (Нет)?");
// Shown in the error box and also written as the last log line when the transfer fails.
const QString kTransferFailed =
    QStringLiteral("При загрузке произошла ошибка. Проверьте правильность подключения устройства, указаный "
                   "IP-адрес и повторите попытку.");
// Log lines carry a timestamp prefix, so tests match this text with endsWith.
const QString kUploadFailed = QStringLiteral("Ошибка загруки параметров в контроллер");
// Tests check that this line is logged after a cancel and is absent when a question is merely
// answered Cancel.
const QString kCancelled = QStringLiteral("Обновление параметров отменено пользователем");

// Records the controller commands it runs.
class UploadFrame : public TestTrxFrame
{
public:
    // Object names of the actions passed to acDeviceUDPCommandExecute, in the order they ran;
    // tests clear it between steps.
    QStringList restarts;

protected:
    void acDeviceUDPCommandExecute(QAction* action) override
    {
        // The name is recorded before the base runs, so it is in the list even if the base command
        // is still waiting on the network.
        restarts.append(action->objectName());
        // Forwarding keeps the real command running, so the fake controllers still receive their
        // "REST" datagrams.
        TestTrxFrame::acDeviceUDPCommandExecute(action);
    }
};

class ParamUploadTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because `dir` and `boxes` come from it.
        TrxFrameFixture::SetUp();
        previousDirectory = QDir::currentPath();
        // "_lastcfg.dat" goes to the current directory.
        QDir::setCurrent(dir.path());
        // Both fakes listen on loopback addresses that must match the source IPs written by
        // uploadDocument, or the upload and the name queries reach nobody.
        tftp = std::make_unique<FakeTftpServer>(QHostAddress(QStringLiteral("127.0.0.2")));
        supplier = std::make_unique<FakeDataSupplier>(QHostAddress(QStringLiteral("127.0.0.3")));
        boxes.allowUnanswered();
    }

    void TearDown() override
    {
        // The fixture is torn down before the directory is restored, so the window is closed while
        // the current directory is still the temporary one.
        TrxFrameFixture::TearDown();
        QDir::setCurrent(previousDirectory);
    }

    // One controller at 127.0.0.2 that takes the upload, and a supplier controller at 127.0.0.3.
    static void uploadDocument(TTervixDoc& doc)
    {
        // Index 0 is the target and index 1 is the supplier; tests use Items(0) and controller(0)
        // for the target. Signal references such as "Поставщик\\Ток" resolve to the second
        // controller by its name.
        TTervix* target = doc.Tervixs().Add();
        target->SetName(QStringLiteral("Приёмник"));
        target->SetSourceIP(QStringLiteral("127.0.0.2"));
        target->SetModel(TervixModel5);
        TTervix* source = doc.Tervixs().Add();
        source->SetName(QStringLiteral("Поставщик"));
        source->SetSourceIP(QStringLiteral("127.0.0.3"));
        source->SetModel(TervixModel5);
    }

    // `fill` builds the document, which is saved to docPath and opened. `adjust` runs after the
    // defaults, so it can override any of them.
    void startWith(const std::function<void(TTervixDoc&)>& fill,
                   const std::function<void(TNetSettings&)>& adjust = {})
    {
        TTervixDoc doc;
        fill(doc);
        doc.DoSave(docPath);
        // The fixture owns the window. uploadFrame is only a typed pointer to it and is valid
        // until the fixture resets the window.
        makeFrame = [this] {
            auto window = std::make_unique<UploadFrame>();
            uploadFrame = window.get();
            return window;
        };
        start(docPath, [&](TTrxFrame& f) {
            TNetSettings& s = f.NetSettings();
            // The TFTP port and the name-service port point at the fakes; the fakes sit at the
            // controllers' own addresses, so only the ports need changing.
            s.TftpPort = tftp->port();
            // Short timeouts make the failing cases finish quickly: a missing TFTP answer fails
            // after 400 ms and an unanswered name after 150 ms, with the replies read in 30 ms
            // slices.
            s.TftpTimeoutMs = 400;
            s.NameServicePort = supplier->port();
            s.NameReplyTimeoutMs = 150;
            s.NameReceiveSliceMs = 30;
            // Limits outgoing traffic to loopback addresses, so a test document never sends to a
            // real network.
            s.SendGuard = LoopbackOnly;
            if (adjust)
                adjust(s);
        });
    }

    // Where a controller names the supplier's signal. An update resolves the AIST references, then the
    // signal list, and each resolution rebuilds the servers; an AIST reference alone switches the
    // controller to the old layout, which has no signal list, so the servers are rebuilt once only.
    enum class NamedBy { SignalList, Aist };

    // A controller with servers made by hand that names a signal of the supplier, which answers: an update
    // rebuilds its servers as the supplier alone.
    void startWithHandMadeServers(const QStringList& servers, NamedBy namedBy = NamedBy::SignalList)
    {
        // The supplier answers "Ток" before the window starts, so the answer is ready when the
        // update asks for it; the first test later shows the resolved value in the log as "= 200".
        supplier->answer(QStringLiteral("Ток"), 200, 2);
        startWith([&servers, namedBy](TTervixDoc& doc) {
            uploadDocument(doc);
            TTervix* c = doc.Tervixs().Items(0);
            // Every address in `servers` becomes a hand-made server of the target; tests check
            // that the update drops them all.
            for (const QString& ip : servers)
                c->Servers().Add()->SetIP(ip);
            if (namedBy == NamedBy::SignalList) {
                // The signal list names the supplier by its controller name, which makes the
                // supplier the only server after resolution.
                c->SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток"));
                return;
            }
            // An AIST word entry at address 7 that refers to the same signal; having it is what
            // makes the update offer the old layout.
            TAistAddressEntry* word = c->Aist().AddressMap().Add();
            word->SetSourceType(AistSourceWord);
            word->SetAistAddress(7);
            word->SetSource(QStringLiteral("Поставщик\\Ток"));
        });
    }

    // Answers the questions of an upload of a controller started with startWithHandMadeServers: the old
    // layout where it is offered, and no restart.
    void answerUploadQuestions(NamedBy namedBy)
    {
        // With an AIST reference the old-format question comes first and Yes picks the old layout.
        // Then No declines the restart question. The answers are queued in this order because the
        // questions take them in that order.
        if (namedBy == NamedBy::Aist)
            boxes.answer(QMessageBox::Yes);
        boxes.answer(QMessageBox::No);
    }

    void upload(int controllerIndex)
    {
        // The upload acts on the selected controller, so its folder is selected first.
        select(controllerFolder(controllerIndex));
        frame->acDeviceParam()->trigger();
        // Lets queued events run, so the upload and its questions are finished before the test
        // checks the results.
        idle();
    }

    QByteArray lastConfig() const
    {
        QFile file(dir.filePath(QStringLiteral("_lastcfg.dat")));
        // A missing or unreadable copy gives an empty array, so a test that compares it with the
        // sent bytes fails instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int lineIndex(const QString& text) const
    {
        // Matches a whole log line after the "hh:mm:ss mmm> " stamp. The text is escaped and the
        // pattern is anchored at both ends, so "...OK" does not match a line that continues past
        // it. The result is -1 when no line matches.
        return int(logLines().indexOf(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\d> ") +
                                                         QRegularExpression::escape(text) + u'$')));
    }
    bool logged(const QString& text) const { return lineIndex(text) >= 0; }

    QString previousDirectory;
    std::unique_ptr<FakeTftpServer> tftp;
    std::unique_ptr<FakeDataSupplier> supplier;
    UploadFrame* uploadFrame = nullptr;
};

// One upload of the target: the archive arrives as "WEB1" in octet mode and is identical to the
// saved copy, nothing accepts input while the transfer runs, and the restart question answered No
// restarts nothing.
TEST_F(ParamUploadTest, ArchiveGoesToTheControllerAsWeb1AndACopyStays)
{
    startWith(uploadDocument);
    // What takes input while the transfer runs: the transfer cannot be cancelled.
    QStringList enabledDuringPut;
    // onRequest runs when the fake receives the write request, which happens in the middle of the
    // upload. That is the moment to record every widget and upload command that would still take
    // input.
    tftp->onRequest([&] {
        for (QWidget* w : {frame->centralWidget(), static_cast<QWidget*>(frame->menuBar()),
                           static_cast<QWidget*>(frame->ToolBar())}) {
            if (w->isEnabled())
                enabledDuringPut.append(QString::fromLatin1(w->metaObject()->className()));
        }
        for (QAction* a : {frame->acDeviceParam(), frame->acDeviceParamAll(), frame->acDeviceRestartAll(),
                           frame->acDeviceUploadAll()}) {
            // Action states are recomputed before each check, so a stale enabled flag does not
            // hide a command that is still allowed.
            frame->UpdateActions();
            if (a->isEnabled())
                enabledDuringPut.append(a->objectName());
        }
    });
    // The single answer, for the restart question.
    boxes.answer(QMessageBox::No);

    upload(0);

    EXPECT_EQ(tftp->fileName(), QStringLiteral("WEB1"));
    EXPECT_EQ(tftp->mode(), QStringLiteral("octet"));
    const QByteArray sent = tftp->received();
    EXPECT_TRUE(sent.startsWith("CoB1"));
    // The archive is written to "_lastcfg.dat" before it is sent, and the bytes on the wire equal
    // that copy.
    EXPECT_EQ(sent, lastConfig());
    EXPECT_TRUE(logged(QStringLiteral("Загрузка данных на 127.0.0.2:WEB1 (%1 байт)...OK").arg(sent.size())))
        << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(enabledDuringPut.isEmpty()) << enabledDuringPut.join(u' ').toStdString();
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_TRUE(frame->menuBar()->isEnabled());
    EXPECT_TRUE(frame->isEnabled());

    // Only the restart question is asked; answering No leaves `restarts` empty.
    ASSERT_EQ(boxes.requests().size(), 1u);
    const TMessageBoxRequest& question = boxes.requests()[0];
    EXPECT_EQ(question.text, kRestartQuestion);
    EXPECT_EQ(question.caption, kProgramTitle);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_TRUE(uploadFrame->restarts.isEmpty());
    EXPECT_FALSE(frame->IsBusy());
    // During the upload this action is captioned "Отмена"; here it must be back to its normal
    // caption.
    EXPECT_EQ(frame->acDeviceParam()->text(), QStringLiteral("Обновить параметры"));
    // The resolution rebuilt the server list from nothing.
    EXPECT_EQ(controller(0)->Servers().Count(), 0);
}

TEST_F(ParamUploadTest, YesOnTheRestartQuestionRestartsWhatWasUpdated)
{
    // A controller at 127.0.0.2 that takes service commands, stays silent a while after "REST" and answers
    // the online watch again afterwards.
    TFakeControllers fakes;
    // A free UDP port for service commands, so the fake handler and the window agree on a port no
    // other process uses.
    const quint16 servicePort = FreeUdpPort();
    TFakeController* fake = fakes.Add(QStringLiteral("127.0.0.2"));
    ASSERT_NE(fake, nullptr);
    auto handler = std::make_unique<TServiceCommandHandler>(servicePort);
    // After "REST" the fake stays silent for 300 ms, so the wait dialog has to stay open at least
    // that long; the elapsed-time check below allows 250 ms.
    handler->SetRestartSilenceMs(300);
    ASSERT_TRUE(fake->AddHandler(std::move(handler)));
    startWith(
        [](TTervixDoc& doc) {
            uploadDocument(doc);
            // Both controllers take their upload at the one fake.
            doc.Tervixs().Items(1)->SetSourceIP(QStringLiteral("127.0.0.2"));
        },
        [&](TNetSettings& s) {
            s.DeviceServerPort = fakes.DevicePort();
            s.ServicePort = servicePort;
            // The watch ticks only where the test makes it.
            s.OnlineIntervalMs = 3600000;
        });
    // Counts the "REST" datagrams the fake has received on the service port so far.
    const auto restartsSent = [&] {
        int n = 0;
        for (const TFakeDatagram& d : fake->ReceivedOn(servicePort))
            n += d.Data == "REST" ? 1 : 0;
        return n;
    };

    // One controller: restarted, and the window waits until it answers again.
    boxes.answer(QMessageBox::Yes);
    QPointer<QWidget> waitDialog;
    // Runs when the wait dialog opens. The dialog owns the ticker and the guard timer, so both are
    // destroyed with it.
    actOnNextModal([&](QWidget* modal) {
        waitDialog = modal;
        // The watch ticks once the fake has taken the restart: an answer to a poll sent before would end the
        // wait at once, as a network module that answers before its controller restarts does.
        auto* ticker = new QTimer(modal);
        // The online watch is ticked only after the fake has taken a restart. A poll answered
        // earlier would end the wait while the controller had not restarted yet.
        QObject::connect(ticker, &QTimer::timeout, frame.get(), [&] {
            if (restartsSent() > 0)
                frame->OnlineTimerTimer();
        });
        ticker->start(20);
        // If the dialog is still open after 20 s the test fails and closes it, so a stuck wait
        // cannot hang the run.
        QTimer::singleShot(20000, modal, [modal] {
            ADD_FAILURE() << "the wait dialog stayed open";
            qobject_cast<QDialog*>(modal)->reject();
        });
    });
    QElapsedTimer clock;
    clock.start();
    upload(0);
    // Yes on the question for one controller runs the single-controller restart.
    EXPECT_EQ(uploadFrame->restarts, QStringList{QStringLiteral("acDeviceRestart")});
    EXPECT_EQ(tftp->requestCount(), 1);
    EXPECT_TRUE(waitDialog);
    // At least 250 ms passed, which shows the window really waited through the fake's silence.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(fake->WaitForReceived(1));
    EXPECT_EQ(restartsSent(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Every controller: all restarted, nobody waited for.
    uploadFrame->restarts.clear();
    boxes.answer(QMessageBox::Yes);
    frame->acDeviceParamAll()->trigger();
    idle();
    EXPECT_EQ(uploadFrame->restarts, QStringList{QStringLiteral("acDeviceRestartAll")});
    // Two more transfers, one for each controller, on top of the earlier one, which gives 3.
    EXPECT_EQ(tftp->requestCount(), 3);
    // The restarts go out as UDP datagrams after the command returns, so the test keeps processing
    // events for up to 20 s until the third "REST" arrives: one earlier and two now.
    const QDeadlineTimer deadline(20000);
    while (restartsSent() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(restartsSent(), 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ParamUploadTest, TftpErrorEndsTheLineAndTheUpload)
{
    // The fake answers block 1 with a TFTP error carrying the given text.
    startWith(uploadDocument);
    FakeTftpServer::Script script;
    script.errorAtBlock = 1;
    script.errorText = "Disk full or allocation exceeded";
    tftp->setScript(script);

    upload(0);

    const QStringList lines = logLines();
    // The transfer line ends with the server's error text where it would otherwise end with "OK".
    const int transfer =
        lineIndex(QStringLiteral("Загрузка данных на 127.0.0.2:WEB1 (%1 байт)...Disk full or "
                                 "allocation exceeded")
                      .arg(lastConfig().size()));
    ASSERT_GE(transfer, 0) << lines.join(u'\n').toStdString();
    // The transfer line is followed by exactly two more lines, the upload failure and then the
    // transfer failure, and nothing comes after them.
    ASSERT_EQ(lines.size(), transfer + 3);
    EXPECT_TRUE(lines[transfer + 1].endsWith(kUploadFailed));
    EXPECT_TRUE(lines[transfer + 2].endsWith(kTransferFailed));
    // The error box, no restart question.
    EXPECT_EQ(boxes.texts(), QStringList{kTransferFailed});
    // The copy is written before sending, so it is still there after a failed transfer.
    EXPECT_TRUE(lastConfig().startsWith("CoB1"));
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_FALSE(frame->TransferRunning());
    EXPECT_FALSE(frame->IsBusy());
}

TEST_F(ParamUploadTest, FailuresBeforeTheTransferSendNothing)
{
    // Each case breaks the target in one way. The check is that the error box appears, the listed
    // log lines are written, and no TFTP request is made.
    struct Case
    {
        const char* what;
        std::function<void(TTervix&)> change;
        QString error;
        QStringList logLines;
    };
    const Case cases[] = {
        {"unknown model",
         [](TTervix& c) { c.SetModel(TervixModelUnknown); },
         QStringLiteral("Ошибка записи конфигурации: неверный вид тервикса (XPORT)"),
         {kUploadFailed}},
        {"no address",
         [](TTervix& c) { c.SetSourceIP(QString()); },
         QStringLiteral("Укажите правильный адрес IP устройства для начала загрузки."),
         {kUploadFailed}},
        {"unknown supplier",
         [](TTervix& c) {
             // A source whose supplier name matches no controller fails before any name query.
             TAistAddressEntry* e = c.Aist().AddressMap().Add();
             e->SetSource(QStringLiteral("nosuch\\TS1"));
         },
         QStringLiteral("ОШИБКА: в конфигурации не найдено 1 поставщик данных для 1 элемента"),
         {QStringLiteral("ОШИБКА: Не найден поставщик 'nosuch'")}},
        {"AIST name without an answer",
         [](TTervix& c) {
             TAistAddressEntry* e = c.Aist().AddressMap().Add();
             // The supplier exists but nothing answers this name, so AIST resolution fails after
             // the reply timeout.
             e->SetSource(QStringLiteral("Поставщик\\молчит"));
         },
         QStringLiteral("Обновление параметров остановлено: ошибка разрешения имён Аист (неразрешено 1 шт.). "
                        "Cмотрите лог"),
         {QStringLiteral("Разрешение имён Аист: 1 неразрешенный элемент")}},
        {"signal-list names without an answer",
         [](TTervix& c) {
             // Three lines: two refer to the supplier by name and one by address. The supplier
             // answers none of them in this test, so all 3 stay unresolved.
             c.SetServersList(
                 QStringLiteral("S: 1 = Поставщик\\a\r\nS: 2 = 127.0.0.3\\b\r\nT: 3 = Поставщик\\c"));
         },
         QStringLiteral(
             "Обновление параметров остановлено: ошибка разрешения имён Boreika (неразрешено 3 шт.). "
             "Cмотрите лог"),
         {QStringLiteral("Разрешение имён Борейка-Компас: 3 неразрешенных элемента")}},
        {"bad signal-list line",
         [](TTervix& c) { c.SetServersList(QStringLiteral("S: 1 = a\\b, X")); },
         QStringLiteral("Контроллер \"Приёмник\", список \"Сигналы списком\", строка 1 \"S: 1 = a\\b, X\": "
                        "Неверный флаг \"X\""),
         {}},
    };
    startWith(uploadDocument);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared so the `logged` checks see only this case's lines.
        frame->Output()->clear();
        TTervixDoc doc;
        uploadDocument(doc);
        // Each case starts from a fresh copy of the target taken from a new document, so changes
        // made by earlier cases do not carry over.
        controller(0)->Assign(*doc.Tervixs().Items(0));
        c.change(*controller(0));
        // Box requests build up over the whole test, so each case counts only the boxes added
        // after this point.
        const auto before = boxes.requests().size();

        upload(0);

        EXPECT_EQ(tftp->requestCount(), 0);
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().back().text, c.error);
        for (const QString& line : c.logLines)
            EXPECT_TRUE(logged(line)) << line.toStdString();
        EXPECT_FALSE(frame->IsBusy());
        // Without an address the controllers' list is shown.
        if (c.error.startsWith(QStringLiteral("Укажите"))) {
            EXPECT_EQ(frame->Folder(), root());
        }
    }
}

// A refused update leaves the document as it was, though the resolution rebuilt the servers and the
// signal list's address map before the refusal; a line of the signal list is refused where the user finds it.
TEST_F(ParamUploadTest, RefusedUpdateLeavesTheDocumentAsItWas)
{
    // Longer than kQuotedTextMax, so the error quotes the line cut to that length with an
    // ellipsis.
    const QString longLine(100, u'x');
    struct Case
    {
        const char* what;
        std::function<void(TTervix&)> change;
        QString error;
    };
    const Case cases[] = {
        {"line without a colon", [](TTervix& c) { c.SetServersList(QStringLiteral("line 1\r\nline 2")); },
         QStringLiteral("Контроллер \"Приёмник\", список \"Сигналы списком\", строка 1 \"line 1\": "
                        "Не найдено \":\"")},
        {"long line after a good one",
         [&longLine](TTervix& c) {
             c.SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток\r\n") + longLine);
         },
         QStringLiteral("Контроллер \"Приёмник\", список \"Сигналы списком\", строка 2 \"") +
             longLine.left(kQuotedTextMax) + QStringLiteral("…\": Не найдено \":\"")},
        {"AIST name without an answer after the servers were rebuilt",
         [](TTervix& c) {
             c.SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток"));
             TAistAddressEntry* e = c.Aist().AddressMap().Add();
             e->SetSource(QStringLiteral("Поставщик\\молчит"));
         },
         QStringLiteral("Обновление параметров остановлено: ошибка разрешения имён Аист (неразрешено 1 шт.). "
                        "Cмотрите лог")},
    };
    // Answers "Ток" so the third case gets as far as rebuilding the servers before its AIST name
    // fails.
    supplier->answer(QStringLiteral("Ток"), 200, 2);
    startWith(uploadDocument);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixDoc doc;
        uploadDocument(doc);
        TTervix* fresh = doc.Tervixs().Items(0);
        // A hand-made server and an IEC map entry that the resolution would replace; after the
        // refusal they must still be there.
        fresh->Servers().Add()->SetIP(QStringLiteral("10.0.0.9"));
        fresh->IecAddressMap().Add()->SetSource(QStringLiteral("10.0.0.9\\старое"));
        c.change(*fresh);
        controller(0)->Assign(*fresh);
        // The document is marked unmodified and its text saved, so any change the refused update
        // leaves behind shows up in the text or in Modified.
        frame->SetModified(false);
        const QByteArray text = ComponentToText(*frame->Document());
        const auto before = boxes.requests().size();

        upload(0);

        EXPECT_EQ(tftp->requestCount(), 0);
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().back().text, c.error);
        EXPECT_EQ(ComponentToText(*frame->Document()), text);
        EXPECT_FALSE(frame->Modified());
        EXPECT_EQ(controller(0)->Servers().Count(), 1);
    }
}

TEST_F(ParamUploadTest, OldFormatQuestionDecidesTheLayout)
{
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool sent;
        bool oldFormat;
    };
    // The cases run in order on the same controller, so each starts from the layout flag and
    // servers the previous case left.
    const Case cases[] = {
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, true, false},
        {QMessageBox::Cancel, false, true},
    };
    // KOMPAS devices and data subscribers without servers or IEC peers: only old firmware reads that.
    startWith([](TTervixDoc& doc) {
        uploadDocument(doc);
        TTervix* c = doc.Tervixs().Items(0);
        // KOMPAS devices and data subscribers are what make the old-format question appear.
        c->Kompas().Devices().Add()->SetAddress(5);
        c->Subscribers().Add()->SetIP(QStringLiteral("127.0.0.5"));
        // The "address" is not an IP at all; a server count of 0 afterwards shows the rebuild
        // dropped it.
        c->Servers().Add()->SetIP(QStringLiteral("made by hand"));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        const int before = tftp->requestCount();
        const auto asked = boxes.requests().size();
        frame->Output()->clear();
        // One answer for the old-format question, plus No for the restart question only when a
        // transfer follows. pendingAnswers must end at 0, so exactly as many answers are queued as
        // there are questions.
        boxes.answer(c.answer);
        if (c.sent)
            boxes.answer(QMessageBox::No);

        upload(0);

        ASSERT_GE(boxes.requests().size(), asked + 1);
        const TMessageBoxRequest& question = boxes.requests()[asked];
        EXPECT_EQ(question.text, kOldFormatQuestion);
        EXPECT_EQ(question.caption, QStringLiteral("Параметры старой версии"));
        EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(tftp->requestCount() - before, c.sent ? 1 : 0);
        // The restart question follows a transfer only.
        EXPECT_EQ(boxes.requests().size(), asked + (c.sent ? 2 : 1));
        EXPECT_EQ(controller(0)->UseOldVersionParam(), c.oldFormat);
        // Cancel on this question stops the upload without the user-cancel log line.
        EXPECT_FALSE(logged(kCancelled));
        EXPECT_EQ(boxes.pendingAnswers(), 0);
        // The hand-made server did not survive the rebuild.
        EXPECT_EQ(controller(0)->Servers().Count(), 0);
    }
}

TEST_F(ParamUploadTest, AllStopsAtTheFirstControllerThatFails)
{
    // The third fake uses the same port as the first, so the one TFTP port in the settings reaches
    // both addresses.
    auto third = std::make_unique<FakeTftpServer>(QHostAddress(QStringLiteral("127.0.0.4")), tftp->port());
    startWith([](TTervixDoc& doc) {
        uploadDocument(doc);
        // The second controller has no address, so the run over all controllers stops there,
        // before the third.
        doc.Tervixs().Items(1)->SetSourceIP(QString());
        TTervix* c = doc.Tervixs().Add();
        c->SetSourceIP(QStringLiteral("127.0.0.4"));
        c->SetModel(TervixModel5);
    });

    select(root());
    frame->acDeviceParamAll()->trigger();
    idle();

    // Only the first controller received an upload, the third got nothing, the one box is the
    // address error, and no restart was run.
    EXPECT_EQ(tftp->requestCount(), 1);
    EXPECT_EQ(third->requestCount(), 0);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Укажите правильный адрес IP устройства для начала загрузки.")});
    EXPECT_TRUE(uploadFrame->restarts.isEmpty());
}

TEST_F(ParamUploadTest, AllOnAnEmptyDocumentAsksToRestartAtOnce)
{
    // With no controllers nothing is sent, and the restart question comes straight away.
    startWith([](TTervixDoc&) {});
    boxes.answer(QMessageBox::No);

    frame->acDeviceParamAll()->trigger();
    idle();

    EXPECT_EQ(boxes.texts(), QStringList{kRestartQuestion});
    EXPECT_EQ(tftp->requestCount(), 0);
}

TEST_F(ParamUploadTest, CancelDuringTheResolutionSendsNothingAndCommandsComeBack)
{
    startWith([](TTervixDoc& doc) {
        uploadDocument(doc);
        doc.Tervixs().Items(0)->Aist().AddressMap().Add()->SetSource(QStringLiteral("Поставщик\\медленно"));
    });
    // Without the cancel the upload would wait far longer than the limit below.
    frame->NetSettings().NameReplyTimeoutMs = 30000;
    // The cancel comes later than the second press of a double click would.
    qint64 now = 0;
    // The upload reads the injected clock, so the test decides how long after the first press the
    // second press counts.
    frame->ParamUpload().SetClock([&now] { return now; });
    // Each field starts at the opposite of the expected value, so if the callback never ran, the
    // checks fail.
    struct Seen
    {
        bool busy = false;
        QString caption;
        bool restartEnabled = true;
        QStringList otherCommandsEnabled;
        bool deleteEnabled = true;
        bool newEnabled = true;
        int foldersBefore = 0;
        int foldersAfterNew = 0;
    } seen;
    // Pressed while the resolution waits for the supplier's answer to the name it asked for.
    actWhen(
        frame.get(), [&] { return !supplier->requests().isEmpty(); },
        [&] {
            frame->UpdateActions();
            seen.busy = frame->IsBusy();
            seen.caption = frame->acDeviceParam()->text();
            seen.restartEnabled = frame->acDeviceRestart()->isEnabled();
            for (QAction* a : {frame->acControllerTest(), frame->acControllerAssignIP(),
                               frame->acDeviceAssignIpMaskGate(), frame->acDeviceSearch()}) {
                if (a->isEnabled())
                    seen.otherCommandsEnabled.append(a->objectName());
            }
            seen.deleteEnabled = frame->acEditDelete()->isEnabled();
            seen.newEnabled = frame->acFileNew()->isEnabled();
            // Commands that would free the controller in use are refused even when triggered.
            seen.foldersBefore = int(root()->Subfolders().size());
            // Both are triggered even though disabled, to show that the upload also refuses them
            // directly; the folder count must stay the same.
            frame->acFileNew()->trigger();
            frame->acEditDelete()->trigger();
            seen.foldersAfterNew = int(root()->Subfolders().size());
            // The clock moves a full double-click interval forward, so this press counts as a
            // cancel and not as the second press of the first click.
            now += QGuiApplication::styleHints()->mouseDoubleClickInterval();
            frame->acDeviceParam()->trigger();
        });
    QElapsedTimer timer;
    timer.start();

    upload(0);

    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_TRUE(seen.busy);
    EXPECT_EQ(seen.caption, QStringLiteral("Отмена"));
    EXPECT_FALSE(seen.restartEnabled);
    EXPECT_TRUE(seen.otherCommandsEnabled.isEmpty()) << seen.otherCommandsEnabled.join(u' ').toStdString();
    EXPECT_FALSE(seen.deleteEnabled);
    EXPECT_FALSE(seen.newEnabled);
    EXPECT_EQ(seen.foldersAfterNew, seen.foldersBefore);
    EXPECT_TRUE(logged(kCancelled));
    EXPECT_EQ(tftp->requestCount(), 0);
    // A cancel shows no box, not even the restart question.
    EXPECT_TRUE(boxes.requests().empty()) << boxes.texts().join(u'|').toStdString();
    // Only the one name was asked for; the cancel stopped any further resolution.
    EXPECT_EQ(supplier->requestedNames(), QStringList{QStringLiteral("медленно")});

    // Selecting the folder again refreshes the actions, so their restored states can be checked.
    select(controllerFolder(0));
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_FALSE(frame->CancelRequested());
    EXPECT_EQ(frame->acDeviceParam()->text(), QStringLiteral("Обновить параметры"));
    for (QAction* a :
         {frame->acDeviceParam(), frame->acDeviceRestart(), frame->acEditDelete(), frame->acFileNew()})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// A double click on "Обновить параметры" presses, a moment after the update started, the "Отмена" the
// button has just become. Presses are timed on the upload's clock from the press that started the update.
TEST_F(ParamUploadTest, SecondPressOfADoubleClickLeavesTheUpdateRunning)
{
    startWith([](TTervixDoc& doc) {
        uploadDocument(doc);
        doc.Tervixs().Items(0)->SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток"));
    });
    // The clock starts far from zero and moves 100000 forward after each case, so no press is near
    // the previous case's presses.
    qint64 now = 1000000;
    frame->ParamUpload().SetClock([&now] { return now; });
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The interval must exceed 1, so that interval - 1 is a real moment after the start and not
    // the start itself.
    ASSERT_GT(interval, 1);
    ASSERT_NO_FATAL_FAILURE(openPage(controllerFolder(0), "TDeviceFrame"));
    auto* button = control<QPushButton>("Button3");
    ASSERT_TRUE(button);

    const struct
    {
        const char* what;
        std::vector<int> pressesAfterStart;
        // With interval 400: a press at 399 falls inside the double click and is ignored; a press
        // at 400 cancels; presses at 1 and 400 ignore the first and cancel on the second.
        bool cancels;
    } cases[] = {
        {"second press of a double click", {interval - 1}, false},
        {"press once the interval is over", {interval}, true},
        {"press after a double click", {1, interval}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Output()->clear();
        const int sentBefore = tftp->requestCount();
        const int boxesBefore = int(boxes.requests().size());
        // The restart question comes only when the update runs to the end.
        if (!c.cancels)
            boxes.answer(QMessageBox::No);
        const qint64 start = now;
        QStringList captions;
        // While the update waits for the supplier's answer; then the answer comes.
        supplier->raw(QStringLiteral("Ток"), [&](const FakeDataSupplier::Request& request) {
            for (const int after : c.pressesAfterStart) {
                // Each press is timed from `start`, the clock value at the press that began the
                // update.
                now = start + after;
                // The caption is taken before each press; every one must read "Отмена".
                captions.append(button->text());
                QTest::mouseClick(button, Qt::LeftButton);
            }
            return QList<QByteArray>{FakeDataSupplier::reply(request.sequence, 200, 2, 0)};
        });

        QTest::mouseClick(button, Qt::LeftButton);

        EXPECT_EQ(captions, QStringList(int(c.pressesAfterStart.size()), QStringLiteral("Отмена")));
        EXPECT_EQ(logged(kCancelled), c.cancels);
        EXPECT_EQ(tftp->requestCount() - sentBefore, c.cancels ? 0 : 1);
        EXPECT_EQ(boxes.texts().mid(boxesBefore), c.cancels ? QStringList() : QStringList{kRestartQuestion});
        EXPECT_FALSE(frame->IsBusy());
        EXPECT_FALSE(frame->CancelRequested());
        now += 100000;
    }
}

TEST_F(ParamUploadTest, ResolvedUploadWithAistAndSignalList)
{
    supplier->answer(QStringLiteral("Давление"), 100, 2);
    // Four answers: two for the later AIST references and two for the signal list.
    supplier->answer(QStringLiteral("Насос"), 105, 1, 0x30);
    supplier->answer(QStringLiteral("Ток"), 200, 2);
    supplier->answer(QStringLiteral("Авария"), 40, 1, 0x80);
    startWith([](TTervixDoc& doc) {
        uploadDocument(doc);
        TTervix* c = doc.Tervixs().Items(0);
        // One line refers to the supplier by name and one by address; the "//" text on the first
        // line is a comment inside the list.
        c->SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток // ток фидера\r\n"
                                         "S: 3 = 127.0.0.3\\Авария\r\n"));
    });
    boxes.answer(QMessageBox::No);

    upload(0);

    EXPECT_EQ(tftp->requestCount(), 1);
    EXPECT_TRUE(logged(QStringLiteral("МЭК: TИТ: 2 = 200")));
    // The "Авария" line is logged as an IEC error with value 0.0, and the log's last line counts
    // it as the one unresolved item.
    EXPECT_TRUE(logged(QStringLiteral("МЭК ОШИБКА: ТС: 3 = 0.0")));
    // The upload went through, but its log does not end on a success.
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(
        QStringLiteral("Параметры загружены, список сигналов: 1 неразрешенный элемент")))
        << lines.last().toStdString();
    // The transfer line comes just before that final summary, so the transfer itself succeeded.
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("...OK")));
    // The resolved value is stored in the controller's IEC map, so it is kept in the document.
    EXPECT_EQ(controller(0)->IecAddressMap().Items(0)->SourceAddress(), 200);

    // AIST references come first and switch the controller to the old layout, which has no signal list.
    frame->Output()->clear();
    // A word at address 7 named by controller name and a bit at address 8 named by address.
    // Together with the Yes below, they switch the next upload to the old layout.
    TAistAddressEntry* word = controller(0)->Aist().AddressMap().Add();
    word->SetSourceType(AistSourceWord);
    word->SetAistAddress(7);
    word->SetSource(QStringLiteral("Поставщик\\Давление"));
    TAistAddressEntry* bit = controller(0)->Aist().AddressMap().Add();
    bit->SetSourceType(AistSourceBit);
    bit->SetAistAddress(8);
    bit->SetSource(QStringLiteral("127.0.0.3\\Насос"));
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::No);

    upload(0);

    EXPECT_EQ(tftp->requestCount(), 2);
    EXPECT_TRUE(logged(QStringLiteral("Аист: T: 7 = 1")));
    EXPECT_TRUE(logged(QStringLiteral("Аист: S: 8 = 6.3")));
    EXPECT_TRUE(controller(0)->UseOldVersionParam());
    // The old layout has no signal list, so no IEC line is logged.
    EXPECT_FALSE(logged(QStringLiteral("МЭК: TИТ: 2 = 200")));
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("...OK")));
}

TEST_F(ParamUploadTest, ServerShownWhileTheServersAreRebuiltIsLeftForItsController)
{
    // The hand-made server's folder is selected before the update removes it.
    startWithHandMadeServers({QStringLiteral("192.168.1.2")});
    TCustomFolder* group = block(0, TrxKind::ServerGroup);
    ASSERT_NE(group, nullptr);
    group->SetExpanded(true);
    TCustomFolder* server = childOfKind(group, TrxKind::Server);
    ASSERT_NE(server, nullptr);
    select(server);
    boxes.answer(QMessageBox::No);

    frame->acDeviceParam()->trigger();
    idle();

    // After the update the selection falls back to the controller that owns the group.
    EXPECT_EQ(frame->Folder(), controllerFolder(0));
    // The group shows the rebuilt list: one server, the supplier.
    group = block(0, TrxKind::ServerGroup);
    TCustomFolder* rebuilt = childOfKind(group, TrxKind::Server);
    ASSERT_NE(rebuilt, nullptr);
    // The one server left is the supplier's address as resolved from the signal list.
    EXPECT_EQ(rebuilt->GetCaption(), QStringLiteral("127.0.0.3 : 10000"));
    EXPECT_EQ(tftp->requestCount(), 1);
}

TEST_F(ParamUploadTest, ServerGroupOnShowListsTheRebuiltServers)
{
    for (const NamedBy namedBy : {NamedBy::SignalList, NamedBy::Aist}) {
        SCOPED_TRACE(namedBy == NamedBy::Aist ? "named by AIST" : "named by the signal list");
        // Each pass opens a new window, because startWithHandMadeServers saves and opens its own
        // document.
        frame.reset();
        startWithHandMadeServers({QStringLiteral("192.168.1.2"), QStringLiteral("192.168.1.3")}, namedBy);
        TCustomFolder* group = block(0, TrxKind::ServerGroup);
        ASSERT_NE(group, nullptr);
        select(group);
        // Reads the captions of the list view's rows; the two rows in `others` follow the server
        // rows.
        const auto rows = [this] {
            QStringList captions;
            for (int i = 0; i < frame->ListView()->Count(); ++i)
                captions.append(frame->ListView()->Item(i)->Caption());
            return captions;
        };
        const QStringList others = {QStringLiteral("Сигналы списком"),
                                    QStringLiteral("Преобразования сигналов")};
        ASSERT_EQ(rows(),
                  QStringList({QStringLiteral("192.168.1.3"), QStringLiteral("192.168.1.2")}) + others);
        const int sent = tftp->requestCount();
        answerUploadQuestions(namedBy);

        frame->acDeviceParam()->trigger();
        idle();

        // The group stays on show; its list and its node hold the one server the resolution built.
        EXPECT_EQ(tftp->requestCount(), sent + 1);
        EXPECT_EQ(frame->Folder(), block(0, TrxKind::ServerGroup));
        // The group stays shown and its list now holds only the supplier's server.
        EXPECT_EQ(rows(), QStringList{QStringLiteral("127.0.0.3")} + others);
        group = block(0, TrxKind::ServerGroup);
        group->SetExpanded(true);
        TCustomFolder* rebuilt = childOfKind(group, TrxKind::Server);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->GetCaption(), QStringLiteral("127.0.0.3 : 10000"));
        // Leaves the window unmodified before the next pass resets it.
        frame->SetModified(false);
    }
}

TEST_F(ParamUploadTest, AnExpandedServerGroupShowsTheRebuiltServersInTheTree)
{
    for (const NamedBy namedBy : {NamedBy::SignalList, NamedBy::Aist}) {
        SCOPED_TRACE(namedBy == NamedBy::Aist ? "named by AIST" : "named by the signal list");
        frame.reset();
        startWithHandMadeServers({QStringLiteral("192.168.1.2")}, namedBy);
        TCustomFolder* group = block(0, TrxKind::ServerGroup);
        ASSERT_NE(group, nullptr);
        group->SetExpanded(true);
        // What the user sees under the group's node.
        const auto nodeRows = [&group] {
            QStringList captions;
            for (int i = 0; i < group->Node()->childCount(); ++i)
                captions.append(group->Node()->child(i)->text(0));
            return captions;
        };
        ASSERT_TRUE(nodeRows().contains(QStringLiteral("192.168.1.2 : 10000")))
            << nodeRows().join(u'|').toStdString();
        const int sent = tftp->requestCount();
        answerUploadQuestions(namedBy);

        upload(0);

        EXPECT_EQ(tftp->requestCount(), sent + 1);
        group = block(0, TrxKind::ServerGroup);
        ASSERT_NE(group->Node(), nullptr);
        // The rebuild keeps the group's node expanded and replaces its children.
        EXPECT_TRUE(group->Node()->isExpanded());
        const QStringList rows = nodeRows();
        EXPECT_TRUE(rows.contains(QStringLiteral("127.0.0.3 : 10000"))) << rows.join(u'|').toStdString();
        EXPECT_FALSE(rows.contains(QStringLiteral("192.168.1.2 : 10000")));
        // The list still shows the controller's own rows, and no row of the group, which is not on show.
        ASSERT_EQ(frame->Folder(), controllerFolder(0));
        QStringList listed;
        for (int i = 0; i < frame->ListView()->Count(); ++i) {
            // A row counts as "own" when its data belongs to the controller folder. Any row of the
            // group would show up as its caption and make the comparison fail.
            const TFolderItem* row = frame->ListView()->Item(i)->Data();
            listed.append(row && row->Folder() == controllerFolder(0)
                              ? QStringLiteral("own")
                              : frame->ListView()->Item(i)->Caption());
        }
        EXPECT_EQ(listed, QStringList(int(childrenOf(controllerFolder(0)).size()), QStringLiteral("own")));
        frame->SetModified(false);
    }
}

TEST_F(ParamUploadTest, CopyThatCannotBeWrittenStopsBeforeSending)
{
    startWith(uploadDocument);
    // A folder where the copy should go: the file cannot be created.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("_lastcfg.dat")));

    upload(0);

    EXPECT_EQ(tftp->requestCount(), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The box carries the file error text, which starts with "Cannot create file".
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("Cannot create file")))
        << boxes.texts().first().toStdString();
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 3);
    // The transfer line is started and then left without an ending; the upload-failed line follows
    // it.
    EXPECT_TRUE(lines[lines.size() - 3].contains(QStringLiteral("Загрузка данных на 127.0.0.2:WEB1 (")));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(kUploadFailed));
    EXPECT_FALSE(frame->TransferRunning());
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
}

// The user goes elsewhere while the supplier names are resolved; "Да" restarts the controller that was
// updated and the window waits for that one.
TEST_F(ParamUploadTest, RestartGoesToTheUpdatedControllerWhateverIsSelected)
{
    TFakeControllers fakes;
    const quint16 servicePort = FreeUdpPort();
    std::map<QString, TFakeController*> devices;
    for (const QString& address : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.4")}) {
        devices[address] = fakes.Add(address);
        ASSERT_NE(devices[address], nullptr);
        ASSERT_TRUE(devices[address]->AddHandler(std::make_unique<TServiceCommandHandler>(servicePort)));
    }
    startWith(
        [](TTervixDoc& doc) {
            uploadDocument(doc);
            doc.Tervixs().Items(0)->SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток"));
            // Index 2, the controller the first case moves to while the names are resolved.
            TTervix* other = doc.Tervixs().Add();
            other->SetName(QStringLiteral("Другой"));
            other->SetSourceIP(QStringLiteral("127.0.0.4"));
        },
        [&](TNetSettings& s) {
            s.ServicePort = servicePort;
            s.NameReplyTimeoutMs = 5000;
        });
    // Counts the "REST" datagrams one fake has received on the service port.
    const auto restarts = [&](const QString& address) {
        int n = 0;
        for (const TFakeDatagram& d : devices[address]->ReceivedOn(servicePort))
            n += d.Data == "REST" ? 1 : 0;
        return n;
    };
    struct Case
    {
        const char* what;
        std::function<TCustomFolder*()> goTo;
    };
    const Case cases[] = {
        {"another controller", [&] { return controllerFolder(2); }},
        {"the root", [&] { return root(); }},
    };
    // Counts across both cases, because tftp requests, box texts and restarts build up over the
    // test.
    int expectedRestarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user moves on while the supplier is asked for the name.
        supplier->raw(QStringLiteral("Ток"), [&](const FakeDataSupplier::Request& request) {
            select(c.goTo());
            return QList<QByteArray>{FakeDataSupplier::reply(request.sequence, 200, 2, 0)};
        });
        boxes.answer(QMessageBox::Yes);
        TTervix* waitedFor = nullptr;
        actOnNextModal([&](QWidget* modal) {
            // Records which controller the wait dialog waits for, then closes the dialog at once.
            waitedFor = frame->WaitController();
            qobject_cast<QDialog*>(modal)->reject();
        });

        upload(0);

        ++expectedRestarts;
        // The update does not bring back the folder it started from.
        EXPECT_EQ(frame->Folder(), c.goTo());
        EXPECT_EQ(tftp->requestCount(), expectedRestarts);
        EXPECT_EQ(boxes.texts().value(expectedRestarts - 1), kRestartQuestion);
        EXPECT_EQ(waitedFor, controller(0));
        const QDeadlineTimer deadline(5000);
        // The restart datagram goes out as UDP, so the test processes events for up to 5 s until
        // it arrives.
        while (restarts(QStringLiteral("127.0.0.2")) < expectedRestarts && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(restarts(QStringLiteral("127.0.0.2")), expectedRestarts);
        EXPECT_EQ(restarts(QStringLiteral("127.0.0.4")), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A datagram lost either way costs a resend after a short wait, not the transfer: the controller gets the
// whole archive.
TEST_F(ParamUploadTest, ALostDataBlockAndALostAcknowledgementAreSentAgain)
{
    startWith(uploadDocument, [](TNetSettings& s) {
        // A 50 ms resend wait inside a 5 s timeout: a lost datagram costs only a resend.
        s.TftpResendMs = 50;
        s.TftpTimeoutMs = 5000;
    });
    FakeTftpServer::Script script;
    // 64-byte blocks spread the archive over several blocks, so blocks 1 and 3 exist to be lost.
    script.blockSize = "64";
    script.lostAckOfBlock = 1;
    script.lostDataBlock = 3;
    tftp->setScript(script);
    boxes.answer(QMessageBox::No);

    upload(0);

    const QByteArray sent = tftp->received();
    EXPECT_GT(sent.size(), 3 * 64);
    EXPECT_EQ(sent, lastConfig());
    std::vector<int> blocks;
    for (const FakeTftpServer::Packet& p : tftp->packets()) {
        // Opcode 3 is the TFTP data packet; only those are collected, together with their block
        // numbers.
        if (p.opcode == 3)
            blocks.push_back(p.block);
    }
    // Block 1 came twice (its acknowledgement was lost), the first block 3 never came.
    ASSERT_GE(blocks.size(), 4u);
    // The acknowledgement of block 1 was lost, so block 1 arrives twice; the first copy of block 3
    // was dropped, so 3 appears once, after 2.
    EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + 4), (std::vector<int>{1, 1, 2, 3}));
    // With 200 bytes, the data takes 200 / 64 + 1 = 4 blocks (three full blocks and one of 8
    // bytes), and the resent block 1 adds one more, which gives 5, or 200 / 64 + 2. The lost block
    // 3 never reached the server, so it is not counted.
    EXPECT_EQ(int(blocks.size()), sent.size() / 64 + 2);
    EXPECT_TRUE(logged(QStringLiteral("Загрузка данных на 127.0.0.2:WEB1 (%1 байт)...OK").arg(sent.size())))
        << logLines().join(u'\n').toStdString();
    EXPECT_EQ(boxes.texts(), QStringList{kRestartQuestion});
}

// Waiting for a slow controller blocks: the program uses a small share of a processor meanwhile.
TEST_F(ParamUploadTest, WaitingForASlowControllerLeavesTheProcessorIdle)
{
    startWith(uploadDocument);
    FakeTftpServer::Script script;
    script.blockSize = "64";
    // With a 100 ms delay before each acknowledgement, the transfer takes hundreds of
    // milliseconds, which gives a measurable span of waiting.
    script.ackDelayMs = 100;
    tftp->setScript(script);
    boxes.answer(QMessageBox::No);
    // The process's processor time in milliseconds, read from the POSIX process CPU-time clock.
    const auto processCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double cpuAtRequest = 0;
    QElapsedTimer wall;
    // Both clocks start when the write request arrives, so the measurement covers the transfer and
    // not the window start-up.
    tftp->onRequest([&] {
        cpuAtRequest = processCpuMs();
        wall.start();
    });

    upload(0);

    const double cpuMs = processCpuMs() - cpuAtRequest;
    const double wallMs = double(wall.elapsed());
    ASSERT_TRUE(logged(
        QStringLiteral("Загрузка данных на 127.0.0.2:WEB1 (%1 байт)...OK").arg(tftp->received().size())))
        << logLines().join(u'\n').toStdString();
    // At least 600 ms of wall time, so the ratio below is not dominated by a short span.
    ASSERT_GE(wallMs, 600.0);
    // A loop that never blocks takes a whole processor, and still most of what it can get on a machine
    // whose every core is busy; the work itself is a few milliseconds per block.
    EXPECT_LT(cpuMs / wallMs, 0.25) << cpuMs << " ms of processor time in " << wallMs << " ms";
}

} // namespace

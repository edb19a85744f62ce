/*
 * Tests the window's firmware upload commands against fake TFTP servers and fake controllers,
 * working in a temporary directory. Each test serves TFTP on some loopback addresses, starts a
 * window on controllers whose models it sets after start, and answers the file dialog with an
 * image written by writeImage. It then triggers acDeviceUpload or acDeviceUploadAll and checks
 * what each server received, the log lines, the message boxes and the last-configuration file.
 * SetUp makes the temporary directory current and TearDown restores the old one after the window
 * is gone. All servers share one port, which the window's settings carry.
 */
#include "netframefixture.h"

#include "editor/waitdialog.h"
#include "support/modaldialog.h"
#include "support/peers/faketftpserver.h"
#include "support/shiftkey.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// These are the message texts the cases expect. The check failure text is followed by one reason,
// and the send-anyway question is added only in the cases where the box also offers Cancel.
const QString kCheckFailed = QStringLiteral("При проверке файла возникли ошибки:\r\n");
const QString kSendAnyway = QStringLiteral(
    "\r\n\r\nВозможно этот файл не подходит для прошивки, продолжить обновление программы тервикса?");
const QString kMismatch35 =
    QStringLiteral("Несовпадение подвидов: подвид тервикса 3, подвид файла прошивки 5");
const QString kUnknownModel = QStringLiteral("Неизвестный формат тервикса. Загрузка невозможна.");
const QString kTransferFailed =
    QStringLiteral("При загрузке произошла ошибка. Проверьте правильность подключения устройства, указаный "
                   "IP-адрес и повторите попытку.");

// An image of size bytes made for the model of code digit `code`.
QByteArray image(int size, char code)
{
    // Fills the bytes with i*13+1 truncated to char so the content is not uniform. It then puts
    // 'X' at byte 4 and the code at byte 5, so size must be at least 6. For example, image(65536,
    // '5') against a model 3 controller yields the mismatch text.
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 13 + 1);
    data[4] = 'X';
    data[5] = code;
    return data;
}

class FirmwareUpdateTest : public NetFrameFixture
{
protected:
    void SetUp() override
    {
        NetFrameFixture::SetUp();
        // Saved before switching, so TearDown can put it back.
        previousDirectory = QDir::currentPath();
        // "_lastcfg.dat" goes to the current directory.
        QDir::setCurrent(dir.path());
        boxes.allowUnanswered();
    }

    void TearDown() override
    {
        NetFrameFixture::TearDown();
        // Restored after the base TearDown, so the window is torn down while the temporary
        // directory is still current.
        QDir::setCurrent(previousDirectory);
    }

    // A TFTP server at each address, all on one port.
    void serveTftp(const QStringList& addresses)
    {
        // Port 0 is passed for the first server and the port it reports is reused for every later
        // one. Call this before startWindow, whose settings read tftpPort.
        quint16 port = 0;
        for (const QString& address : addresses) {
            auto server = std::make_unique<FakeTftpServer>(QHostAddress(address), port);
            port = server->port();
            tftp[address] = std::move(server);
        }
        tftpPort = port;
    }

    // Controllers at the addresses with the models given; the watch off unless watching.
    void startWindow(const std::vector<std::pair<QString, TTervixModel>>& controllers, bool watching = false)
    {
        QStringList addresses;
        for (const auto& c : controllers)
            addresses << c.first;
        // The watch gets a short interval when watching and a long one otherwise. The short TFTP
        // timeout keeps a refused transfer from holding up a test.
        startOn(addresses, watching ? 100 : 3600000, [this](TNetSettings& s) {
            s.TftpPort = tftpPort;
            s.TftpTimeoutMs = 400;
        });
        // Models are set after startOn, so each controller has the given model before any command
        // runs.
        for (size_t i = 0; i < controllers.size(); ++i)
            controller(int(i))->SetModel(controllers[i].second);
        if (!watching)
            frame->SetOnlineView(false);
        select(controllerFolder(0));
    }

    QString writeImage(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("прошивка.rom"));
        TTrxFrame::WriteFile(path, bytes);
        return path;
    }

    // The log lines without their times.
    QStringList logTexts() const
    {
        QStringList texts;
        // Keeps what follows the first "> ", so "time> text" becomes "text".
        for (const QString& line : logLines())
            texts << line.section(QStringLiteral("> "), 1);
        return texts;
    }

    QByteArray lastConfig() const
    {
        QFile file(dir.filePath(QStringLiteral("_lastcfg.dat")));
        // A missing file reads as empty, so the comparison with the image fails instead of the
        // test stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString previousDirectory;
    std::map<QString, std::unique_ptr<FakeTftpServer>> tftp;
    quint16 tftpPort = 0;
};

// The dialog must open at the previously set file name. The server must get the whole image under
// X9, and _lastcfg.dat must hold the same bytes. One OK log line and no box are expected, and the
// dialog must remember the chosen file.
TEST_F(FirmwareUpdateTest, TheImageGoesToTheControllerUnderItsModelsName)
{
    serveTftp({QStringLiteral("127.0.0.2")});
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel9}});
    const QByteArray bytes = image(131072, '9');
    frame->OpenROMDialog().SetFileName(dir.filePath(QStringLiteral("прежняя.rom")));
    dialogs.answer(writeImage(bytes));

    frame->acDeviceUpload()->trigger();
    idle();

    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, dir.filePath(QStringLiteral("прежняя.rom")));
    FakeTftpServer& server = *tftp[QStringLiteral("127.0.0.2")];
    EXPECT_EQ(server.fileName(), QStringLiteral("X9"));
    EXPECT_EQ(server.received(), bytes);
    EXPECT_EQ(lastConfig(), bytes);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Загрузка данных на 127.0.0.2:X9 (131072 байт)...OK")});
    EXPECT_TRUE(boxes.requests().empty());
    // The watch is off: no wait.
    EXPECT_EQ(frame->WaitDialog(), nullptr);
    EXPECT_EQ(frame->OpenROMDialog().FileName(), dir.filePath(QStringLiteral("прошивка.rom")));
}

TEST_F(FirmwareUpdateTest, WithTheWatchOnTheWindowWaitsUntilTheControllerAnswers)
{
    serveTftp({QStringLiteral("127.0.0.2")});
    TFakeController* device = fake(QStringLiteral("127.0.0.2"));
    ASSERT_NE(device, nullptr);
    // The fake reports the same model code the window later sees for it, X9.
    device->SetModelCode("X9");
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel9}}, true);
    ASSERT_TRUE(frame->OnlineView());
    dialogs.answer(writeImage(image(65536, '9')));
    // The controller stays silent until the wait dialog is up, so that an answer to a poll cannot end the
    // wait before the test has seen it.
    device->SetFaults({.Silent = true});
    QPointer<QWidget> shown;
    // Runs when the next modal dialog opens: it records the dialog and lets the controller answer
    // again.
    actOnNextModal([&](QWidget* modal) {
        shown = modal;
        device->SetFaults({});
        // Should the controller never answer, the test ends the wait itself.
        QTimer::singleShot(5000, modal, [modal] {
            ADD_FAILURE() << "The wait dialog stayed open";
            qobject_cast<QDialog*>(modal)->reject();
        });
    });

    // The checks follow directly, with no idle, because the wait dialog is expected to have closed
    // by the time the trigger returns.
    frame->acDeviceUpload()->trigger();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(qobject_cast<TWaitDialog*>(shown.data()));
    EXPECT_EQ(tftp[QStringLiteral("127.0.0.2")]->fileName(), QStringLiteral("X9"));
    // No controller is still being waited on once the dialog has closed.
    EXPECT_EQ(frame->WaitController(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FirmwareUpdateTest, AnImageThatDoesNotFitIsSentOnlyWhenShiftWasHeldAndTheUserAgrees)
{
    serveTftp({QStringLiteral("127.0.0.2")});
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel3}});
    const QByteArray x5 = image(65536, '5');
    const QString path = writeImage(x5);
    // When Shift reads as held: never, from the start, or only once the file dialog has been
    // answered.
    enum class Shift { Never, BeforeDialog, OnlyAfterDialog };
    struct Case
    {
        const char* name;
        TTervixModel model;
        Shift shift;
        std::optional<QMessageBox::StandardButton> answer; // queued for the box
        QString text;
        QMessageBox::StandardButtons buttons;
        bool sent;
    };
    const Case cases[] = {
        {"no Shift", TervixModel3, Shift::Never, {}, kCheckFailed + kMismatch35, QMessageBox::Ok, false},
        {"Shift, then OK", TervixModel3, Shift::BeforeDialog, QMessageBox::Ok,
         kCheckFailed + kMismatch35 + kSendAnyway, QMessageBox::Ok | QMessageBox::Cancel, true},
        {"Shift, then Cancel", TervixModel3, Shift::BeforeDialog, QMessageBox::Cancel,
         kCheckFailed + kMismatch35 + kSendAnyway, QMessageBox::Ok | QMessageBox::Cancel, false},
        {"Shift only after the dialog",
         TervixModel3,
         Shift::OnlyAfterDialog,
         {},
         kCheckFailed + kMismatch35,
         QMessageBox::Ok,
         false},
        {"unknown model, Shift",
         TervixModelUnknown,
         Shift::BeforeDialog,
         {},
         kCheckFailed + kUnknownModel,
         QMessageBox::Ok,
         false},
    };
    FakeTftpServer& server = *tftp[QStringLiteral("127.0.0.2")];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller(0)->SetModel(c.model);
        const size_t asked = dialogs.fileRequests().size();
        const size_t boxesBefore = boxes.requests().size();
        const int requestsBefore = server.requestCount();
        // The lambda is read each time the window asks for the Shift state. With OnlyAfterDialog
        // it reads false until fileRequests grows past asked, which means until the file has been
        // chosen.
        ShiftKeyState shift([&] {
            return c.shift == Shift::BeforeDialog ||
                   (c.shift == Shift::OnlyAfterDialog && dialogs.fileRequests().size() > asked);
        });
        // Only the cases whose box has Ok and Cancel queue an answer. The Ok-only boxes are left
        // unanswered, as allowUnanswered in SetUp permits.
        if (c.answer)
            boxes.answer(*c.answer);
        dialogs.answer(path);

        frame->acDeviceUpload()->trigger();
        idle();

        // Every case shows exactly one critical box. Shift held before the dialog adds the
        // question and Cancel, except for an unknown model, and only the Ok answer sends.
        ASSERT_EQ(boxes.requests().size(), boxesBefore + 1);
        const TMessageBoxRequest& box = boxes.requests().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.caption, kProgramTitle);
        EXPECT_EQ(server.requestCount(), requestsBefore + (c.sent ? 1 : 0));
        if (c.sent) {
            // Under the controller's image name, not the image's.
            EXPECT_EQ(server.fileName(), QStringLiteral("X2"));
            EXPECT_EQ(server.received(), x5);
        }
    }
}

TEST_F(FirmwareUpdateTest, EveryControllerGetsTheImageThatFitsItUntilATransferFails)
{
    serveTftp({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")});
    FakeTftpServer::Script refusing;
    refusing.first = FakeTftpServer::FirstAnswer::Error;
    tftp[QStringLiteral("127.0.0.4")]->setScript(refusing);
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel9},
                 {QStringLiteral("127.0.0.3"), TervixModel3},
                 {QStringLiteral("127.0.0.4"), TervixModel9},
                 {QStringLiteral("127.0.0.5"), TervixModel9}});
    const QByteArray bytes = image(65536, '9');
    dialogs.answer(writeImage(bytes));
    ShiftKeyState shift;
    shift.set(true);

    frame->acDeviceUploadAll()->trigger();
    idle();

    EXPECT_EQ(tftp[QStringLiteral("127.0.0.2")]->received(), bytes);
    EXPECT_EQ(tftp[QStringLiteral("127.0.0.4")]->requestCount(), 1);
    EXPECT_EQ(tftp[QStringLiteral("127.0.0.5")]->requestCount(), 0);
    const QStringList texts = logTexts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("Загрузка данных на 127.0.0.2:X9 (65536 байт)...OK"));
    EXPECT_EQ(texts[1],
              QStringLiteral("Программа на 127.0.0.3 не загружается: ") +
                  QStringLiteral("Несовпадение подвидов: подвид тервикса 3, подвид файла прошивки 9"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Загрузка данных на 127.0.0.4:X9 (65536 байт)...")));
    // The failed transfer's log line starts like the successful one but does not end with OK.
    EXPECT_FALSE(texts[2].endsWith(QStringLiteral("OK")));
    // The failure is shown, and no check question was asked.
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, kTransferFailed);
    EXPECT_EQ(frame->WaitDialog(), nullptr);
}

TEST_F(FirmwareUpdateTest, AFileThatCannotBeOpenedIsReportedAndNothingIsSent)
{
    serveTftp({QStringLiteral("127.0.0.2")});
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel9}});
    // A path in the temporary directory that was never written.
    dialogs.answer(dir.filePath(QStringLiteral("нет такого.rom")));

    frame->acDeviceUpload()->trigger();
    idle();

    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_TRUE(boxes.requests()[0].text.startsWith(QStringLiteral("Cannot open file \"") +
                                                    dir.filePath(QStringLiteral("нет такого.rom"))))
        << boxes.requests()[0].text.toStdString();
    EXPECT_EQ(tftp[QStringLiteral("127.0.0.2")]->requestCount(), 0);
}

// A firmware transfer works on the document's controllers while the window handles events: closing the
// window then is refused, as during a parameter upload, and the transfer ends normally.
TEST_F(FirmwareUpdateTest, TheWindowCannotBeClosedWhileAnImageIsSent)
{
    struct Case
    {
        const char* what;
        // A pointer to the frame's action getter, called on the frame below, so both commands
        // share one loop.
        QAction* (TTrxFrame::*command)() const;
    };
    const Case cases[] = {
        {"to the selected controller", &TTrxFrame::acDeviceUpload},
        {"to every controller", &TTrxFrame::acDeviceUploadAll},
    };
    serveTftp({QStringLiteral("127.0.0.2")});
    startWindow({{QStringLiteral("127.0.0.2"), TervixModel9}});
    const QByteArray bytes = image(65536, '9');
    FakeTftpServer& server = *tftp[QStringLiteral("127.0.0.2")];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the server's script so each pass starts with a normal server.
        server.setScript({});
        // Set by the request handler below, which runs when the server gets the request while the
        // window is still handling events; it records IsBusy and the result of close().
        bool busy = false;
        bool closed = true;
        // The user closes the window once the controller has been asked to take the image.
        server.onRequest([&] {
            busy = frame->IsBusy();
            closed = frame->close();
        });
        dialogs.answer(writeImage(bytes));
        select(controllerFolder(0));

        (frame.get()->*c.command)()->trigger();
        idle();

        EXPECT_TRUE(busy);
        // close() returned false and the window stayed visible, yet the whole image arrived and
        // the busy state cleared afterwards.
        EXPECT_FALSE(closed);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(server.received(), bytes);
        EXPECT_FALSE(frame->IsBusy());
    }
}

} // namespace

#include "net/paramdownload.h"

#include "model/files/downloadedparams.h"
#include "net/netsettings.h"
#include "support/hexbytes.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/readbackhandler.h"
#include "support/recordinglog.h"

#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestLog = RecordingLog<>;

// Fills count bytes with (i * 7 + seed) & 0xFF, so data of any length is predictable and varies
// with the seed. For example, bytes(3) is 00 07 0E.
QByteArray bytes(int count, int seed = 0)
{
    QByteArray data(count, '\0');
    for (int i = 0; i < count; ++i)
        data[i] = char((i * 7 + seed) & 0xFF);
    return data;
}

// Builds a later piece: the command byte followed by its data.
QByteArray piece(char command, const QByteArray& data)
{
    return command + data;
}

// Builds the first reply: "*", the size low byte then high byte, then the data. For example, size
// 2000 puts D0 07 after the star.
QByteArray firstPiece(int size, const QByteArray& data)
{
    QByteArray reply("*");
    reply.append(char(size & 0xFF)).append(char(size >> 8)).append(data);
    return reply;
}

// Applies where an answer is expected, so the 10 s only bounds a failing case.
constexpr int kAnswerTimeoutMs = 10000;
// Long enough for the first answer of a silence case to arrive on a busy machine.
constexpr int kSilenceTimeoutMs = 1000;

class ParamDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake's handler listens on the same free port that the reads send to.
        settings.ServicePort = FreeUdpPort();
        // Generous, so that a busy machine never makes an answer late; the cases that wait for silence
        // shorten it themselves.
        settings.ServiceReplyTimeoutMs = kAnswerTimeoutMs;
        settings.SendGuard = LoopbackOnly;
        fake = fakes.Thread().AddFake(QHostAddress(QStringLiteral("127.0.0.2")));
        // The handler is owned by the fake, and the fixture keeps only a pointer so that tests can
        // set scripts after it is installed.
        auto owned = std::make_unique<TReadBackHandler>(settings.ServicePort);
        handler = owned.get();
        ASSERT_TRUE(fake->AddHandler(std::move(owned)));
        // The client socket takes any free port before the reads; the late-reply test sends to
        // that port.
        ASSERT_TRUE(client.bind(QHostAddress::AnyIPv4, 0));
    }

    bool read(const QString& name)
    {
        return ReadControllerFile(client, QStringLiteral("127.0.0.2"), settings, files, name, log);
    }

    // Returns the requests the fake received on the service port as Latin-1 text, such as
    // "*common.dat" or "+".
    QStringList requests() const
    {
        QStringList texts;
        for (const TFakeDatagram& d : fake->ReceivedOn(settings.ServicePort))
            texts << QString::fromLatin1(d.Data);
        return texts;
    }

    TFakeControllers fakes;
    TFakeController* fake = nullptr;
    TReadBackHandler* handler = nullptr;
    TNetSettings settings;
    QUdpSocket client;
    TDownloadedParams files;
    TestLog log;
};

TEST_F(ParamDownloadTest, ReplyScriptsForOneFile)
{
    const QByteArray abc = hexBytes("01 02 03");
    const QByteArray big = bytes(2000, 5);
    const QByteArray bigData = big + char(TReadBackHandler::Checksum(big));
    // none is a null QByteArray, unlike the empty but non-null QByteArray("") of the size-0 case.
    // The loop uses isNull to tell whether a file must be kept, even an empty one.
    const QByteArray none;
    struct Case
    {
        const char* name;
        TReadBackHandler::Script script;
        const char* lineEnd; // after "Чтение файла common.dat ..."
        QByteArray kept;     // the file in the set, or none
        bool endsInSilence = false;
    };
    // 01 02 03 with checksum F9 is the valid three-byte file the scripts reuse; FA instead gives
    // the checksum error. A star with fewer than two size bytes is an unknown reply. Size 0 needs
    // its checksum FF, and "no data at all" lacks even that. In the 2000-byte case the first reply
    // is 3 + 998 = 1001 bytes, exactly the limit named in the last case, whose 1 + 2 + 999 = 1002
    // bytes exceed it.
    const Case cases[] = {
        {"honest", TReadBackHandler::HonestReplies(abc), " OK", abc},
        {"file missing", {QByteArray("-")}, "неизвестная ошибка файл не найден", none},
        {"trailing bytes after the end are ignored",
         {firstPiece(3, hexBytes("01 02 03 F9")), QByteArray("-junk")},
         " OK",
         abc},
        {"unknown first reply", {hexBytes("3F")}, "неизвестная ошибка неизвестный ответ", none},
        {"star alone", {QByteArray("*")}, "неизвестная ошибка неизвестный ответ", none},
        {"star and one byte", {hexBytes("2A 03")}, "неизвестная ошибка неизвестный ответ", none},
        {"wrong checksum",
         {firstPiece(3, hexBytes("01 02 03 FA")), QByteArray("-")},
         "неизвестная ошибка несовпадение контрольной суммы",
         none},
        {"size 4 for 3 bytes",
         {firstPiece(4, hexBytes("01 02 03 F9")), QByteArray("-")},
         "неизвестная ошибка неверный размер файла",
         none},
        {"size 0", {hexBytes("2A 00 00 FF"), QByteArray("-")}, " OK", QByteArray("")},
        {"2000 bytes with an empty piece between",
         {firstPiece(2000, bigData.left(998)), QByteArray("+"), piece('+', bigData.mid(998, 1000)),
          piece('+', bigData.mid(1998)), QByteArray("-")},
         " OK",
         big},
        {"star answering a next-piece request",
         {firstPiece(3, hexBytes("01 02")), firstPiece(3, hexBytes("03 F9"))},
         " ",
         none},
        {"silence after the first piece",
         {firstPiece(3, hexBytes("01 02 03 F9"))},
         "неизвестная ошибка ошибка таймаута",
         none,
         true},
        {"pieces past the size",
         {firstPiece(3, hexBytes("01 02")), piece('+', hexBytes("03 F9")), piece('+', hexBytes("00")),
          piece('+', hexBytes("00")), piece('+', hexBytes("00")), QByteArray("-")},
         "неизвестная ошибка неверный размер файла",
         none},
        {"endless empty pieces",
         [] {
             // Forty empty pieces follow a size-0 first reply with no end mark. The read reports a
             // size error rather than success.
             TReadBackHandler::Script s{hexBytes("2A 00 00 FF")};
             s.insert(s.end(), 40, QByteArray("+"));
             return s;
         }(),
         "неизвестная ошибка неверный размер файла", none},
        {"no data at all",
         {hexBytes("2A 00 00"), QByteArray("+"), QByteArray("-")},
         "неизвестная ошибка неверный размер файла",
         none},
        {"datagram over the receive buffer",
         {firstPiece(1000, bytes(999))},
         "неизвестная ошибка ответ длиннее 1001 байт",
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler->SetScript(QStringLiteral("common.dat"), c.script);
        // Only the silence case shortens the wait, so every other case keeps the generous limit.
        settings.ServiceReplyTimeoutMs = c.endsInSilence ? kSilenceTimeoutMs : kAnswerTimeoutMs;
        files.Clear();
        log.lines.clear();
        // The read succeeds exactly when the case keeps a file.
        EXPECT_EQ(read(QStringLiteral("common.dat")), !c.kept.isNull());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_EQ(log.lines[0], QStringLiteral("Чтение файла common.dat ...") + QString::fromUtf8(c.lineEnd));
        TDataFile* file = files.Find(QStringLiteral("common.dat"));
        // A failed read leaves no file in the set.
        ASSERT_EQ(file != nullptr, !c.kept.isNull());
        if (file) {
            EXPECT_EQ(file->readBytes(c.kept.size()), c.kept);
        }
    }
}

TEST_F(ParamDownloadTest, EndlessPiecesStopOnceTheDataOverrunsTheSize)
{
    // A peer that keeps sending data: the read gives up at size + 2 bytes instead of following it.
    TReadBackHandler::Script script{firstPiece(3, hexBytes("01"))};
    script.insert(script.end(), 100, piece('+', hexBytes("00")));
    handler->SetScript(QStringLiteral("comm.dat"), script);
    EXPECT_FALSE(read(QStringLiteral("comm.dat")));
    EXPECT_EQ(log.lines.value(0),
              QStringLiteral("Чтение файла comm.dat ...неизвестная ошибка неверный размер файла"));
    // "*", then one "+" per byte until 5 bytes (size 3 + checksum + one more) arrived.
    EXPECT_EQ(requests().size(), 5);
}

TEST_F(ParamDownloadTest, NoAnswerToTheFirstRequestEndsTheWholeRun)
{
    // The fake stays silent, so DownloadParams stops after the first file: one request, an extra
    // log line for the lost connection, and no files. A single file's error, by contrast, lets the
    // run go on to the next name.
    TFakeFaults faults;
    faults.Silent = true;
    fake->SetFaults(faults);
    settings.ServiceReplyTimeoutMs = kSilenceTimeoutMs;
    DownloadParams(QStringLiteral("127.0.0.2"), settings, files, log);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Чтение файла common.dat ..."),
                                      QStringLiteral("Ошибка связи: нет ответа")}));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("*common.dat")});
    EXPECT_EQ(files.Count(), 0);
}

TEST_F(ParamDownloadTest, EveryFileIsAskedForInOrderAndEachEndsOnItsOwn)
{
    // comm.dat is neither scripted nor stored and ends as not found. debug.dat's 3F is an unknown
    // reply.
    handler->SetFile(QStringLiteral("common.dat"), bytes(1500));
    handler->SetScript(QStringLiteral("debug.dat"), {hexBytes("3F")});
    handler->SetFile(QStringLiteral("modbustcp.dat"), hexBytes("01 02 03"));
    files.Add(QStringLiteral("stale.dat"), std::make_unique<TDataFile>(QByteArray("x")));
    DownloadParams(QStringLiteral("127.0.0.2"), settings, files, log);

    QStringList stars;
    for (const QString& request : requests()) {
        if (request.startsWith(u'*'))
            stars << request.mid(1);
    }
    // The order the controller is asked in; the archive and the import have orders of their own.
    const QStringList order{
        "common.dat", "comm.dat",   "debug.dat",  "modem.dat",  "subscr.dat", "aist.dat",   "granit.dat",
        "grankp.dat", "iec101.dat", "iec104.dat", "kompas.dat", "modbus.dat", "client.dat", "client.map",
        "tk113.dat",  "konus.dat",  "konpu.dat",  "tm800a.dat", "tm512.dat",  "icp.dat",    "modbustcp.dat"};
    // The requests follow the same 21 names, in the same order, as DownloadFileNames.
    EXPECT_EQ(stars, order);
    EXPECT_EQ(DownloadFileNames(), order);
    ASSERT_EQ(log.lines.size(), 21);
    EXPECT_EQ(log.lines[0], QStringLiteral("Чтение файла common.dat ... OK"));
    EXPECT_EQ(log.lines[1], QStringLiteral("Чтение файла comm.dat ...неизвестная ошибка файл не найден"));
    EXPECT_EQ(log.lines[2], QStringLiteral("Чтение файла debug.dat ...неизвестная ошибка неизвестный ответ"));
    EXPECT_EQ(log.lines[20], QStringLiteral("Чтение файла modbustcp.dat ... OK"));
    // stale.dat is gone afterwards, and only the two files read successfully are in the set, in
    // the order they were asked.
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Names(0), QStringLiteral("common.dat"));
    EXPECT_EQ(files.Files(0)->readBytes(1500), bytes(1500));
    EXPECT_EQ(files.Names(1), QStringLiteral("modbustcp.dat"));
}

TEST_F(ParamDownloadTest, ALateEndOfAnEarlierFileIsNotTheNextFilesAnswer)
{
    // The end of comm.dat comes after the read gave up on it; debug.dat must still be read whole.
    handler->SetScript(QStringLiteral("comm.dat"), {firstPiece(3, hexBytes("01 02 03 F9"))});
    handler->SetFile(QStringLiteral("debug.dat"), hexBytes("04 05"));
    settings.ServiceReplyTimeoutMs = kSilenceTimeoutMs;
    EXPECT_FALSE(read(QStringLiteral("comm.dat")));
    settings.ServiceReplyTimeoutMs = kAnswerTimeoutMs;
    // The late "-", sent by hand to the socket the read used.
    QUdpSocket late;
    ASSERT_EQ(
        late.writeDatagram(QByteArray("-"), QHostAddress(QStringLiteral("127.0.0.1")), client.localPort()),
        1);
    ASSERT_TRUE(client.hasPendingDatagrams() || client.waitForReadyRead(10000));
    // debug.dat still reads OK, so the stale "-" is not taken as its answer.
    EXPECT_TRUE(read(QStringLiteral("debug.dat")));
    EXPECT_EQ(log.lines.value(1), QStringLiteral("Чтение файла debug.dat ... OK"));
}

TEST_F(ParamDownloadTest, ANameThatCannotBeSentEndsOnlyItsFile)
{
    // The guard refuses every address, so no request is sent and the read fails with its own error
    // line.
    settings.SendGuard = [](const QHostAddress&) { return false; };
    EXPECT_FALSE(read(QStringLiteral("common.dat")));
    EXPECT_TRUE(
        log.lines.value(0).startsWith(QStringLiteral("Чтение файла common.dat ...неизвестная ошибка ")));
    EXPECT_TRUE(requests().isEmpty());
}

} // namespace

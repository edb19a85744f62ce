/*
 * Checks the upload path of TftpPut against a scripted FakeTftpServer on a loopback address, with
 * a fresh server for each case. Each case sets how the server answers the request, each DATA block
 * and each ACK. It then runs the upload and compares the message of any exception with what the
 * server recorded: DATA sizes and block numbers, any ERROR the client sent back, and the
 * reassembled bytes. The second test adds a resend interval shorter than the time-out. The third
 * checks that an upload running while the application quits waits on its socket instead of
 * busy-looping.
 */
#include "model/sysutils.h"
#include "net/netsettings.h"
#include "net/tftpclient.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/faketftpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Fills size bytes with (i * 7 + i / 251) & 0xFF, so the pattern does not simply repeat every 256
// bytes and a block stored at the wrong offset changes the received bytes; for i = 300 that gives
// (2100 + 1) & 0xFF = 53. A size of 0 gives an empty array.
QByteArray payload(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(TftpClient, PutFollowsTheServersScript)
{
    using Script = FakeTftpServer::Script;
    using First = FakeTftpServer::FirstAnswer;
    // One scripted run. The block sizes follow from the negotiated size: 4000 bytes at 1500 give
    // 1500, 1500, 1000, and an exact multiple such as 3000 needs a trailing empty block to mark
    // the end.
    struct Case
    {
        const char* what;
        Script script;
        int size;
        // Empty when the transfer must succeed.
        QString error;
        // DATA packets the server must have seen, their sizes in order.
        std::vector<int> blocks;
        // An ERROR code the client must have sent to the transfer port, 0 for none.
        int clientError = 0;
    };
    // Builds a default Script and applies one change to it, so each case names only the fields it
    // differs in.
    const auto script = [](auto change) {
        Script s;
        change(s);
        return s;
    };
    // With a plain ACK instead of an option acknowledgement the client falls back to 512-byte
    // blocks: 1100 = 512 + 512 + 76. A block size above the 1500 asked for, or below 8, is refused
    // and answered with ERROR code 8, and no DATA goes out.
    const Case cases[] = {
        {"option acknowledged as asked", Script(), 4000, {}, {1500, 1500, 1000}},
        {"plain acknowledgement means 512",
         script([](Script& s) { s.first = First::PlainAck; }),
         1100,
         {},
         {512, 512, 76}},
        {"smaller block size", script([](Script& s) { s.blockSize = "1024"; }), 2048, {}, {1024, 1024, 0}},
        {"exact multiple ends with an empty block", Script(), 3000, {}, {1500, 1500, 0}},
        {"empty file", Script(), 0, {}, {0}},
        {"error on the request",
         script([](Script& s) { s.first = First::Error; }),
         100,
         QStringLiteral("Access violation"),
         {}},
        {"error at block 3",
         script([](Script& s) {
             // The server answers block 3 with an error, yet block 3 still appears among the DATA
             // it saw, so the message is raised only after that block was sent.
             s.errorAtBlock = 3;
             s.errorCode = 3;
             s.errorText = "Disk full or allocation exceeded";
         }),
         4000,
         QStringLiteral("Disk full or allocation exceeded"),
         {1500, 1500, 1000}},
        {"error without text",
         script([](Script& s) {
             // An ERROR with an empty text: the expected message is then built from the error code
             // alone.
             s.first = First::Error;
             s.errorText = "";
         }),
         10,
         QStringLiteral("Ошибка TFTP 2"),
         {}},
        {"silence",
         script([](Script& s) { s.first = First::Silence; }),
         10,
         QStringLiteral("Превышено время ожидания ответа (300 мс)"),
         {}},
        {"silence in the middle",
         script([](Script& s) { s.silentFromBlock = 2; }),
         4000,
         QStringLiteral("Превышено время ожидания ответа (300 мс)"),
         {1500, 1500}},
        {"stray packet from another port",
         script([](Script& s) { s.strayPacket = true; }),
         1600,
         {},
         {1500, 100}},
        {"block size above the request",
         script([](Script& s) { s.blockSize = "2000"; }),
         10,
         QStringLiteral("Неверный размер блока в ответе TFTP: \"2000\""),
         {},
         8},
        {"block size below 8",
         script([](Script& s) { s.blockSize = "7"; }),
         10,
         QStringLiteral("Неверный размер блока в ответе TFTP: \"7\""),
         {},
         8},
        {"an empty datagram mid-transfer carries nothing",
         script([](Script& s) { s.emptyDatagramBeforeAckOfBlock = 2; }),
         4000,
         {},
         {1500, 1500, 1000}},
        {"duplicate acknowledgement is not answered",
         script([](Script& s) { s.duplicateAckOfBlock = 1; }),
         3200,
         {},
         {1500, 1500, 200}},
    };
    // Each case gets its own server and port, so packets left over from one case cannot reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTftpServer server;
        server.setScript(c.script);
        TNetSettings settings;
        settings.TftpPort = server.port();
        // A short time-out keeps the silent cases quick; its value shows up in their expected
        // messages.
        settings.TftpTimeoutMs = 300;
        settings.SendGuard = LoopbackOnly;
        const QByteArray data = payload(c.size);

        QString error;
        // Failures arrive as Exception; an empty error afterwards means the upload returned
        // normally.
        try {
            TftpPut(settings, QStringLiteral("127.0.0.2"), data, QStringLiteral("WEB1"));
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Let the last packets reach the server.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        EXPECT_EQ(error, c.error);
        // Every case, failing or not, sends exactly one request, for file WEB1 in octet mode and
        // asking for blksize 1500.
        EXPECT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.fileName(), QStringLiteral("WEB1"));
        EXPECT_EQ(server.mode(), QStringLiteral("octet"));
        EXPECT_EQ(server.options(), (QList<QByteArray>{"blksize", "1500"}));
        std::vector<int> blocks;
        int clientError = 0;
        // Opcode 3 is DATA, whose block numbers must run 1, 2, 3 without gaps or repeats; opcode 5
        // is ERROR, whose code sits in the block field. Anything else the client sends fails the
        // case.
        for (const FakeTftpServer::Packet& p : server.packets()) {
            if (p.opcode == 3) {
                EXPECT_EQ(p.block, blocks.size() + 1);
                blocks.push_back(int(p.payload.size()));
            } else if (p.opcode == 5) {
                clientError = p.block;
            } else {
                ADD_FAILURE() << "opcode " << p.opcode;
            }
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(clientError, c.clientError);
        // The reassembled bytes are compared only for transfers that must succeed; a failed one
        // leaves a partial file.
        if (c.error.isEmpty()) {
            EXPECT_EQ(server.received(), data);
        }
        // The stray packet reaches the client from a port other than the transfer's. The client
        // must answer it there with opcode 5 and code 5, and go on with the upload, whose DATA
        // stay 1500 and 100.
        if (c.script.strayPacket) {
            ASSERT_EQ(server.strayReceived().size(), 1);
            EXPECT_EQ(server.strayReceived().first().left(4), QByteArray::fromHex("00050005"));
        }
    }
}

// A packet or its answer lost on the way is sent again each resend interval; the whole wait still ends
// the transfer when the server never answers.
TEST(TftpClient, LostPacketsAreSentAgainWithinTheWait)
{
    using Script = FakeTftpServer::Script;
    // Block numbers rather than sizes are recorded here, so a resent block shows as a repeated
    // number.
    struct Case
    {
        const char* what;
        Script script;
        QString error;
        // DATA block numbers the server saw, in order.
        std::vector<int> blocks;
    };
    const auto script = [](auto change) {
        Script s;
        change(s);
        return s;
    };
    // 3100 bytes make three blocks. A lost ACK of block 1 makes the client send block 1 again,
    // while a lost DATA block 2 is resent without the server seeing a duplicate. With silence from
    // block 3, resends at 110, 220, 330 and 440 ms fit the 500 ms wait, so block 3 is sent five
    // times in all.
    const Case cases[] = {
        {"lost DATA", script([](Script& s) { s.lostDataBlock = 2; }), {}, {1, 2, 3}},
        {"lost ACK", script([](Script& s) { s.lostAckOfBlock = 1; }), {}, {1, 1, 2, 3}},
        {"silence from block 3: resent until the wait ends",
         script([](Script& s) { s.silentFromBlock = 3; }),
         QStringLiteral("Превышено время ожидания ответа (500 мс)"),
         {1, 2, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTftpServer server;
        server.setScript(c.script);
        TNetSettings settings;
        settings.TftpPort = server.port();
        settings.TftpTimeoutMs = 500;
        settings.TftpResendMs = 110;
        settings.SendGuard = LoopbackOnly;
        const QByteArray data = payload(3100);

        QString error;
        try {
            TftpPut(settings, QStringLiteral("127.0.0.2"), data, QStringLiteral("WEB1"));
        } catch (const Exception& e) {
            error = e.Message();
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        EXPECT_EQ(error, c.error);
        std::vector<int> blocks;
        for (const FakeTftpServer::Packet& p : server.packets()) {
            if (p.opcode == 3)
                blocks.push_back(p.block);
        }
        if (c.error.isEmpty()) {
            EXPECT_EQ(blocks, c.blocks);
            EXPECT_EQ(server.received(), data);
        } else {
            // Four resends fit the wait; a busy machine may fit one fewer.
            EXPECT_GE(blocks.size(), c.blocks.size() - 1);
            EXPECT_LE(blocks.size(), c.blocks.size());
        }
    }
}

// Once the application is quitting, local event loops return at once: a transfer still under way then
// waits on its socket instead of spinning until its time-out.
TEST(TftpClient, AQuitDuringATransferDoesNotSpin)
{
    FakeTftpServer server;
    // The server quits the application as soon as the request arrives, so the rest of the upload
    // runs while local event loops return at once.
    server.onRequest([] { QCoreApplication::quit(); });
    TNetSettings settings;
    settings.TftpPort = server.port();
    settings.TftpTimeoutMs = 800;
    settings.SendGuard = LoopbackOnly;
    // Processor time used by the whole process, in milliseconds; compared with wall time it tells
    // waiting from spinning.
    const auto processCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    QString error;
    double cpuMs = 0;
    qint64 wallMs = 0;
    // The upload runs from a timer inside exec, so the quit takes effect on an event loop that is
    // already running.
    QTimer::singleShot(0, [&] {
        const double cpuBefore = processCpuMs();
        QElapsedTimer wall;
        wall.start();
        try {
            TftpPut(settings, QStringLiteral("127.0.0.2"), payload(3000), QStringLiteral("WEB1"));
        } catch (const Exception& e) {
            error = e.Message();
        }
        cpuMs = processCpuMs() - cpuBefore;
        wallMs = wall.elapsed();
    });
    QCoreApplication::exec();

    // Nothing handles the server's events any more: the transfer ends on its time-out.
    EXPECT_EQ(error, QStringLiteral("Превышено время ожидания ответа (800 мс)"));
    // The wait must have lasted the full time-out, which also keeps the ratio below from dividing
    // by a tiny or zero time.
    ASSERT_GE(wallMs, 800);
    // Under a quarter of the wall time on the processor: a loop spinning until the 800 ms time-out
    // would use close to all of it.
    EXPECT_LT(cpuMs / double(wallMs), 0.25) << cpuMs << " ms of processor time in " << wallMs << " ms";
}

} // namespace

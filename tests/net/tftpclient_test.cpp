#include "model/sysutils.h"
#include "net/netsettings.h"
#include "net/tftpclient.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/faketftpserver.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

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
    const auto script = [](auto change) {
        Script s;
        change(s);
        return s;
    };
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
             s.errorAtBlock = 3;
             s.errorCode = 3;
             s.errorText = "Disk full or allocation exceeded";
         }),
         4000,
         QStringLiteral("Disk full or allocation exceeded"),
         {1500, 1500, 1000}},
        {"error without text",
         script([](Script& s) {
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
        {"duplicate acknowledgement is not answered",
         script([](Script& s) { s.duplicateAckOfBlock = 1; }),
         3200,
         {},
         {1500, 1500, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTftpServer server;
        server.setScript(c.script);
        TNetSettings settings;
        settings.TftpPort = server.port();
        settings.TftpTimeoutMs = 300;
        settings.SendGuard = LoopbackOnly;
        const QByteArray data = payload(c.size);

        QString error;
        try {
            TftpPut(settings, QStringLiteral("127.0.0.2"), data, QStringLiteral("WEB1"));
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Let the last packets reach the server.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        EXPECT_EQ(error, c.error);
        EXPECT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.fileName(), QStringLiteral("WEB1"));
        EXPECT_EQ(server.mode(), QStringLiteral("octet"));
        EXPECT_EQ(server.options(), (QList<QByteArray>{"blksize", "1500"}));
        std::vector<int> blocks;
        int clientError = 0;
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
        if (c.error.isEmpty()) {
            EXPECT_EQ(server.received(), data);
        }
        if (c.script.strayPacket) {
            ASSERT_EQ(server.strayReceived().size(), 1);
            EXPECT_EQ(server.strayReceived().first().left(4), QByteArray::fromHex("00050005"));
        }
    }
}

} // namespace

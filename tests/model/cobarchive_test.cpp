#include "model/binarystream.h"
#include "model/files/cobarchive.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

QByteArray saved(const TCobArchive& archive)
{
    TBinaryWriter stream;
    archive.SaveToStream(stream);
    return stream.data();
}

} // namespace

TEST(CobArchive, SmallArchivesAreExactToTheByte)
{
    TCobArchive empty;

    TCobArchive one;
    one.Add(QStringLiteral("a"), hexBytes("010203"));

    // The name length counts Windows-1251 bytes: "б" is one byte there.
    TCobArchive two;
    two.Add(QStringLiteral("ab"), hexBytes("1122"));
    two.Add(QStringLiteral("б"), hexBytes("334455"));

    const struct
    {
        const char* what;
        const TCobArchive& archive;
        const char* expected;
    } cases[] = {
        {"empty", empty, "436F4231 00"},
        // "CoB1" | length 1, size 3, offset 13, "a" | end of directory | data
        {"one", one, "436F4231 01 0300 0D000000 61 00 010203"},
        // "CoB1" | 2, size 2, offset 22, "ab" | 1, size 3, offset 24, "б" | end | data, data
        {"two", two, "436F4231 02 0200 16000000 6162 01 0300 18000000 E1 00 1122 334455"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved(c.archive).toHex(' '), hexBytes(c.expected).toHex(' '));
    }
}

TEST(CobArchive, SavingAppendsAtTheStreamsEnd)
{
    TCobArchive archive;
    archive.Add(QStringLiteral("a"), hexBytes("01"));
    TBinaryWriter stream;
    stream.writeU16(0xFFFF);
    archive.SaveToStream(stream);
    // The offsets count from the archive's own start.
    EXPECT_EQ(stream.data().toHex(' '), hexBytes("FFFF 436F4231 01 0100 0D000000 61 00 01").toHex(' '));
}

TEST(CobArchive, RefusesWhatTheDirectoryCannotHold)
{
    const QString name255(255, u'x');
    const QString name256(256, u'x');
    // 200 Cyrillic letters are 200 bytes in Windows-1251 (400 in UTF-8).
    const QString cyrillic200(200, u'я');
    const struct
    {
        QString name;
        int size;
        QString error; // empty: accepted
    } cases[] = {
        {name255, 65535, {}},
        {cyrillic200, 0, {}},
        {QString(), 1,
         QStringLiteral("Длина имени блока архива \"\" в байтах (0) вне диапазона от 1 до 255")},
        {name256, 1,
         QStringLiteral("Длина имени блока архива \"") + QString(60, u'x') +
             QStringLiteral("…\" в байтах (256) вне диапазона от 1 до 255")},
        {QStringLiteral("big.dat"), 65536,
         QStringLiteral("Размер блока архива \"big.dat\" в байтах (65536) вне диапазона от 0 до 65535")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        TCobArchive archive;
        QString error;
        try {
            archive.Add(c.name, QByteArray(c.size, '\x5A'));
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(archive.Count(), c.error.isEmpty() ? 1 : 0);
    }
}

TEST(CobArchive, LargestBlockKeepsItsSizeAndOffset)
{
    TCobArchive archive;
    archive.Add(QStringLiteral("a"), QByteArray(65535, '\x01'));
    archive.Add(QStringLiteral("b"), hexBytes("02"));
    const QByteArray bytes = saved(archive);
    // "CoB1" | 1, size 65535, offset 21, "a" | 1, size 1, offset 21 + 65535, "b" | end
    EXPECT_EQ(bytes.left(21).toHex(' '),
              hexBytes("436F4231 01 FFFF 15000000 61 01 0100 14000100 62 00").toHex(' '));
    EXPECT_EQ(bytes.size(), 21 + 65535 + 1);
    EXPECT_EQ(bytes.back(), '\x02');
}

namespace {

struct CobBlock
{
    QString name;
    QByteArray data;
};

// Walks the directory the way the controller does and checks that the blocks lie back to back right
// after it, ending with the archive.
QList<CobBlock> readArchive(const QByteArray& bytes)
{
    TBinaryReader reader(bytes);
    EXPECT_EQ(reader.readBytes(4), "CoB1");
    struct Record
    {
        QString name;
        quint16 size;
        quint32 offset;
    };
    QList<Record> records;
    while (const quint8 length = reader.readU8()) {
        Record r;
        r.size = reader.readU16();
        r.offset = reader.readU32();
        r.name = QString::fromLatin1(reader.readBytes(length));
        records << r;
    }
    QList<CobBlock> blocks;
    for (const Record& r : records) {
        EXPECT_EQ(r.offset, quint32(reader.position())) << r.name.toStdString();
        blocks << CobBlock{r.name, reader.readBytes(r.size)};
    }
    EXPECT_TRUE(reader.atEnd());
    return blocks;
}

} // namespace

TEST(ParamArchive, DefaultControllerInCurrentAndOldForm)
{
    const struct
    {
        const char* name;
        const char* current;
        const char* old; // null: as current
    } expected[] = {
        // version 2 | 1, 10001, 10002, 10004, 10003, 0
        {"common.dat", "0200 0100 1127 1227 1427 1327 0000", nullptr},
        // version 1 | mode (no parity, 8 bits, 1 stop), 57600, no flow control, no redirect, 0.0.0.0, 0
        {"comm.dat", "0100 4C 09 00 00 00000000 0000", nullptr},
        // version 1 | marker 10000 | no subscribers
        {"subscr.dat", "0100 1027 00", nullptr},
        // version 12 (old: 8) | poll mode | no devices | query period 0, no pauses, options 0 (old: none)
        {"kompas.dat", "0C00 00 00 00000000 00000000", "0800 00 00"},
        // version 4 (old: 2) | address 1, read 1000, 2, 6, 10, activity 60000, trace 0, restart off,
        // level query off (period, address)
        {"modem.dat", "0400 01 E803 0200 0600 0A00 60EA 0000 00000000 00000000 00000000",
         "0200 01 E803 0200 0600 0A00 60EA 0000 00000000 00000000 00000000"},
        // version 1 | debug off, 0.0.0.0, 0
        {"debug.dat", "0100 00 00000000 0000", nullptr},
        // version 1 | no devices
        {"modbus.dat", "0100 00", nullptr},
        // layout 3 | server | no entries | version 8 | no receive entries | link state off | counters 0, 0 |
        // receive time-out 8000 | 31 parameters | options 0;
        // old firmware: version 2 | server | 251 empty slots
        {"aist.dat", "0300 0000 0000 0800 0000 00000000 00000000 00000000 401F0000 1F 00000000",
         "0200 0000 00*753"},
        // version 12 | no LAN peers (every section is per peer)
        {"iec104.dat", "0C00 00", nullptr},
        // version 9 | no serial peers | periods off: active, passive, pause | TU work time 3000
        {"iec101.dat", "0900 00 00000000 00000000 00000000 B80B0000", nullptr},
        // version 6 | no devices | settings word 0, no pause, no common poll period
        {"granit.dat", "0600 00 0000 00000000 00000000", nullptr},
        // version 2 | no devices | settings word 0, no pause
        {"grankp.dat", "0200 00 0000 00000000", nullptr},
        // version 3 | options 0 | receive 8000 | link 60000 ms | 2001, 0, 0 | no TS, TIT, TII groups, no TU |
        // reserve pause 5000
        {"tk113.dat", "0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 00 88130000", nullptr},
        // version 3 | no devices | options 0, RTS active 1, RTS pause 100, no radio TS
        {"konus.dat", "0300 00 00000000 01 64000000 00000000", nullptr},
        // version 1 | one link: options 0, receive 100, link 300000 ms, no TS, TIT groups, 0, 0, 0
        {"konpu.dat", "0100 01 00000000 6400 E0930400 00 00 00000000 00000000 00000000", nullptr},
        {"tm800a.dat", "0100", nullptr},
        // version 3 | no device
        {"tm512.dat", "0300 0000", nullptr},
        // version 1 | no modules
        {"icp.dat", "0100 0000", nullptr},
        // version 1 | no devices
        {"modbustcp.dat", "0100 00", nullptr},
        // version 2 | target count 0 | no servers | extension DA0D, version 4 | empty signal list |
        // no conversions | no channel ranges
        {"client.dat", "0200 0000 00 0DDA 0400 0000 0000 0000", nullptr},
        {"client.map", "0100", nullptr},
    };
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (const bool oldFormat : {false, true}) {
        SCOPED_TRACE(oldFormat ? "old" : "current");
        TBinaryWriter stream;
        t.SaveParamArchive(stream, oldFormat);
        // "CoB1", then the first record: length 10, size 14, the first block right after the
        // 21 records and the end byte (offset 352), "common.dat"
        EXPECT_EQ(stream.data().left(21).toHex(' '),
                  hexBytes("436F4231 0A 0E00 60010000 636F6D6D6F6E2E646174").toHex(' '));

        const QList<CobBlock> blocks = readArchive(stream.data());
        ASSERT_EQ(blocks.size(), int(std::size(expected)));
        for (int i = 0; i < blocks.size(); ++i) {
            const auto& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(blocks[i].name, QString::fromLatin1(e.name));
            const char* bytes = oldFormat && e.old ? e.old : e.current;
            EXPECT_EQ(blocks[i].data.toHex(' '), hexBytes(bytes).toHex(' '));
        }
    }
}

TEST(ParamArchive, FailingWriterLeavesTheStreamUntouched)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    t.SetDebug(true);
    t.SetDebugIP(QStringLiteral("10.0.0.256"));
    TBinaryWriter stream;
    stream.writeU8(0x42);
    EXPECT_EQ(messageOf([&] { t.SaveParamArchive(stream, false); }),
              "Параметры отладки: Неверный адрес IP '10.0.0.256'");
    EXPECT_EQ(stream.data(), hexBytes("42"));
}

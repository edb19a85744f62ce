#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// The first device has every field off its constructor value; the second keeps the constructor
// values, so the file covers both.
void twoDevices(TTervix& t)
{
    TModbusTCPDevice& slave = *t.ModbusTCPDevices().Add();
    slave.SetSlave(true);
    slave.SetIP(QStringLiteral("10.0.0.5"));
    slave.SetPort(503);
    slave.SetDeviceAddress(7);
    slave.SetReqPeriod(1000);
    slave.SetAnsTimeout(3000);
    slave.SetTSCount(16);
    slave.SetVAK_LinkUP(4001);
    // Four distinct bytes show the order: the file holds 04030201.
    slave.SetTS_Address(0x01020304);
    t.ModbusTCPDevices().Add();
}

} // namespace

TEST(ModbusTcpDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* bytes;
    } cases[] = {
        {"no devices", [](TTervix&) {},
         // version 1 | no devices
         "0100 00"},
        {"a slave and a new device", twoDevices,
         // version 1 | 2 devices |
         // slave, 10.0.0.5, port 503, unit 7, period 1000, time-out 3000, 16 TS, link state 4001,
         // first TS 0x01020304 |
         // master, 192.168.0.101, port 502, unit 1, period 0, time-out 1500, 1 TS, link state 0, first TS 0
         "0100 02 "
         "01 0A000005 F701 07 E8030000 B80B0000 1000 A10F0000 04030201 "
         "00 C0A80065 F601 01 00000000 DC050000 0100 00000000 00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        // The target's own device, with port 1, must be replaced by the import, not kept beside
        // the devices read.
        target.ModbusTCPDevices().Add()->SetPort(1);
        expectWrittenAndImported(source, kModbusTcpDat, hexBytes(c.bytes), target);
        EXPECT_EQ(propertyDifference(source, target), QString());
    }
}

TEST(ModbusTcpDat, MoreThan255DevicesAreRefused)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (int i = 0; i < 255; ++i)
        t.ModbusTCPDevices().Add();
    // Two version bytes, one count byte and 26 bytes per device make 6633 bytes for 255 devices,
    // the most the count byte allows.
    EXPECT_EQ(writeParamFile(t, kModbusTcpDat).size(), 2 + 1 + 255 * 26);

    t.ModbusTCPDevices().Add();
    EXPECT_EQ(paramFileError(t, kModbusTcpDat),
              "Параметры MODBUS TCP: Число устройств MODBUS TCP (256) вне диапазона от 0 до 255");
}

TEST(ModbusTcpDat, OnlyTheByteOneMakesASlave)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // version 1 | 1 device: slave byte 2, then the fields of a new device
    EXPECT_EQ(
        importParamFile(t, kModbusTcpDat.name,
                        hexBytes("0100 01 02 C0A80065 F601 01 00000000 DC050000 0100 00000000 00000000")),
        QStringList());
    ASSERT_EQ(t.ModbusTCPDevices().Count(), 1);
    // Byte 2 reads as a master: only the value 1 sets Slave.
    EXPECT_FALSE(t.ModbusTCPDevices().Items(0)->Slave());
}

TEST(ModbusTcpDat, ShortOldAndNewerFilesAreRefusedAndChangeNothing)
{
    // The slave of twoDevices as written, reused after each header. The last case cuts the second
    // device off two bytes into its IP.
    const char* const device = "01 0A000005 F701 07 E8030000 B80B0000 1000 A10F0000 04030201";
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "Stream read error"},
        {"version 0", QByteArray("0000 01 ") + device, "Неверная версия 0 (минимум 1)"},
        {"version 2", QByteArray("0200 01 ") + device, "Неверная версия 2 (поддержана 1)"},
        {"ends inside the second device", QByteArray("0100 02 ") + device + " 00 C0A8", "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        twoDevices(t);
        TTervix& before = *tervixs.Add();
        twoDevices(before);
        EXPECT_EQ(importParamFile(t, kModbusTcpDat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kModbusTcpDat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

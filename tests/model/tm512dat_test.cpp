#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

TEST(Tm512Dat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTM512Devices&);
        const char* bytes;
        // What the file does not carry, as the reader leaves it.
        void (*readBack)(TTM512Device&);
    } cases[] = {
        {"no device", [](TTM512Devices&) {},
         // version 3 | presence 0
         "0300 0000", nullptr},
        {"new device", [](TTM512Devices& d) { d.Add(); },
         // version 3 | presence 1 | options: master without the modem protocol when receiving |
         // receive time-out 5000 | link time-out 30000 ms | send period only for slave sending without modem
         // | TS groups 60 from 1 | TIT groups 8 from 1001 | link state 3001, datagram and error counters |
         // stop value 0 at 401 | IEC wait 10000
         "0300 0100 01000000 8813 30750000 0000 3C00 01000000 0800 E9030000 B90B0000 00000000 00000000"
         " 00 91010000 10270000",
         [](TTM512Device&) {}},
        {"slave sending without the modem protocol, second device left out",
         [](TTM512Devices& d) {
             TTM512Device& device = *d.Add();
             device.SetSlaveMode(true);
             device.SetNoModemProtoTx(true);
             device.SetPacketSendPeriod(250);
             device.SetStopOnIec104(true);
             device.SetStopOnTsCondition(true);
             device.SetPacketRecvTimeout(1500);
             device.SetLinkTimeout(10);
             device.SetTsGroupEnabled(false);
             device.SetTITGroupCount(0);
             device.SetLinkStateIecAddr(5001);
             device.SetDgmCounterIecAddr(5002);
             device.SetErrCounterIecAddr(5003);
             device.SetTsConditionValue(1);
             device.SetTsConditionAddress(402);
             device.SetIecWait(20000);
             d.Add();
         },
         // version 3 | presence 1 | options: no modem 1, slave 2, stop on 104 4, stop on TS 8 |
         // receive 1500 | link 10000 ms | send period 250 | TS groups off | TIT groups without a count |
         // 5001, 5002, 5003 | stop value 1 at 402 | IEC wait 20000
         "0300 0100 0F000000 DC05 10270000 FA00 0000 00000000 0000 00000000 89130000 8A130000 8B130000"
         " 01 92010000 204E0000",
         [](TTM512Device& d) {
             // Only the switch of the current direction travels; the receive switch comes back off.
             d.SetNoModemProtoRx(false);
             d.SetTITGroupEnabled(false);
             d.SetTITGroupCount(8);
         }},
        {"slave without the modem protocol only when receiving",
         [](TTM512Devices& d) {
             TTM512Device& device = *d.Add();
             device.SetSlaveMode(true);
             device.SetPacketSendPeriod(250);
         },
         // options: slave only (bit 0 clear) | send period not carried
         "0300 0100 02000000 8813 30750000 0000 3C00 01000000 0800 E9030000 B90B0000 00000000 00000000"
         " 00 91010000 10270000",
         [](TTM512Device& d) {
             d.SetNoModemProtoRx(false);
             d.SetPacketSendPeriod(5000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source.Tm512Devices());
        TTervix& target = *tervixs.Add();
        target.Tm512Devices().Add();
        expectWrittenAndImported(source, kTm512Dat, hexBytes(c.bytes), target);
        if (c.readBack) {
            while (source.Tm512Devices().Count() > 1)
                source.Tm512Devices().Delete(1);
            c.readBack(*source.Tm512Devices().Items(0));
        }
        EXPECT_EQ(propertyDifference(source.Tm512Devices(), target.Tm512Devices()), QString());
    }
}

TEST(Tm512Dat, OlderVersionsEndEarlier)
{
    // presence 1 | options: slave, no modem | 1500 | 10000 ms | send 250 | TS 4 from 7 | TIT off |
    // 5001, 0, 0
    const QString body = QStringLiteral(
        "0100 03000000 DC05 10270000 FA00 0400 07000000 0000 00000000 89130000 00000000 00000000");
    const struct
    {
        const char* version;
        const char* tail; // stop value and address, IEC wait
        quint8 conditionValue;
        quint32 iecWait;
    } cases[] = {
        {"0100", "", 0, 10000},
        {"0200", "01 92010000", 1, 10000},
        {"0300", "01 92010000 204E0000", 1, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        const QString hex = QString::fromLatin1(c.version) + body + QString::fromLatin1(c.tail);
        EXPECT_EQ(importParamFile(t, kTm512Dat.name, hexBytes(hex.toLatin1())), QStringList());
        ASSERT_EQ(t.Tm512Devices().Count(), 1);
        const TTM512Device& d = *t.Tm512Devices().Items(0);
        EXPECT_TRUE(d.SlaveMode());
        EXPECT_TRUE(d.NoModemProtoTx());
        EXPECT_EQ(d.PacketSendPeriod(), 250u);
        EXPECT_TRUE(d.TsGroupEnabled());
        EXPECT_EQ(d.TsGroupCount(), 4);
        EXPECT_EQ(d.TsGroupStartAddress(), 7u);
        EXPECT_FALSE(d.TITGroupEnabled());
        EXPECT_EQ(d.TsConditionValue(), c.conditionValue);
        EXPECT_EQ(d.IecWait(), c.iecWait);
    }
}

TEST(Tm512Dat, ReaderRefusesWhatTheModelCannotHold)
{
    const struct
    {
        const char* what;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"version 0", "0000 0000", "Неверная версия 0 (минимум 1)"},
        // a TS group count of 300 in the word, the model holds 8 bits
        {"group count", "0300 0100 01000000 8813 30750000 0000 2C01 01000000",
         "TsGroupCount (300) вне диапазона от 0 до 255"},
        {"ends inside the device", "0300 0100 01000000 88", "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        t.Tm512Devices().Add();
        EXPECT_EQ(importParamFile(t, kTm512Dat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kTm512Dat.name, QString::fromUtf8(c.message))});
        // A refused file changes nothing.
        EXPECT_EQ(t.Tm512Devices().Count(), 1);
    }
}

TEST(Tm512Dat, ValuesBeyondTheirFieldsAreRefused)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TTM512Device& device = *t.Tm512Devices().Add();
    device.SetPacketSendPeriod(70000);
    // Not carried in master mode, so not checked either.
    EXPECT_NO_THROW(writeParamFile(t, kTm512Dat));
    device.SetSlaveMode(true);
    device.SetNoModemProtoTx(true);
    EXPECT_EQ(paramFileError(t, kTm512Dat),
              "Параметры ТМ512: PacketSendPeriod (70000) вне диапазона от 0 до 65535");
    device.SetPacketSendPeriod(0);
    device.SetPacketRecvTimeout(65536);
    EXPECT_EQ(paramFileError(t, kTm512Dat),
              "Параметры ТМ512: PacketRecvTimeout (65536) вне диапазона от 0 до 65535");
}

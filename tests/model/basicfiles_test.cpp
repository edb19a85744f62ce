/*
 * Checks the writers and readers of common.dat, comm.dat, modem.dat and debug.dat byte for byte.
 * Helpers move the serial port, modem and debug settings off their defaults. Each round-trip case
 * writes a model, compares the bytes and imports them into a second model. It then sets on the
 * source the fields the file does not carry, and compares the whole models. Further tests pin the
 * speed, mode and flow codes, how readers treat bytes no writer produces, and that short or too
 * old files are refused without touching the model.
 */
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Moves every comm.dat field off its default. The options are not in the file, so the round trip
// expects them reset to 0.
void nonDefaultPort(TTervix& t)
{
    TCommProps& port = t.CommPort();
    port.SetParity(cpEven);
    port.SetBitCount(btc7);
    port.SetStopBits(sbTwo);
    port.SetBaudRate(br230400);
    port.SetFlowCtl(fwcHardware);
    port.SetOptions(0x15);
    port.SetRedirect(true);
    port.SetRedirectIP(QStringLiteral("192.168.1.20"));
    port.SetRedirectPort(4001);
}

void nonDefaultModem(TTervix& t)
{
    TModemProps& modem = t.Modem();
    modem.SetAddress(7);
    modem.SetReadTimeout(2500);
    modem.SetActivityTimeout(30000);
    modem.SetTraceFlags(5);
    // Used together with a non-zero restart time. A version 2 file carries neither, and a version
    // 3 file reads back -1.
    modem.SetUseTimeoutFn2(-1);
    modem.SetActivityTimeoutFn2(120000);
    modem.SetLevelQueryEnabled(true);
    // Kept in whole seconds. The file holds milliseconds, so 15 is written as 15000, 983A0000.
    modem.SetLevelQueryPeriod(15);
    modem.SetIecAddrLevel(4100);
}

void debugOn(TTervix& t)
{
    t.SetDebug(true);
    t.SetDebugIP(QStringLiteral("10.0.0.5"));
    t.SetDebugPort(514);
}

} // namespace

// Every writer's bytes for a default and a non-default controller, and what a controller that had these
// bytes sent back reads from them.
TEST(BasicFiles, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        bool oldFormat;
        void (*setup)(TTervix&);
        const char* bytes;
        // The fields a file does not carry, as the reader sets them.
        void (*readBack)(TTervix&);
    } cases[] = {
        {"common.dat", kCommonDat, false, noChange,
         // version 2 | 1, 10001, 10002, 10004, 10003, 0
         "0200 0100 1127 1227 1427 1327 0000", noChange},
        {"comm.dat default", kCommDat, false, noChange,
         // version 1 | mode: no parity 00 | 8 bits 0C | 1 stop 40 | 57600 | no flow control |
         // no redirect | address | port
         "0100 4C 09 00 00 00000000 0000",
         [](TTervix& t) { t.CommPort().SetRedirectIP(QStringLiteral("0.0.0.0")); }},
        {"comm.dat", kCommDat, false, nonDefaultPort,
         // version 1 | mode: even 30 | 7 bits 08 | 2 stop C0 | 230400 | hardware | redirect |
         // 192.168.1.20 | 4001
         "0100 F8 0A 02 01 C0A80114 A10F", [](TTervix& t) { t.CommPort().SetOptions(0); }},
        {"modem.dat default", kModemDat, false, noChange,
         // version 4 | address 1 | read time-out 1000 | 2 | 6 | 10 | activity 60000 | trace 0 |
         // restart off | level query off: period, address
         "0400 01 E803 0200 0600 0A00 60EA 0000 00000000 00000000 00000000",
         [](TTervix& t) { t.Modem().SetActivityTimeoutFn2(0); }},
        {"modem.dat", kModemDat, false, nonDefaultModem,
         // version 4 | address 7 | read 2500 | 2 | 6 | 10 | activity 30000 | trace 5 | restart 120000 ms |
         // level period 15000 ms | level address 4100
         "0400 07 C409 0200 0600 0A00 3075 0500 C0D40100 983A0000 04100000", noChange},
        {"modem.dat old firmware", kModemDat, true, nonDefaultModem,
         // version 2, the same body; version 2 carries neither the restart nor the level query
         "0200 07 C409 0200 0600 0A00 3075 0500 C0D40100 983A0000 04100000",
         [](TTervix& t) {
             // A default-built TModemProps gives the values the fields missing from version 2
             // keep, so none is fixed as a number here.
             TModemProps defaults;
             t.Modem().SetActivityTimeoutFn2(defaults.ActivityTimeoutFn2());
             t.Modem().SetUseTimeoutFn2(defaults.UseTimeoutFn2());
             t.Modem().SetLevelQueryEnabled(defaults.LevelQueryEnabled());
             t.Modem().SetLevelQueryPeriod(defaults.LevelQueryPeriod());
             t.Modem().SetIecAddrLevel(defaults.IecAddrLevel());
         }},
        {"debug.dat default", kDebugDat, false, noChange,
         // version 1 | off | address | port
         "0100 00 00000000 0000", [](TTervix& t) { t.SetDebugIP(QStringLiteral("0.0.0.0")); }},
        {"debug.dat", kDebugDat, false, debugOn,
         // version 1 | on | 10.0.0.5 | 514
         "0100 01 0A000005 0202", noChange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        // The comparison below relies on the target having been filled from these exact bytes.
        expectWrittenAndImported(source, c.file, hexBytes(c.bytes), target, c.oldFormat);
        // Done after the write, so the full source produced the bytes.
        c.readBack(source);
        EXPECT_EQ(propertyDifference(source, target), QString());
    }
}

// The common.dat bytes do not depend on the model. Importing them into a model filled with seed 11
// leaves it equal to a second model filled with the same seed.
TEST(BasicFiles, CommonDatCarriesNothingOfTheModel)
{
    TTervixCollection tervixs;
    TTervix& filled = *tervixs.Add();
    fillWithDistinctValues(filled, 11);
    TTervix& empty = *tervixs.Add();
    EXPECT_EQ(writeParamFile(filled, kCommonDat), writeParamFile(empty, kCommonDat));

    TTervix& before = *tervixs.Add();
    fillWithDistinctValues(before, 11);
    EXPECT_EQ(importParamFile(filled, kCommonDat.name, writeParamFile(empty, kCommonDat)), QStringList());
    EXPECT_EQ(propertyDifference(before, filled), QString());
}

// The speed code is byte 3, after the 2-byte version and the mode byte. The numbering does not
// follow the rate: 38400 is 0, slower rates count up to 7 for 300, and 57600, 115200 and 230400
// take 9, 8 and 10.
TEST(CommDat, SpeedCodesFollowTheFirmwaresNumbering)
{
    const struct
    {
        TBaudRate rate;
        quint8 code;
    } cases[] = {
        {br300, 7},   {br600, 6},   {br1200, 5},  {br2400, 4},   {br4800, 3},    {br9600, 2},
        {br19200, 1}, {br38400, 0}, {br57600, 9}, {br115200, 8}, {br230400, 10},
    };
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TTervix& readBack = *tervixs.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        t.CommPort().SetBaudRate(c.rate);
        const QByteArray bytes = writeParamFile(t, kCommDat);
        EXPECT_EQ(quint8(bytes[3]), c.code);
        // One readBack model is reused for all cases; each import overwrites its speed.
        importParamFile(readBack, kCommDat.name, bytes);
        EXPECT_EQ(readBack.CommPort().BaudRate(), c.rate);
    }
}

// The mode byte ORs one code per field. Parity none is 0x00, odd 0x10 and even 0x30. Eight bits is
// 0x0C and seven 0x08. One stop bit is 0x40 and two 0xC0. For example, odd, seven bits and one
// stop bit give 0x10|0x08|0x40 = 0x58. The flow code at byte 4 is 0, 1 or 2.
TEST(CommDat, ModeAndFlowCodes)
{
    const struct
    {
        TCommParity parity;
        TBitCount bits;
        TStopBits stop;
        TFlowCtl flow;
        quint8 mode;
        quint8 flowCode;
    } cases[] = {
        {cpNone, btc8, sbOne, fwcNone, 0x4C, 0},     {cpOdd, btc7, sbOne, fwcXonXoff, 0x58, 1},
        {cpEven, btc8, sbTwo, fwcHardware, 0xFC, 2}, {cpOdd, btc8, sbTwo, fwcNone, 0xDC, 0},
        {cpNone, btc7, sbTwo, fwcXonXoff, 0xC8, 1},
    };
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TTervix& readBack = *tervixs.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        t.CommPort().SetParity(c.parity);
        t.CommPort().SetBitCount(c.bits);
        t.CommPort().SetStopBits(c.stop);
        t.CommPort().SetFlowCtl(c.flow);
        const QByteArray bytes = writeParamFile(t, kCommDat);
        EXPECT_EQ(quint8(bytes[2]), c.mode);
        EXPECT_EQ(quint8(bytes[4]), c.flowCode);
        importParamFile(readBack, kCommDat.name, bytes);
        EXPECT_EQ(readBack.CommPort().Parity(), c.parity);
        EXPECT_EQ(readBack.CommPort().BitCount(), c.bits);
        EXPECT_EQ(readBack.CommPort().StopBits(), c.stop);
        EXPECT_EQ(readBack.CommPort().FlowCtl(), c.flow);
    }
}

// What the readers make of bytes no writer of ours produces.
TEST(BasicFiles, ReadersApplyTheirOwnRules)
{
    const struct
    {
        const char* what;
        const char* file;
        const char* bytes;
        void (*check)(const TTervix&);
    } cases[] = {
        {"unknown codes keep the defaults", "comm.dat",
         // mode: parity 20, data bits 04, stop bits 80 | speed 11 | flow 3
         "0100 A4 0B 03 00 00000000 0000",
         [](const TTervix& t) {
             // A fresh TCommProps is the expectation. The 0x1F options set before the import must
             // be gone, and a zero address reads back as 0.0.0.0.
             TCommProps expected;
             expected.SetRedirectIP(QStringLiteral("0.0.0.0"));
             EXPECT_EQ(propertyDifference(t.CommPort(), expected), QString());
         }},
        {"address and port without redirect", "comm.dat", "0100 4C 09 00 00 0A000001 5000",
         [](const TTervix& t) {
             EXPECT_FALSE(t.CommPort().Redirect());
             // The address and port are read even while redirection is off.
             EXPECT_EQ(t.CommPort().RedirectIP(), "10.0.0.1");
             EXPECT_EQ(t.CommPort().RedirectPort(), 80);
         }},
        {"any non-zero redirect byte", "comm.dat", "0100 4C 09 00 02 0A000001 5000",
         [](const TTervix& t) { EXPECT_TRUE(t.CommPort().Redirect()); }},
        {"version 3 brings the restart but not the level query", "modem.dat",
         "0300 07 C409 0200 0600 0A00 3075 0500 C0D40100 983A0000 04100000",
         [](const TTervix& t) {
             EXPECT_EQ(t.Modem().ActivityTimeoutFn2(), 120000u);
             EXPECT_EQ(t.Modem().UseTimeoutFn2(), -1);
             EXPECT_FALSE(t.Modem().LevelQueryEnabled());
             // A version 3 file has no level query, so these are the values the model keeps
             // without one.
             EXPECT_EQ(t.Modem().LevelQueryPeriod(), 1);
             EXPECT_EQ(t.Modem().IecAddrLevel(), 4001u);
         }},
        {"level query needs both period and address", "modem.dat",
         "0400 01 E803 0200 0600 0A00 60EA 0000 00000000 983A0000 00000000",
         [](const TTervix& t) {
             EXPECT_FALSE(t.Modem().LevelQueryEnabled());
             // The period is present, but a zero address keeps the query off, and the 15000 ms is
             // not taken as 15 seconds.
             EXPECT_EQ(t.Modem().LevelQueryPeriod(), 1);
         }},
        {"level query period in whole seconds", "modem.dat",
         "0400 01 E803 0200 0600 0A00 60EA 0000 00000000 DC050000 A10F0000",
         [](const TTervix& t) {
             EXPECT_TRUE(t.Modem().LevelQueryEnabled());
             // 1500 ms becomes 1 second: the reader drops the fraction.
             EXPECT_EQ(t.Modem().LevelQueryPeriod(), 1);
             EXPECT_EQ(t.Modem().IecAddrLevel(), 4001u);
         }},
        {"any non-zero debug byte", "debug.dat", "0100 FF 0A000005 0202",
         [](const TTervix& t) { EXPECT_TRUE(t.Debug()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // Settings from before the import that the file does not carry must not survive it.
        t.CommPort().SetOptions(0x1F);
        EXPECT_EQ(importParamFile(t, c.file, hexBytes(c.bytes)), QStringList());
        c.check(t);
    }
}

// Both models get identical settings, so after each refused import the whole-model comparison
// shows that nothing changed.
TEST(BasicFiles, ShortOrTooOldFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* file;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"common.dat", "0100", "Неверная версия 1 (минимум 2)"},
        {"common.dat", "0200 0100 1127 1227 1427 1327 00", "Stream read error"},
        {"comm.dat", "", "Stream read error"},
        {"comm.dat", "0000 4C 09 00 00 00000000 0000", "Неверная версия 0 (минимум 1)"},
        {"comm.dat", "0100 4C 09 00 01 C0A80114 A1", "Stream read error"},
        {"modem.dat", "0100 07 C409 0200 0600 0A00 3075 0500 C0D40100 983A0000 04100000",
         "Неверная версия 1 (минимум 2)"},
        {"modem.dat", "0400 07 C409 0200 0600 0A00 3075 0500 C0D40100 983A0000 041000", "Stream read error"},
        // A level-query period of 70,000,000 ms: the model keeps whole seconds in 16 bits.
        {"modem.dat", "0400 07 C409 0200 0600 0A00 3075 0500 C0D40100 801D2C04 04100000",
         "LevelQueryPeriod (70000) вне диапазона от 0 до 65535"},
        {"debug.dat", "0000 01 0A000005 0202", "Неверная версия 0 (минимум 1)"},
        {"debug.dat", "0100 01 0A00", "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.bytes);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        TTervix& before = *tervixs.Add();
        for (TTervix* each : {&t, &before}) {
            nonDefaultPort(*each);
            nonDefaultModem(*each);
            debugOn(*each);
        }
        // The minimum versions shown are 2 for common.dat and modem.dat and 1 for comm.dat and
        // debug.dat.
        EXPECT_EQ(importParamFile(t, c.file, hexBytes(c.bytes)), QStringList{failureLine(c.file, c.message)});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}


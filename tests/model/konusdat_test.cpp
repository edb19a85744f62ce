/*
 * Tests writing and importing the two Konus parameter files: konus.dat, with the device collection
 * and its shared settings, and konpu.dat, with the PU-PU link. The byte-exact cases pin the
 * little-endian layout, which starts with a 16-bit version, and show that time-outs kept in
 * seconds in the model are stored as milliseconds. The remaining tests cover the radio TS address
 * rule, older and newer versions, damaged or out-of-range files that must leave the model
 * unchanged, and model contents too large for the file's fields to hold.
 */
#include "model/binarystream.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Appends one group with the given block number and IEC address; it serves device lists and PU-PU
// link lists alike.
void addGroup(TCollectionOf<TKonusGroup>& groups, quint16 number, quint32 iecAddr)
{
    TKonusGroup& group = *groups.Add();
    group.SetGrpNum(number);
    group.SetIecAddr(iecAddr);
}

// Moves every shared setting away from its default and adds two devices: a first with every field
// and every group list filled, and a second with only KP 63 and one all-zero TU group.
void twoKonusDevices(TTervix& t)
{
    TKonusDevices& devices = t.KonusDevices();
    devices.SetUseRadio(true);
    devices.SetListenOnIec104(true);
    devices.SetRTSActiveValue(0);
    devices.SetRTSPause(250);
    devices.SetTsRadioEnabled(true);
    devices.SetTsRadioAddr(9100);

    TKonus& first = *devices.Add();
    first.SetKpAddr(5);
    first.SetDisableModemProto(true);
    first.SetReceiveTimeout(2000);
    first.SetLinkTimeout(60);
    first.SetLinkStateIecAddr(4001);
    first.SetDgmCounterIecAddr(4002);
    first.SetErrCounterIecAddr(4003);
    addGroup(first.TSGroups(), 1, 100);
    // Block number 255 is the largest one byte holds, and 0x01020304 shows up in the expected
    // bytes as 04030201, proving the little-endian order.
    addGroup(first.TSGroups(), 255, 0x01020304);
    addGroup(first.TITGroups(), 2, 1001);
    addGroup(first.TUGroups(), 3, 10001);
    // 120 s appears in the file as 120000 ms, C0D40100.
    first.SetDataTopicalTime(120);

    TKonus& second = *devices.Add();
    second.SetKpAddr(63);
    addGroup(second.TUGroups(), 0, 0);
}

// The link's group numbers 300 and 0x0A05 do not fit one byte; konpu.dat stores them in two bytes,
// unlike konus.dat's block numbers.
void puPuLink(TTervix& t)
{
    TKonusPuPu& link = t.KonusPuPu();
    link.SetListenOnIec104(true);
    link.SetReceiveTimeout(500);
    link.SetLinkTimeout(30);
    addGroup(link.TSGroups(), 300, 7);
    addGroup(link.TSGroups(), 0x0A05, 8);
    addGroup(link.TITGroups(), 0x1003, 9);
    link.SetLinkStateIecAddr(11);
    link.SetDgmCounterIecAddr(12);
    link.SetErrCounterIecAddr(13);
}

} // namespace

TEST(KonusFiles, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        // Fills the source model; an empty setup writes the file from defaults.
        void (*setup)(TTervix&);
        const char* bytes;
    } cases[] = {
        {"konus.dat, no devices", kKonusDat, [](TTervix&) {},
         // version 3 | no devices | options 0 | RTS active 1 | RTS pause 100 | no radio TS
         "0300 00 00000000 01 64000000 00000000"},
        {"konus.dat, a default device", kKonusDat, [](TTervix& t) { t.KonusDevices().Add(); },
         // version 3 | 1 device: KP 1 | options 0 | receive 1000 | link 300000 ms | 0, 0, 0 |
         // no TS, TIT, TU groups | data topical 300000 ms
         "0300 01 01 00000000 E803 E0930400 00000000 00000000 00000000 00 00 00 E0930400"
         // options 0 | RTS active 1 | RTS pause 100 | no radio TS
         " 00000000 01 64000000 00000000"},
        {"konus.dat", kKonusDat, twoKonusDevices,
         // version 3 | 2 devices
         "0300 02"
         // KP 5 | options: no modem protocol 1 | receive 2000 | link 60000 ms | link state 4001 |
         // datagram counter 4002 | error counter 4003
         " 05 01000000 D007 60EA0000 A10F0000 A20F0000 A30F0000"
         // 2 TS groups: 1 at IEC 100, 255 at IEC 0x1020304 | 1 TIT group: 2 at 1001 | 1 TU group: 3 at 10001
         // | data topical 120000 ms
         " 02 01 64000000 FF 04030201 01 02 E9030000 01 03 11270000 C0D40100"
         // KP 63 | defaults | 1 TU group: 0 at IEC 0
         " 3F 00000000 E803 E0930400 00000000 00000000 00000000 00 00 01 00 00000000 E0930400"
         // options: radio 1, listen on IEC 104 2 | RTS active 0 | RTS pause 250 | radio TS at 9100
         " 03000000 00 FA000000 8C230000"},
        {"konpu.dat, default", kKonPuDat, [](TTervix&) {},
         // version 1 | 1 link: options 0 | receive 100 | link 300000 ms | no TS, TIT groups | 0, 0, 0
         "0100 01 00000000 6400 E0930400 00 00 00000000 00000000 00000000"},
        {"konpu.dat", kKonPuDat, puPuLink,
         // version 1 | 1 link: options: listen on IEC 104 1 | receive 500 | link 30000 ms
         "0100 01 01000000 F401 30750000"
         // 2 TS groups: 300 (two bytes here) at IEC 7, 0xA05 at 8 | 1 TIT group: 0x1003 at 9
         " 02 2C01 07000000 050A 08000000 01 0310 09000000"
         // link state 11 | datagram counter 12 | error counter 13
         " 0B000000 0C000000 0D000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        // The target is prefilled with other values, so the import has to overwrite every field
        // and not just happen to match the defaults.
        TTervix& target = *tervixs.Add();
        fillWithDistinctValues(target.KonusDevices(), 3);
        fillWithDistinctValues(target.KonusPuPu(), 3);
        expectWrittenAndImported(source, c.file, hexBytes(c.bytes), target);
        // ParamFileId is compared by its index, and only the part of the model that the file holds
        // is compared.
        if (c.file.index == kKonusDat.index) {
            EXPECT_EQ(propertyDifference(source.KonusDevices(), target.KonusDevices()), QString());
        } else {
            EXPECT_EQ(propertyDifference(source.KonusPuPu(), target.KonusPuPu()), QString());
        }
    }
}

// Zero in the file means no radio TS; the address is only sent while the radio TS is on.
TEST(KonusDat, RadioTsAddress)
{
    // written is the last u32 the file must hold; readEnabled and readAddress are what the import
    // must give back.
    const struct
    {
        bool enabled;
        quint32 address;
        quint32 written;
        bool readEnabled;
        quint32 readAddress;
    } cases[] = {
        {true, 9100, 9100, true, 9100},
        {false, 9100, 0, false, 9001},
        {true, 0, 0, false, 9001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.address));
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        t.KonusDevices().SetTsRadioEnabled(c.enabled);
        t.KonusDevices().SetTsRadioAddr(c.address);
        const QByteArray bytes = writeParamFile(t, kKonusDat);
        // The radio TS address is the file's last four bytes, so the reader starts four bytes
        // before the end.
        TBinaryReader reader(bytes, int(bytes.size()) - 4);
        EXPECT_EQ(reader.readU32(), c.written);

        TTervix& readBack = *tervixs.Add();
        // Preset to 5 so that reading a zero visibly resets the address to the default 9001
        // instead of leaving the old value.
        readBack.KonusDevices().SetTsRadioAddr(5);
        EXPECT_EQ(importParamFile(readBack, kKonusDat.name, bytes), QStringList());
        EXPECT_EQ(readBack.KonusDevices().TsRadioEnabled(), c.readEnabled);
        EXPECT_EQ(readBack.KonusDevices().TsRadioAddr(), c.readAddress);
    }
}

// Version 1 konus.dat holds only devices and version 2 lacks the radio TS field; the fields
// missing from the file come back as defaults. Files newer than supported are read as far as the
// known layout goes, so extra trailing bytes such as FFFF are ignored, and a version message is
// then logged.
TEST(KonusFiles, OlderAndNewerVersions)
{
    const struct
    {
        const char* what;
        const char* file;
        const char* bytes;
        const char* message; // null: read without a message
        void (*check)(const TTervix&);
    } cases[] = {
        {"konus.dat version 1: devices only", "konus.dat",
         // 1 device: KP 7, the rest as a new device
         "0100 01 07 00000000 E803 E0930400 00000000 00000000 00000000 00 00 00 E0930400", nullptr,
         [](const TTervix& t) {
             const TKonusDevices& d = t.KonusDevices();
             ASSERT_EQ(d.Count(), 1);
             EXPECT_EQ(d.Items(0)->KpAddr(), 7);
             EXPECT_EQ(d.Options(), 0u);
             EXPECT_EQ(d.RTSPause(), 100u);
             EXPECT_EQ(d.RTSActiveValue(), 1);
             EXPECT_FALSE(d.TsRadioEnabled());
             EXPECT_EQ(d.TsRadioAddr(), 9001u);
         }},
        {"konus.dat version 2: no radio TS", "konus.dat", "0200 00 02000000 00 C8000000", nullptr,
         [](const TTervix& t) {
             const TKonusDevices& d = t.KonusDevices();
             EXPECT_EQ(d.Count(), 0);
             EXPECT_TRUE(d.ListenOnIec104());
             EXPECT_EQ(d.RTSActiveValue(), 0);
             EXPECT_EQ(d.RTSPause(), 200u);
             EXPECT_FALSE(d.TsRadioEnabled());
             EXPECT_EQ(d.TsRadioAddr(), 9001u);
         }},
        // A newer file is taken as far as it is understood, then reported.
        {"konus.dat version 4", "konus.dat", "0400 00 01000000 01 64000000 50230000 FFFF",
         "Неверная версия 4 (поддержана 3)",
         [](const TTervix& t) {
             const TKonusDevices& d = t.KonusDevices();
             EXPECT_EQ(d.Count(), 0);
             EXPECT_EQ(d.Options(), 1u);
             EXPECT_EQ(d.RTSActiveValue(), 1);
             EXPECT_EQ(d.RTSPause(), 100u);
             EXPECT_TRUE(d.TsRadioEnabled());
             EXPECT_EQ(d.TsRadioAddr(), 9040u);
         }},
        {"konpu.dat version 2", "konpu.dat",
         "0200 01 00000000 6400 E0930400 00 00 05000000 00000000 00000000",
         "Неверная версия 2 (поддержана 1)",
         [](const TTervix& t) {
             const TKonusPuPu& link = t.KonusPuPu();
             EXPECT_EQ(link.ReceiveTimeout(), 100);
             EXPECT_EQ(link.LinkTimeout(), 300);
             EXPECT_EQ(link.TSGroups().Count() + link.TITGroups().Count(), 0);
             EXPECT_EQ(link.LinkStateIecAddr(), 5u);
         }},
        {"konpu.dat with two links: the last one counts", "konpu.dat",
         "0100 02 01000000 6400 E0930400 01 0100 01000000 00 05000000 00000000 00000000"
         " 00000000 C800 60EA0000 00 01 0200 02000000 06000000 00000000 00000000",
         nullptr,
         [](const TTervix& t) {
             const TKonusPuPu& link = t.KonusPuPu();
             EXPECT_FALSE(link.ListenOnIec104());
             EXPECT_EQ(link.ReceiveTimeout(), 200);
             EXPECT_EQ(link.LinkTimeout(), 60);
             EXPECT_EQ(link.TSGroups().Count(), 0);
             ASSERT_EQ(link.TITGroups().Count(), 1);
             EXPECT_EQ(link.TITGroups().Items(0)->GrpNum(), 2);
             EXPECT_EQ(link.LinkStateIecAddr(), 6u);
         }},
        {"konpu.dat without links", "konpu.dat", "0100 00", nullptr,
         [](const TTervix& t) { EXPECT_EQ(propertyDifference(t.KonusPuPu(), TKonusPuPu()), QString()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // Prefilling lets each check tell values that were read from leftovers.
        fillWithDistinctValues(t.KonusDevices(), 3);
        fillWithDistinctValues(t.KonusPuPu(), 3);
        // failureLine builds the log line that the importer emits for the named file and message.
        const QStringList expectedLog =
            c.message ? QStringList{failureLine(c.file, c.message)} : QStringList();
        EXPECT_EQ(importParamFile(t, c.file, hexBytes(c.bytes)), expectedLog);
        c.check(t);
    }
}

// Each bad file must give exactly one failure line and leave the whole tervix equal to its
// untouched twin, so a failed read commits nothing, not even the fields read before the failure.
TEST(KonusFiles, BadFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* file;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"konus.dat", "0000 00 00000000 01 64000000 00000000", "Неверная версия 0 (минимум 1)"},
        {"konpu.dat", "0000 01 00000000 6400 E0930400 00 00 00000000 00000000 00000000",
         "Неверная версия 0 (минимум 1)"},
        {"konus.dat", "", "Stream read error"},
        // the group list ends early
        {"konus.dat", "0300 01 01 00000000 E803 E0930400 00000000 00000000 00000000 02 01 64000000",
         "Stream read error"},
        {"konpu.dat", "0100 01 00000000 6400 E0930400 00 00 00000000 0000", "Stream read error"},
        // link time-outs of 65536 s do not fit the model
        {"konus.dat", "0300 01 01 00000000 E803 0000E803 00000000 00000000 00000000 00 00 00 E0930400",
         "LinkTimeout (65536) вне диапазона от 0 до 65535"},
        {"konpu.dat", "0100 01 00000000 6400 0000E803 00 00 00000000 00000000 00000000",
         "LinkTimeout (65536) вне диапазона от 0 до 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.bytes);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        TTervix& before = *tervixs.Add();
        for (TTervix* each : {&t, &before}) {
            fillWithDistinctValues(each->KonusDevices(), 3);
            fillWithDistinctValues(each->KonusPuPu(), 3);
        }
        EXPECT_EQ(importParamFile(t, c.file, hexBytes(c.bytes)), QStringList{failureLine(c.file, c.message)});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

// paramFileError reports why a model cannot be written. Counts and KP block numbers take one byte,
// so 256 is refused; DataTopicalTime is written in 32-bit milliseconds, and 4294967 s gives
// 4294967000, which fits, while 4294968 s gives 4294968000, which does not.
TEST(KonusFiles, WhatTheFilesCannotHoldIsRefused)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        void (*setup)(TTervix&);
        const char* message;
    } cases[] = {
        {"256 devices", kKonusDat,
         [](TTervix& t) {
             // Only the count is over the limit; the 256 devices are left at their defaults.
             for (int i = 0; i < 256; ++i)
                 t.KonusDevices().Add();
         },
         "Параметры Конус: Число элементов KonusDevices (256) вне диапазона от 0 до 255"},
        {"256 TU groups", kKonusDat,
         [](TTervix& t) {
             TKonus& device = *t.KonusDevices().Add();
             for (int i = 0; i < 256; ++i)
                 device.TUGroups().Add();
         },
         "Параметры Конус: Число элементов TUGroups (256) вне диапазона от 0 до 255"},
        // A KP's block number has one byte; it is not cut to its low byte.
        {"block number 300", kKonusDat,
         [](TTervix& t) { addGroup(t.KonusDevices().Add()->TSGroups(), 300, 1); },
         "Параметры Конус: GrpNum (300) вне диапазона от 0 до 255"},
        {"data topical time beyond 32 bits of milliseconds", kKonusDat,
         [](TTervix& t) { t.KonusDevices().Add()->SetDataTopicalTime(4294968); },
         "Параметры Конус: DataTopicalTime (4294968) вне диапазона от 0 до 4294967"},
        {"256 PU-PU TIT groups", kKonPuDat,
         [](TTervix& t) {
             for (int i = 0; i < 256; ++i)
                 t.KonusPuPu().TITGroups().Add();
         },
         "Параметры Конус ПУ-ПУ: Число элементов TITGroups (256) вне диапазона от 0 до 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t);
        EXPECT_EQ(paramFileError(t, c.file), QString::fromUtf8(c.message));
    }

    // The largest of each still goes out.
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // 255 devices and 255 PU-PU TS groups numbered 0xFFFF, each the largest its field holds.
    for (int i = 0; i < 255; ++i) {
        addGroup(t.KonusPuPu().TSGroups(), 0xFFFF, 1);
        t.KonusDevices().Add();
    }
    // One TIT block 255 and the largest DataTopicalTime complete the limits for the first device.
    addGroup(t.KonusDevices().Items(0)->TITGroups(), 255, 1);
    t.KonusDevices().Items(0)->SetDataTopicalTime(4294967);
    TTervix& readBack = *tervixs.Add();
    // Both files must write and import without a log entry and then match the source exactly.
    EXPECT_EQ(importParamFile(readBack, kKonusDat.name, writeParamFile(t, kKonusDat)), QStringList());
    EXPECT_EQ(importParamFile(readBack, kKonPuDat.name, writeParamFile(t, kKonPuDat)), QStringList());
    EXPECT_EQ(propertyDifference(t.KonusDevices(), readBack.KonusDevices()), QString());
    EXPECT_EQ(propertyDifference(t.KonusPuPu(), readBack.KonusPuPu()), QString());
}

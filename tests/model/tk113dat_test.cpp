#include "model/binarystream.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

void addGroup(TTK113Groups& groups, quint8 kp, quint16 port, quint32 iecAddr)
{
    TTK113Group& group = *groups.Add();
    group.SetKPNum(kp);
    group.SetPortNum(port);
    group.SetIecAddr(iecAddr);
    group.SetDesctription(QStringLiteral("группа"));
}

TTK113TuRecord& addTu(TTK113& tk, quint16 execTime)
{
    TTK113TuRecord& record = *tk.TuTable().Add();
    record.SetExecTime(execTime);
    record.SetDesctription(QStringLiteral("ТУ"));
    return record;
}

void clearDescriptions(TTK113& tk)
{
    for (TTK113Groups* groups : {&tk.TsGroups(), &tk.TITGroups(), &tk.TIIGroups()}) {
        for (int i = 0; i < groups->Count(); ++i)
            groups->Items(i)->SetDesctription(QString());
    }
    for (int i = 0; i < tk.TuTable().Count(); ++i)
        tk.TuTable().Items(i)->SetDesctription(QString());
}

void commonSettings(TTK113& tk)
{
    tk.SetReceiveTimeout(2500);
    tk.SetLinkTimeout(90);
    tk.SetLinkStateIecAddr(3001);
    tk.SetDgmCounterIecAddr(3002);
    tk.SetErrCounterIecAddr(3003);
    tk.SetReserveEnablePause(7000);
    addGroup(tk.TsGroups(), 3, 2, 100);
    addGroup(tk.TsGroups(), 4, 0x0102, 0x01020304);
    addGroup(tk.TITGroups(), 5, 7, 2000);
    addGroup(tk.TIIGroups(), 6, 8, 2500);
}

void decontTk113(TTervix& t)
{
    TTK113& tk = t.TK113();
    commonSettings(tk);
    tk.SetDisableModemProto(true);
    tk.SetUseDecontTu(true);
    tk.SetReserveSlave(true);
    TTK113TuRecord& first = addTu(tk, 6000);
    first.SetRecvNum(2);
    first.SetSendNum(3);
    first.SetPortNum(4);
    first.SetChannelNum(5);
    first.SetChannelCount(6);
    addTu(tk, 5000).SetChannelNum(9);
    addTu(tk, 2000).SetIecAddr(5003);
}

void plainTk113(TTervix& t)
{
    TTK113& tk = t.TK113();
    commonSettings(tk);
    tk.SetIgnoreDeviceTime(true);
    tk.SetReserveMaster(true);
    addTu(tk, 32767);
    addTu(tk, 1500).SetIecAddr(5010);
}

// The groups and the service addresses of commonSettings as written, after the options word.
const char kCommonBytes[] =
    // receive 2500 | link 90000 ms | link state 3001 | datagram counter 3002 | error counter 3003
    "C409 905F0100 B90B0000 BA0B0000 BB0B0000"
    // 2 TS groups: KP 3, port 2, IEC 100; KP 4, port 0x102, IEC 0x1020304
    " 02 03 0200 64000000 04 0201 04030201"
    // 1 TIT group: KP 5, port 7, IEC 2000 | 1 TII group: KP 6, port 8, IEC 2500
    " 01 05 0700 D0070000 01 06 0800 C4090000";

} // namespace

TEST(Tk113Dat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        QByteArray bytes;
        void (*readBack)(TTK113&);
    } cases[] = {
        {"default", [](TTervix&) {},
         // version 3 | options 0 | receive 8000 | link 60000 ms | 2001, 0, 0 | no TS, TIT, TII groups |
         // no TU | reserve pause 5000
         hexBytes("0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 00 88130000"),
         [](TTK113&) {}},
        {"Decont TU", decontTk113,
         // version 3 | options: no modem protocol 1, Decont TU 2, reserve slave 10
         hexBytes("0300 13000000") + hexBytes(kCommonBytes) +
             // 3 TU records: IEC, receiver, sender, port, channel, channel count, execution time as a code:
             // 6000 ms is 3, 5000 ms (no code of its own) 4, 2000 ms 1
             hexBytes("03 89130000 02 03 0400 0500 0600 0300"
                      " 89130000 01 01 0100 0900 0100 0400"
                      " 8B130000 01 01 0100 0100 0100 0100"
                      // reserve pause 7000
                      " 581B0000"),
         [](TTK113& tk) {
             clearDescriptions(tk);
             tk.TuTable().Items(1)->SetExecTime(8000);
         }},
        {"TU in milliseconds", plainTk113,
         // version 3 | options: ignore device time 4, reserve master 8
         hexBytes("0300 0C000000") + hexBytes(kCommonBytes) +
             // 2 TU records with the execution time in ms: 32767, 1500 | reserve pause 7000
             hexBytes("02 89130000 01 01 0100 0100 0100 FF7F 92130000 01 01 0100 0100 0100 DC05 581B0000"),
         clearDescriptions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        fillWithDistinctValues(target.TK113(), 3);
        expectWrittenAndImported(source, kTk113Dat, c.bytes, target);
        c.readBack(source.TK113());
        EXPECT_EQ(propertyDifference(source.TK113(), target.TK113()), QString());
    }
}

// Deconts get one of four codes whatever the time; without them the time goes out in milliseconds.
TEST(Tk113Dat, ExecutionTimeCodes)
{
    const struct
    {
        bool decont;
        quint16 execTime;
        quint16 written;
        quint16 readBack;
    } cases[] = {
        {true, 2000, 1, 2000}, {true, 4000, 2, 4000},     {true, 6000, 3, 6000},  {true, 8000, 4, 8000},
        {true, 0, 4, 8000},    {true, 1, 4, 8000},        {true, 65535, 4, 8000}, {false, 0, 0, 0},
        {false, 2, 2, 2},      {false, 6000, 6000, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.decont) + " " + std::to_string(c.execTime));
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        t.TK113().SetUseDecontTu(c.decont);
        addTu(t.TK113(), c.execTime);
        const QByteArray bytes = writeParamFile(t, kTk113Dat);
        // the execution time is the last field of the record, before the reserve pause
        TBinaryReader reader(bytes, int(bytes.size()) - 6);
        EXPECT_EQ(reader.readU16(), c.written);

        TTervix& readBack = *tervixs.Add();
        EXPECT_EQ(importParamFile(readBack, kTk113Dat.name, bytes), QStringList());
        ASSERT_EQ(readBack.TK113().TuTable().Count(), 1);
        EXPECT_EQ(readBack.TK113().TuTable().Items(0)->ExecTime(), c.readBack);
    }
}

TEST(Tk113Dat, WhatTheFileCannotHoldIsRefused)
{
    const struct
    {
        const char* what;
        void (*setup)(TTK113&);
        const char* message;
        // What the stream holds when the writer stops; null when not checked.
        const char* writtenBeforeFailure;
    } cases[] = {
        {"execution time above 32767 ms",
         [](TTK113& tk) {
             addTu(tk, 1000);
             addTu(tk, 40000);
         },
         "Параметры ТК113: Неверное \"время выполнения ТУ\" в ТК113 (# 2): 40000",
         // version 3 | options 0 | receive 8000 | link 60000 ms | 2001, 0, 0 | no groups | 2 TU records,
         // the first one whole
         "0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 02 89130000 01 01 0100 0100 0100 "
         "E803"},
        {"first record", [](TTK113& tk) { addTu(tk, 32768); },
         "Параметры ТК113: Неверное \"время выполнения ТУ\" в ТК113 (# 1): 32768", nullptr},
        {"256 TS groups",
         [](TTK113& tk) {
             for (int i = 0; i < 256; ++i)
                 tk.TsGroups().Add();
         },
         "Параметры ТК113: Число элементов TsGroups (256) вне диапазона от 0 до 255", nullptr},
        {"256 TII groups",
         [](TTK113& tk) {
             for (int i = 0; i < 256; ++i)
                 tk.TIIGroups().Add();
         },
         "Параметры ТК113: Число элементов TIIGroups (256) вне диапазона от 0 до 255", nullptr},
        {"256 TU records",
         [](TTK113& tk) {
             for (int i = 0; i < 256; ++i)
                 tk.TuTable().Add();
         },
         "Параметры ТК113: Число элементов TuTable (256) вне диапазона от 0 до 255", nullptr},
        {"link time-out beyond 32 bits of milliseconds", [](TTK113& tk) { tk.SetLinkTimeout(4294968); },
         "Параметры ТК113: LinkTimeout (4294968) вне диапазона от 0 до 4294967", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t.TK113());
        QString name;
        TBinaryWriter stream;
        EXPECT_EQ(messageOf([&] { t.GetParamFile(kTk113Dat.index, name, false, stream); }),
                  QString::fromUtf8(c.message));
        if (c.writtenBeforeFailure) {
            EXPECT_EQ(stream.data().toHex(' '), hexBytes(c.writtenBeforeFailure).toHex(' '));
        }
    }

    // 255 of each still go out.
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (int i = 0; i < 255; ++i) {
        t.TK113().TITGroups().Add();
        t.TK113().TuTable().Add();
    }
    TTervix& readBack = *tervixs.Add();
    EXPECT_EQ(importParamFile(readBack, kTk113Dat.name, writeParamFile(t, kTk113Dat)), QStringList());
    EXPECT_EQ(readBack.TK113().TITGroups().Count(), 255);
    EXPECT_EQ(readBack.TK113().TuTable().Count(), 255);
}

// Version 1 has its own layout: the receive time-out in ms, no link time-out, TU records without a channel
// count and the TII groups last. Version 2 has the current layout without the reserve pause.
TEST(Tk113Dat, OlderVersionsAreRead)
{
    const struct
    {
        const char* what;
        const char* bytes;
        void (*expected)(TTK113&);
    } cases[] = {
        {"version 1",
         // version 1 | options: Decont TU 2 | receive 3000000 | link state 2002 | counters 5, 6
         "0100 02000000 C0C62D00 D2070000 05000000 06000000"
         // 1 TS group: KP 1, port 1, IEC 10 | no TIT groups
         " 01 01 0100 0A000000 00"
         // 2 TU records: IEC 5001, receiver 1, sender 2, port 3, channel 4, code 2; IEC 5002, 1, 1, 1, 1,
         // code 7
         " 02 89130000 01 02 0300 0400 0200 8A130000 01 01 0100 0100 0700"
         // 1 TII group: KP 2, port 2, IEC 20
         " 01 02 0200 14000000",
         [](TTK113& tk) {
             tk.SetUseDecontTu(true);
             tk.SetReceiveTimeout(3000);
             tk.SetLinkStateIecAddr(2002);
             tk.SetDgmCounterIecAddr(5);
             tk.SetErrCounterIecAddr(6);
             tk.TsGroups().Add()->SetIecAddr(10);
             TTK113TuRecord& first = *tk.TuTable().Add();
             first.SetSendNum(2);
             first.SetPortNum(3);
             first.SetChannelNum(4);
             first.SetExecTime(4000);
             tk.TuTable().Add()->SetIecAddr(5002);
             tk.TuTable().Items(1)->SetExecTime(8000);
             TTK113Group& tii = *tk.TIIGroups().Add();
             tii.SetKPNum(2);
             tii.SetPortNum(2);
             tii.SetIecAddr(20);
         }},
        {"version 2",
         // version 2 | options 0 | receive 100 | link 5000 ms | 2001, 0, 0 | no groups | 1 TU record with
         // channel count 3 and 700 ms
         "0200 00000000 6400 88130000 D1070000 00000000 00000000 00 00 00 01 89130000 01 01 0100 0100 0300 "
         "BC02",
         [](TTK113& tk) {
             tk.SetReceiveTimeout(100);
             tk.SetLinkTimeout(5);
             TTK113TuRecord& record = *tk.TuTable().Add();
             record.SetChannelCount(3);
             record.SetExecTime(700);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        fillWithDistinctValues(t.TK113(), 5);
        EXPECT_EQ(importParamFile(t, kTk113Dat.name, hexBytes(c.bytes)), QStringList());
        TTK113 expected;
        c.expected(expected);
        EXPECT_EQ(propertyDifference(expected, t.TK113()), QString());
    }
}

TEST(Tk113Dat, BadFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"0000 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 00",
         "Неверная версия 0 (минимум 1)"},
        {"", "Stream read error"},
        // the second TU record ends early
        {"0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 02 89130000 01 01 0100 0100 0100 "
         "E803"
         " 89130000 01",
         "Stream read error"},
        // the reserve pause is missing
        {"0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 00 8813", "Stream read error"},
        // version 1 with a receive time-out of 65536 s
        {"0100 00000000 0000E803 00000000 00000000 00000000 00 00 00 00",
         "ReceiveTimeout (65536) вне диапазона от 0 до 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        fillWithDistinctValues(t.TK113(), 5);
        TTervix& before = *tervixs.Add();
        fillWithDistinctValues(before.TK113(), 5);
        EXPECT_EQ(importParamFile(t, kTk113Dat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kTk113Dat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

TEST(Tk113Dat, ReserveRolesExcludeEachOtherAsInTheDocument)
{
    const struct
    {
        const char* options; // as the file carries the word
        bool master;
        bool slave;
        const char* written;
    } cases[] = {
        {"08000000", true, false, "08000000"},
        {"10000000", false, true, "10000000"},
        // Both roles: the document sets master, then slave, which clears master.
        {"18000000", false, true, "10000000"},
        {"1F000000", false, true, "17000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // version 3 | options | the rest of an empty block
        const char* rest = "401F 60EA0000 D1070000 00000000 00000000 00 00 00 00 88130000";
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        EXPECT_EQ(importParamFile(t, kTk113Dat.name, hexBytes(QByteArray("0300 ") + c.options + " " + rest)),
                  QStringList());
        EXPECT_EQ(t.TK113().ReserveMaster(), c.master);
        EXPECT_EQ(t.TK113().ReserveSlave(), c.slave);
        EXPECT_EQ(writeParamFile(t, kTk113Dat).toHex(' '),
                  hexBytes(QByteArray("0300 ") + c.written + " " + rest).toHex(' '));
    }
}

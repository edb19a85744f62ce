#include "model/binarystream.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

void removeSide(TGranitClients& clients, bool slave)
{
    for (int i = clients.Count() - 1; i >= 0; --i) {
        if (clients.Items(i)->Slave() == slave)
            clients.Delete(i);
    }
}

TGranitClient& addDevice(TGranitClients& clients, bool slave)
{
    TGranitClient& device = *clients.Add();
    device.SetSlave(slave);
    device.SetDefaults();
    return device;
}

void setAfbMapTS(TGranitClient& device, std::initializer_list<qint32> values)
{
    device.AfbMapTS().Clear();
    for (const qint32 value : values)
        device.AfbMapTS().Add()->SetValue(value);
}

void addAfbTI(TGranitClient& device, qint32 source, qint32 local, qint32 count)
{
    TAddressMapItem& item = *device.AfbMapTI().Add();
    item.SetSourceAddress(source);
    item.SetLocalAddress(local);
    item.SetCount(count);
}

void oneDefaultDevicePerSide(TTervix& t)
{
    addDevice(t.GranitClients(), false);
    addDevice(t.GranitClients(), true);
}

// A KP-side device ahead of two master-side ones, a retranslation master among them, and the common
// settings away from their defaults.
void mixedGranit(TTervix& t)
{
    TGranitClients& clients = t.GranitClients();
    clients.SetMasterCommonPollTS(true);
    clients.SetWaitModemAck(true);
    clients.SetMasterCommonPollPeriod(60000);
    clients.SetIsPauseAfterTxEnabled(true);
    clients.SetPauseAfterTx(150);

    TGranitClient& kp = addDevice(clients, true);
    kp.SetAddress(9);
    kp.SetTSInversion(true);
    kp.SetTSIecAddr(300);
    kp.SetTITIecAddr(400);
    kp.SetMessPreambleEmpty(true);

    TGranitClient& relay = addDevice(clients, false);
    relay.SetProto(TGranitClient::kRetranslationProto);
    relay.SetAddress(5);
    relay.SetResponseTimeout(1500);
    relay.SetRetryCount(2);
    relay.SetQueryMeandr(true);
    relay.SetListen(true);
    relay.SetBytesRevers(true);
    relay.SetSporadicGranit(true);
    relay.SetOnlineIecAddr(7);
    relay.SetLinkTimeout(120);

    TGranitClient& granit = addDevice(clients, false);
    granit.SetProto(3);
    granit.SetAddress(0x21);
    granit.SetSporadicGranit(true);
    granit.SetTuCode91();
    granit.SetAfbMapTSEnabled(true);
    granit.SetAfbMapTIEnabled(true);
    granit.SetDisableTsPoll(true);
    granit.SetTITPollPeriod(90000);
    granit.SetMeandrInEmpty(true);
    granit.SetMeandrOut(QStringLiteral("0AAA0"));
    granit.SetMessPreamble(QStringLiteral("ff01"));
    setAfbMapTS(granit, {0, 2, 16, -3});
    addAfbTI(granit, 3, 1, 4);
    addAfbTI(granit, 7, 2, 5);
    addAfbTI(granit, 3, 17, 16);
    addAfbTI(granit, 0, 5, 3);

    TGranitClient& kp2 = addDevice(clients, true);
    kp2.SetProto(1);
    kp2.SetAddress(10);
    kp2.SetNoModemProto(true);
    kp2.SetSporadicGranit(true);
    kp2.SetMeandrInEmpty(true);
    kp2.SetMessPreamble(QStringLiteral("0A"));
}

} // namespace

// The bytes of both files for default and non-default devices, and the Granit block that a controller
// sent these bytes back reads from them.
TEST(GranitFiles, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        void (*setup)(TTervix&);
        const char* bytes;
        // The source's Granit block as the reader gives it back: what the file does not carry and what it
        // carries in another form.
        void (*readBack)(TGranitClients&);
    } cases[] = {
        {"granit.dat, no devices", kGranitDat, [](TTervix&) {},
         // version 6 | 0 devices | settings word 0 | no pause | no common poll period
         "0600 00 0000 00000000 00000000", [](TGranitClients& g) { g.SetPauseAfterTx(0); }},
        {"granit.dat, default devices", kGranitDat, oneDefaultDevicePerSide,
         // version 6 | 1 device
         "0600 01"
         // protocol 1 | address 1 | response 5000 | 3 retries | flags 0 | TS poll 60000 | TIT poll 300000 |
         // online 0 | TS 1 | TIT 1001 | TU 10001 | meander in 0AAA | meander out 0AAA00 | preamble 0AAA
         "01 01 88130000 03 00000000 60EA0000 E0930400 00000000 01000000 E9030000 11270000"
         " 02 0AAA 03 0AAA00 02 0AAA"
         // link time-out 300000 ms | settings word 0 | no pause | no common poll period
         " E0930400 0000 00000000 00000000"
         // AFB TS map, AFB TI table
         " 00000000000000000000000000000000"
         " 0000000000000000000000000000000000000000000000000000000000000000"
         " 0000000000000000000000000000000000000000000000000000000000000000",
         [](TGranitClients& g) {
             removeSide(g, true);
             g.SetPauseAfterTx(0);
             setAfbMapTS(*g.Items(0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }},
        {"granit.dat", kGranitDat, mixedGranit,
         // version 6 | 2 devices: the KP-side one before them is passed over
         "0600 02"
         // protocol 4 as 2 | address 5 | response 1500 | 2 retries | flags 0x34: disable query 04, byte
         // reversal 10, retranslation 20 (query meander, listen and sporadic cleared) | TS poll 60000 |
         // TIT poll 300000 | online 7 | TS 1 | TIT 1001 | TU 10001 | 0AAA | 0AAA00 | 0AAA
         " 02 05 DC050000 02 34000000 60EA0000 E0930400 07000000 01000000 E9030000 11270000"
         " 02 0AAA 03 0AAA00 02 0AAA"
         // protocol 3 | address 21 | response 5000 | 3 retries | flags 0x1680: TU codes 91 80, AFB TS 200,
         // AFB TI 400, sporadic 1000 | TS poll off | TIT poll 90000 | online 0 | TS 1 | TIT 1001 | TU 10001 |
         // no meander in | meander out 0AAA (odd digit dropped) | preamble FF01
         " 03 21 88130000 03 80160000 00000000 905F0100 00000000 01000000 E9030000 11270000"
         " 00 02 0AAA 02 FF01"
         // link time-outs 120000 and 300000 ms
         " C0D40100 E0930400"
         // settings word: common TS poll 1, wait for modem 4 | pause 150 | common poll period 60000
         " 0500 96000000 60EA0000"
         // first device: empty AFB maps
         " 00000000000000000000000000000000"
         " 0000000000000000000000000000000000000000000000000000000000000000"
         " 0000000000000000000000000000000000000000000000000000000000000000"
         // second device: AFB TS map 0, 2, 16, 0 (below 1), then nothing
         " 00021000000000000000000000000000"
         // AFB TI cells of two pairs (input group, output group): AFB 0 5/3; AFB 3 1/4 and 17/16 in the
         // order of the items; AFB 7 2/5
         " 05030000 00000000 00000000 01041110 00000000 00000000 00000000 02050000"
         " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000",
         [](TGranitClients& g) {
             removeSide(g, true);
             TGranitClient& relay = *g.Items(0);
             relay.SetSporadicGranit(false);
             setAfbMapTS(relay, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             TGranitClient& granit = *g.Items(1);
             granit.SetTSPollPeriod(0);
             granit.SetMeandrIn(QString());
             granit.SetMeandrOut(QStringLiteral("0AAA"));
             granit.SetMessPreamble(QStringLiteral("FF01"));
             setAfbMapTS(granit, {0, 2, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             // in the order of the cells
             granit.AfbMapTI().Clear();
             addAfbTI(granit, 0, 5, 3);
             addAfbTI(granit, 3, 1, 4);
             addAfbTI(granit, 3, 17, 16);
             addAfbTI(granit, 7, 2, 5);
         }},
        {"grankp.dat, no devices", kGranKpDat, [](TTervix&) {},
         // version 2 | 0 devices | settings word 0 | no pause
         "0200 00 0000 00000000", [](TGranitClients& g) { g.SetPauseAfterTx(0); }},
        {"grankp.dat, default devices", kGranKpDat, oneDefaultDevicePerSide,
         // version 2 | 1 device: protocol 2 | address 1 | flags 0 | TS 1 | TIT 1001 | meander in 0AAA |
         // preamble 0AAA | settings word 0 | no pause
         "0200 01 02 01 00000000 01000000 E9030000 02 0AAA 02 0AAA 0000 00000000",
         [](TGranitClients& g) {
             removeSide(g, false);
             g.SetPauseAfterTx(0);
         }},
        {"grankp.dat", kGranKpDat, mixedGranit,
         // version 2 | 2 devices, the masters between them passed over
         "0200 02"
         // protocol 2 | address 9 | flags: TS inversion 100 | TS 300 | TIT 400 | meander in 0AAA |
         // no preamble
         " 02 09 00010000 2C010000 90010000 02 0AAA 00"
         // protocol 1 | address 10 | flags: no modem protocol 1, sporadic 1000 (kept on this side) | TS 1 |
         // TIT 1001 | no meander in | preamble 0A
         " 01 0A 01100000 01000000 E9030000 00 01 0A"
         // settings word 5 | pause 150
         " 0500 96000000",
         [](TGranitClients& g) {
             removeSide(g, false);
             g.SetMasterCommonPollPeriod(0);
             g.Items(0)->SetMessPreamble(QString());
             g.Items(1)->SetMeandrIn(QString());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        expectWrittenAndImported(source, c.file, hexBytes(c.bytes), target);
        c.readBack(source.GranitClients());
        EXPECT_EQ(propertyDifference(source.GranitClients(), target.GranitClients()), QString());
    }
}

// The firmware knows no protocol 4: a retranslation device goes out as protocol 2 with the retranslation
// flag and never queries. Devices of the other protocols do not query while polling is off for all.
TEST(GranitDat, DevicesThatMustNotQueryHaveQueriesDisabledInTheModel)
{
    const struct
    {
        quint8 proto;
        bool emptyCommonPoll;
        quint8 writtenProto;
        quint32 writtenFlags;
        quint8 readProto;
    } cases[] = {
        // query meander 02 and listen 08 cleared, disable query 04 set, retranslation 20 kept
        {4, false, 2, 0x34, 4},
        {2, true, 2, 0x14, 2},
        {0, true, 0, 0x14, 0},
        // left as they are
        {2, false, 2, 0x1A, 2},
        {3, false, 3, 0x1A, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.proto) * 10 + c.emptyCommonPoll);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        t.GranitClients().SetMasterEmptyCommonPoll(c.emptyCommonPoll);
        TGranitClient& device = addDevice(t.GranitClients(), false);
        device.SetProto(c.proto);
        device.SetQueryMeandr(true);
        device.SetListen(true);
        device.SetBytesRevers(true);

        const QByteArray bytes = writeParamFile(t, kGranitDat);
        // after the version and the count: protocol, address, response time-out, retries, flags
        TBinaryReader record(bytes, 3);
        EXPECT_EQ(record.readU8(), c.writtenProto);
        record.skip(1 + 4 + 1);
        EXPECT_EQ(record.readU32(), c.writtenFlags);
        EXPECT_EQ(device.Flags(), c.writtenFlags) << "the model is changed as written";

        TTervix& readBack = *tervixs.Add();
        EXPECT_EQ(importParamFile(readBack, kGranitDat.name, bytes), QStringList());
        ASSERT_EQ(readBack.GranitClients().Count(), 1);
        const TGranitClient& read = *readBack.GranitClients().Items(0);
        EXPECT_EQ(read.Proto(), c.readProto);
        EXPECT_EQ(read.Flags(), c.writtenFlags);
        // A document saved after the download writes the device as it was written to the controller.
        EXPECT_EQ(writeParamFile(readBack, kGranitDat), bytes);
    }
}

// The common poll period goes out only while a common poll is in use; a file without it means polling
// is off for all devices whenever a common poll is switched on.
TEST(GranitDat, CommonPollSettings)
{
    const struct
    {
        const char* what;
        bool ts, tit, waitModemAck, emptyCommonPoll;
        quint32 period;
        bool pauseEnabled;
        const char* settings; // settings word | pause | common poll period
        bool readEmptyCommonPoll;
        quint32 readPeriod;
    } cases[] = {
        {"polling off for all", true, false, false, true, 60000, false, "0100 00000000 00000000", true, 0},
        {"common poll of both", true, true, false, false, 60000, true, "0300 D0070000 60EA0000", false,
         60000},
        {"common poll without a period", false, true, true, false, 0, false, "0600 00000000 00000000", true,
         0},
        {"period without a common poll", false, false, false, true, 5000, false, "0000 00000000 00000000",
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        TGranitClients& g = t.GranitClients();
        g.SetMasterCommonPollTS(c.ts);
        g.SetMasterCommonPollTIT(c.tit);
        g.SetWaitModemAck(c.waitModemAck);
        g.SetMasterEmptyCommonPoll(c.emptyCommonPoll);
        g.SetMasterCommonPollPeriod(c.period);
        g.SetIsPauseAfterTxEnabled(c.pauseEnabled);

        const QByteArray bytes = writeParamFile(t, kGranitDat);
        // version 6 | no devices | the settings
        EXPECT_EQ(bytes.toHex(' '), (hexBytes("0600 00") + hexBytes(c.settings)).toHex(' '));

        TTervix& readBack = *tervixs.Add();
        EXPECT_EQ(importParamFile(readBack, kGranitDat.name, bytes), QStringList());
        EXPECT_EQ(readBack.GranitClients().MasterEmptyCommonPoll(), c.readEmptyCommonPoll);
        EXPECT_EQ(readBack.GranitClients().MasterCommonPollPeriod(), c.readPeriod);
        EXPECT_EQ(readBack.GranitClients().SettingsWord(), g.SettingsWord());
        EXPECT_EQ(readBack.GranitClients().IsPauseAfterTxEnabled(), c.pauseEnabled);
    }
}

// Period 0 with a common poll switched on means polling is off for all only while no master-side device in
// the file queries; both files carry the settings word and grankp.dat, imported second, has the last one.
// Either way, what is read back is written again as it was.
TEST(GranitFiles, PollingOffForAllFollowsTheDevicesAndTheLastSettingsWord)
{
    const struct
    {
        const char* flags;          // of the one master device
        const char* granitSettings; // settings word | pause | common poll period
        const char* kpSettings;     // settings word | pause
        bool emptyCommonPoll;
    } cases[] = {
        // disable query 04
        {"04000000", "0300 00000000 00000000", "0300 00000000", true},
        {"04000000", "0000 00000000 00000000", "0100 00000000", true},
        {"04000000", "0300 00000000 00000000", "0000 00000000", false},
        {"04000000", "0300 00000000 60EA0000", "0300 00000000", false},
        // a device that queries: none, query meander 02, listen 08
        {"00000000", "0300 00000000 00000000", "0300 00000000", false},
        {"06000000", "0300 00000000 00000000", "0300 00000000", false},
        {"0C000000", "0300 00000000 00000000", "0300 00000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " " + c.granitSettings + " " + c.kpSettings);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // version 6 | 1 device: protocol 3 | address 1 | response time-out, retries 0 | flags | periods,
        // addresses 0 | no meanders, no preamble | link time-out 0 | settings | AFB maps empty;
        // version 2 | no devices | settings
        const QByteArray device = hexBytes("01 03 01 00000000 00") + hexBytes(c.flags) +
                                  hexBytes("00000000 00000000 00000000 00000000 00000000 00000000 00 00 00"
                                           " 00000000");
        const QByteArray afb(16 + 64, '\0');
        EXPECT_EQ(importParamFiles(
                      t, {{kGranitDat.name, hexBytes("0600") + device + hexBytes(c.granitSettings) + afb},
                          {kGranKpDat.name, hexBytes("0200 00") + hexBytes(c.kpSettings)}}),
                  QStringList());
        EXPECT_EQ(t.GranitClients().MasterEmptyCommonPoll(), c.emptyCommonPoll);

        TTervix& readBack = *tervixs.Add();
        const QByteArray granit = writeParamFile(t, kGranitDat);
        EXPECT_EQ(importParamFiles(readBack, {{kGranitDat.name, granit},
                                              {kGranKpDat.name, writeParamFile(t, kGranKpDat)}}),
                  QStringList());
        EXPECT_EQ(writeParamFile(readBack, kGranitDat).toHex(' '), granit.toHex(' '));
    }
}

// A download brings both files, granit.dat first; each side ends up once, whatever the controller held.
TEST(GranitFiles, DownloadLeavesEachDeviceOnce)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    mixedGranit(source);
    const QByteArray granit = writeParamFile(source, kGranitDat);
    const QByteArray grankp = writeParamFile(source, kGranKpDat);

    TTervix& target = *tervixs.Add();
    fillWithDistinctValues(target.GranitClients(), 5, 3);
    target.GranitClients().Items(1)->SetSlave(true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(importParamFiles(target, {{kGranKpDat.name, grankp}, {kGranitDat.name, granit}}),
                  QStringList());
        for (const bool slave : {false, true}) {
            QList<int> expected;
            QList<int> found;
            for (const auto& [from, to] : {std::pair{&source, &expected}, std::pair{&target, &found}}) {
                const TGranitClients& clients = from->GranitClients();
                for (int i = 0; i < clients.Count(); ++i) {
                    if (clients.Items(i)->Slave() == slave)
                        *to << clients.Items(i)->Address();
                }
            }
            EXPECT_EQ(found, expected) << (slave ? "KP side" : "master side");
        }
    }
}

// Older files are read section by section; whatever a file does not carry keeps the reader's reset values,
// which are not those of a new collection.
TEST(GranitFiles, OlderVersionsAreReadSectionBySection)
{
    // protocol 3 | address 7 | response 5000 | 3 retries | flags 0 | TS poll 60000 | TIT poll 300000 |
    // online 0 | TS 1 | TIT 1001 | TU 10001 | no meanders, no preamble
    const QByteArray record =
        hexBytes("03 07 88130000 03 00000000 60EA0000 E0930400 00000000 01000000 E9030000 11270000 00 00 00");
    const struct
    {
        const char* what;
        QByteArray bytes;
        quint32 linkTimeout;
        quint16 settings;
        quint32 pause;
        int afbItems;
    } cases[] = {
        {"version 1: records only", hexBytes("0100 01") + record, 300, 3, 2000, 0},
        {"version 2: link time-outs", hexBytes("0200 01") + record + hexBytes("20A10700"), 500, 3, 2000, 0},
        {"version 3: link time-outs", hexBytes("0300 01") + record + hexBytes("20A10700"), 500, 3, 2000, 0},
        {"version 4: common settings",
         hexBytes("0400 01") + record + hexBytes("20A10700 0400 64000000 00000000"), 500, 4, 100, 0},
        {"version 5: common settings",
         hexBytes("0500 01") + record + hexBytes("20A10700 0400 64000000 00000000"), 500, 4, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        EXPECT_EQ(importParamFile(t, kGranitDat.name, c.bytes), QStringList());
        const TGranitClients& g = t.GranitClients();
        ASSERT_EQ(g.Count(), 1);
        EXPECT_EQ(g.Items(0)->Address(), 7);
        EXPECT_EQ(g.Items(0)->LinkTimeout(), c.linkTimeout);
        EXPECT_EQ(g.SettingsWord(), c.settings);
        EXPECT_EQ(g.PauseAfterTx(), c.pause);
        EXPECT_EQ(g.IsPauseAfterTxEnabled(), c.pause != 2000);
        EXPECT_EQ(g.Items(0)->AfbMapTS().Count(), c.afbItems);
    }

    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // version 1 | 1 device: protocol 1 | address 4 | flags 0 | TS 1 | TIT 1001 | no meander, no preamble
    EXPECT_EQ(importParamFile(t, kGranKpDat.name, hexBytes("0100 01 01 04 00000000 01000000 E9030000 00 00")),
              QStringList());
    ASSERT_EQ(t.GranitClients().Count(), 1);
    EXPECT_TRUE(t.GranitClients().Items(0)->Slave());
    EXPECT_EQ(t.GranitClients().Items(0)->Proto(), 1);
    EXPECT_EQ(t.GranitClients().SettingsWord(), 3);
    EXPECT_EQ(t.GranitClients().PauseAfterTx(), 2000u);
}

TEST(GranitFiles, BadFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* file;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"granit.dat", "0000 00 0000 00000000 00000000", "Неверная версия 0 (минимум 1)"},
        {"grankp.dat", "0000 00 0000 00000000", "Неверная версия 0 (минимум 1)"},
        {"granit.dat", "", "Stream read error"},
        // two records announced, the second one missing
        {"granit.dat",
         "0100 02 03 07 88130000 03 00000000 60EA0000 E0930400 00000000 01000000 E9030000 11270000 00 00 00",
         "Stream read error"},
        // a meander of 2 bytes with one left
        {"grankp.dat", "0200 01 02 09 00000000 01000000 E9030000 02 0A", "Stream read error"},
        // the AFB table ends early
        {"granit.dat",
         "0600 01 03 07 88130000 03 00000000 60EA0000 E0930400 00000000 01000000 E9030000 11270000 00 00 00"
         " E0930400 0000 00000000 00000000 00000000000000000000000000000000 0000",
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.bytes);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        mixedGranit(t);
        TTervix& before = *tervixs.Add();
        mixedGranit(before);
        EXPECT_EQ(importParamFile(t, c.file, hexBytes(c.bytes)), QStringList{failureLine(c.file, c.message)});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

namespace {

// granit.dat of one Granit device at address 33 whose AFB 2 holds the given 4 bytes of the TI table as the
// controller sent them; every other cell is empty.
QByteArray granitWithAfb2Cell(const char* cell)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    TGranitClient& device = addDevice(source.GranitClients(), false);
    device.SetProto(3);
    device.SetAddress(33);
    QByteArray bytes = writeParamFile(source, kGranitDat);
    // The TI table of 16 cells of 4 bytes ends the file.
    bytes.replace(bytes.size() - 64 + 2 * 4, 4, hexBytes(cell));
    return bytes;
}

} // namespace

// Every pair of an AFB TI table reaches the controller so that reading granit.dat back gives it again, or
// writing is refused naming the device, the AFB and the pair: no pair is dropped, moved or zeroed without a
// word, and a cell the controller's own file holds is never written back as something else.
TEST(GranitDat, EveryAfbTIPairReadsBackOrIsRefusedByName)
{
    using Pairs = std::vector<std::array<qint32, 3>>; // AFB, input group, output group
    const struct
    {
        const char* what;
        Pairs pairs;
        // Instead of the pairs: AFB 2's cell of a file read back from the controller (input group, output
        // group, twice).
        const char* heldCell;
        // Null: written and read back equal.
        const char* refusal;
    } cases[] = {
        {"two pairs on one AFB", {{3, 1, 4}, {3, 16, 16}}, nullptr, nullptr},
        {"any input group in both pairs", {{15, 17, 3}, {15, 17, 2}}, nullptr, nullptr},
        {"any input group in the second pair only", {{0, 5, 2}, {0, 17, 3}}, nullptr, nullptr},
        {"held: any input group in the second pair only", {}, "0502 1103", nullptr},
        {"held: any input group in the first pair only",
         {},
         "1103 0502",
         "АФБ 2, Вх. группа *, Вых. группа 3: Вх. группа * в первой паре АФБ требует Вх. группу * и во "
         "второй "
         "паре"},
        {"any input group alone",
         {{5, 17, 1}},
         nullptr,
         "АФБ 5, Вх. группа *, Вых. группа 1: Вх. группа * в первой паре АФБ требует Вх. группу * и во "
         "второй "
         "паре"},
        {"AFB outside 0..15",
         {{16, 5, 3}},
         nullptr,
         "АФБ 16, Вх. группа 5, Вых. группа 3: АФБ (16) вне диапазона от 0 до 15"},
        {"negative AFB",
         {{-1, 5, 3}},
         nullptr,
         "АФБ -1, Вх. группа 5, Вых. группа 3: АФБ (-1) вне диапазона от 0 до 15"},
        {"third pair of one AFB",
         {{4, 1, 1}, {4, 2, 2}, {4, 3, 3}},
         nullptr,
         "АФБ 4, Вх. группа 3, Вых. группа 3: у АФБ уже две пары групп, больше контроллер не принимает"},
        {"input group 0",
         {{7, 0, 5}, {7, 2, 6}},
         nullptr,
         "АФБ 7, Вх. группа 0, Вых. группа 5: Вх. группа (0) вне диапазона от 1 до 17"},
        {"output group 0",
         {{8, 3, 0}},
         nullptr,
         "АФБ 8, Вх. группа 3, Вых. группа 0: Вых. группа (0) вне диапазона от 1 до 16"},
        {"input group beyond any",
         {{1, 18, 2}},
         nullptr,
         "АФБ 1, Вх. группа 18, Вых. группа 2: Вх. группа (18) вне диапазона от 1 до 17"},
        {"output group beyond 16",
         {{1, 3, 17}},
         nullptr,
         "АФБ 1, Вх. группа 3, Вых. группа 17: Вых. группа (17) вне диапазона от 1 до 16"},
        // what no file can hold is named before the pair that has no place
        {"output group beyond a byte in a third pair",
         {{4, 1, 1}, {4, 2, 2}, {4, 3, 300}},
         nullptr,
         "АФБ 4, Вх. группа 3, Вых. группа 300: Вых. группа (300) вне диапазона от 1 до 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        if (c.heldCell) {
            EXPECT_EQ(importParamFile(t, kGranitDat.name, granitWithAfb2Cell(c.heldCell)), QStringList());
        } else {
            TGranitClient& device = addDevice(t.GranitClients(), false);
            device.SetProto(3);
            device.SetAddress(33);
            for (const auto& [afb, input, output] : c.pairs)
                addAfbTI(device, afb, input, output);
        }
        if (c.refusal) {
            EXPECT_EQ(paramFileError(t, kGranitDat),
                      QStringLiteral("Параметры устройств Гранит ПУ: Устройство \"Гранит: адрес 33\", ") +
                          QString::fromUtf8(c.refusal));
            continue;
        }
        const QByteArray bytes = writeParamFile(t, kGranitDat);
        if (c.heldCell) {
            EXPECT_EQ(bytes.toHex(' '), granitWithAfb2Cell(c.heldCell).toHex(' '));
        }
        TTervix& readBack = *tervixs.Add();
        EXPECT_EQ(importParamFile(readBack, kGranitDat.name, bytes), QStringList());
        ASSERT_EQ(readBack.GranitClients().Count(), 1);
        const TAddressMap& written = t.GranitClients().Items(0)->AfbMapTI();
        EXPECT_EQ(written.Count(), c.heldCell ? 2 : int(c.pairs.size()));
        EXPECT_EQ(propertyDifference(written, readBack.GranitClients().Items(0)->AfbMapTI()), QString());
    }
}

TEST(GranitFiles, WhatTheFilesCannotHoldIsRefused)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        void (*setup)(TGranitClients&);
        const char* message;
    } cases[] = {
        {"master count", kGranitDat,
         [](TGranitClients& g) {
             for (int i = 0; i < 256; ++i)
                 addDevice(g, false);
             addDevice(g, true);
         },
         "Параметры устройств Гранит ПУ: Число элементов GranitClients (256) вне диапазона от 0 до 255"},
        {"KP count", kGranKpDat,
         [](TGranitClients& g) {
             for (int i = 0; i < 256; ++i)
                 addDevice(g, true);
         },
         "Параметры устройств Гранит КП: Число элементов GranitClients (256) вне диапазона от 0 до 255"},
        {"meander of 256 bytes", kGranitDat,
         [](TGranitClients& g) { addDevice(g, false).SetMeandrOut(QString(512, u'A')); },
         "Параметры устройств Гранит ПУ: Устройство \"МТК-20: адрес 1\": Поле \"Меандр исходящий (Hex)\" "
         "длиннее 510 "
         "шестнадцатеричных цифр"},
        {"incoming meander of 20000 bytes from a document", kGranitDat,
         [](TGranitClients& g) {
             TGranitClient& device = addDevice(g, false);
             device.SetProto(3);
             device.SetAddress(12);
             device.SetMeandrIn(QString(40000, u'A'));
         },
         "Параметры устройств Гранит ПУ: Устройство \"Гранит: адрес 12\": Поле \"Меандр входящий (Hex)\" "
         "длиннее 510 "
         "шестнадцатеричных цифр"},
        {"preamble of 256 bytes", kGranKpDat,
         [](TGranitClients& g) { addDevice(g, true).SetMessPreamble(QString(513, u'A')); },
         "Параметры устройств Гранит КП: Устройство \"КП Гранит: адрес 1\": Поле \"Преамбула сообщения "
         "(Hex)\" длиннее "
         "510 шестнадцатеричных цифр"},
        {"link time-out beyond 32 bits of milliseconds", kGranitDat,
         [](TGranitClients& g) { addDevice(g, false).SetLinkTimeout(4294968); },
         "Параметры устройств Гранит ПУ: Устройство \"МТК-20: адрес 1\": Таймаут связи (4294968) вне "
         "диапазона от 0 "
         "до 4294967"},
        {"AFB group beyond a byte", kGranitDat,
         [](TGranitClients& g) {
             setAfbMapTS(addDevice(g, false), {1, 256});
         },
         "Параметры устройств Гранит ПУ: Устройство \"МТК-20: адрес 1\": Группа АФБ 1 (256) вне диапазона от "
         "0 до 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t.GranitClients());
        EXPECT_EQ(paramFileError(t, c.file), QString::fromUtf8(c.message));
    }

    // The largest of each still goes out.
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TGranitClient& device = addDevice(t.GranitClients(), false);
    device.SetMeandrIn(QString(510, u'F') + u'0');
    device.SetLinkTimeout(4294967);
    setAfbMapTS(device, {255});
    const QByteArray bytes = writeParamFile(t, kGranitDat);
    // version, count, then the record up to the meander: 1 + 1 + 4 + 1 + 4 + 4 + 4 + 16
    EXPECT_EQ(quint8(bytes[2 + 1 + 35]), 255);
    TTervix& readBack = *tervixs.Add();
    EXPECT_EQ(importParamFile(readBack, kGranitDat.name, bytes), QStringList());
    EXPECT_EQ(readBack.GranitClients().Items(0)->MeandrIn(), QString(510, u'F'));
    EXPECT_EQ(readBack.GranitClients().Items(0)->LinkTimeout(), 4294967u);
    EXPECT_EQ(readBack.GranitClients().Items(0)->AfbMapTS().Items(0)->Value(), 255);
}

#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

void addMapEntry(TAddressMap& map, qint32 source, qint32 local, qint32 count)
{
    TAddressMapItem* item = map.Add();
    item->SetSourceAddress(source);
    item->SetLocalAddress(local);
    item->SetCount(count);
}

void addQueueParam(TIecClient& c, TQueueType type, quint32 size, qint16 maxPop, qint16 dataClass,
                   quint16 priority, quint32 flags)
{
    TQueueParam* q = c.QueueParams().Add();
    q->SetQueueType(type);
    q->SetSize(size);
    q->SetMaxPopCount(maxPop);
    q->SetDataClass(dataClass);
    q->SetPriority(priority);
    q->SetFlags(flags);
}

TIecClient& newPeer(TIecClients& clients, bool lan, bool slave)
{
    TIecClient& c = *clients.Add();
    c.SetLan(lan);
    c.SetSlave(slave);
    return c;
}

// A controlling-station (ПУ) peer with every field of both files away from its default.
TIecClient& fullPeer(TIecClients& clients, bool lan)
{
    TIecClient& c = newPeer(clients, lan, true);
    c.SetIP(QStringLiteral("10.0.0.7"));
    c.SetPort(2405);
    c.SetIO(2);
    c.SetAddr(300);
    c.SetRetries(4);
    c.SetTimeo(2000);
    c.SetEnableMasterData(true);
    c.SetStopOn104Offline(true);
    c.SetAddrState(3001);
    c.SetAddrDgm(3002);
    c.SetAddrErr(3003);
    c.SetTimeFmt(1);
    c.SetFldCmn(2);
    c.SetFldCot(2);
    c.SetFldObj(3);
    c.SetFldLnk(1);
    c.SetPeriodicalyPoll(true);
    c.SetPerRefr(60000);
    addMapEntry(c.Map(), 100, 1, 16);
    c.SetCounterPeriodicalyPoll(true);
    c.SetPerRefrCounter(900000);
    addQueueParam(c, QUEUE_TIT, 100, -1, 2, 3, 0x11);
    addQueueParam(c, QUEUE_CPOLL, 5, 7, -1, 0, 0);
    addMapEntry(c.MapMasterOut(), 200, 300, 8);
    c.SetIecMaxSendK(20);
    c.SetIecMaxReceiveW(10);
    c.SetIecConnectionWait(30);
    c.SetIecTestTime(20);
    c.SetIecAckReceiveTimeout(15);
    c.SetIecAckSendTime(5000);
    c.SetIec104ForceSendAck(true);
    c.SetGenerateTS(true);
    c.SetUseIPReserve(true);
    c.SetIPReserve(QStringLiteral("10.0.0.8"));
    c.SetPortReserve(2406);
    c.SetGenTSAddr(7100);
    c.SetGenTSVal(0);
    c.SetGenTSPause(1000);
    c.SetPollOnControllerStart(false);
    c.SetTransparentPoll(false);
    c.SetPollOnConnect(true);
    c.SetRetransmitEI(true);
    c.SetTSInversion(true);
    c.SetGenReserveTSAddr(7101);
    c.SetGenReserveTSVal(2);
    c.SetGenReserveTSPause(2000);
    c.SetSuspendwoReply(true);
    c.SetSuspendTime(1500);
    return c;
}

// The client block of a new peer: block version 2 | flag word A | state, datagram and error counter
// addresses | time format 0 | field sizes: common 1, cause 1, object 2, link 1 | periodic poll off | empty
// map
QString newBlock(const char* flagsA)
{
    return QStringLiteral(" 0200 ") + QLatin1String(flagsA) +
           QStringLiteral(" 00000000 00000000 00000000 00 10 00000000 0000 ");
}

// The sections of a new LAN peer: 2 counter poll off | 3 no queue parameters | 4 empty master map |
// 5 address 1 | 6 k 12, w 8, t0 10, t3 15, t1 30, t2 10000 | 7 flag word B | 8 no reserve: flag, address,
// port | 9 generated TS 7002 = 1 after 20000 | 10 flag word C: poll on start, transparent poll | 11 reserve
// TS 7003 = 1 after 20000 | 12 empty
const QString kNewLanSections = QStringLiteral(
    "00000000  0000  0000  0100  0C 08 0A 0F 1E 10270000  0000  00 FFFFFFFF 0000  5A1B0000 01 204E0000  0500"
    "  5B1B0000 01 204E0000");

// The sections of a new serial peer: 4 counter poll off | 5 no suspension; active, passive, pause off |
// 6 no queue parameters | 7 empty master map | 8 TU work time 3000 | 9 flag word C
const QString kNewSerialSections =
    QStringLiteral("00000000  00000000 00000000 00000000 00000000  0000  0000  B80B0000  0500");

// Two peers of the file with every section they do not share.
const char kFullBlock[] =
    // block version 2 | flag word A: slave 2, master data 0x1000, stop when 104 offline 0x8000 |
    // 3001, 3002, 3003 | time format 1 | field sizes 0x25 | periodic poll 60000 | map: 1 entry 100 -> 1, 16
    "0200 0290 B90B0000 BA0B0000 BB0B0000 01 25 60EA0000 0100 64000000 01000000 10000000";
const char kFullQueueParams[] =
    // 2 records: type TIT, size 100, max pop -1, class 2, priority 3, flags 0x11 |
    // type CPOLL, size 5, max pop 7, class -1, priority 0, flags 0
    "0200 0200 64000000 FFFF 0200 0300 11000000  0500 05000000 0700 FFFF 0000 00000000";
const char kFullMasterMap[] = "0100 C8000000 2C010000 08000000"; // 200 -> 300, 8

} // namespace

TEST(IecDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        ParamFileId file;
        void (*setup)(TIecClients&);
        QString bytes;
        // What the file does not carry, as the reader sets it.
        void (*readBack)(TIecClients&);
    } cases[] = {
        {"iec104.dat without peers", kIec104Dat, [](TIecClients&) {},
         // version 12 | count 0, every section empty
         QStringLiteral("0C00 00"), [](TIecClients&) {}},
        {"iec104.dat, new КП peer", kIec104Dat, [](TIecClients& c) { newPeer(c, true, false); },
         // version 12 | 1 peer | no address to connect to | port 2404 | block | sections
         QStringLiteral("0C00 01 FFFFFFFF 6409") + newBlock("0100") + kNewLanSections,
         [](TIecClients& c) {
             // Periods of polls that are off travel as zero.
             c.Items(0)->SetPerRefr(0);
             c.Items(0)->SetPerRefrCounter(0);
             c.Items(0)->SetIPReserve(QStringLiteral("255.255.255.255"));
         }},
        {"iec104.dat, new ПУ peer", kIec104Dat,
         [](TIecClients& c) { newPeer(c, true, true).SetIP(QStringLiteral("192.168.5.1")); },
         // the address is written for a controlling station
         QStringLiteral("0C00 01 C0A80501 6409") + newBlock("0200") + kNewLanSections,
         [](TIecClients& c) {
             c.Items(0)->SetPerRefr(0);
             c.Items(0)->SetPerRefrCounter(0);
             c.Items(0)->SetIPReserve(QStringLiteral("255.255.255.255"));
         }},
        {"iec104.dat, full ПУ peer and a serial peer left out", kIec104Dat,
         [](TIecClients& c) {
             newPeer(c, false, true);
             fullPeer(c, true);
         },
         // version 12 | 1 peer | 10.0.0.7 | port 2405 | block |
         // 2 counter poll 900000 | 3 queue parameters | 4 master map | 5 address 300 |
         // 6 k 20, w 10, t0 30, t3 20, t1 15, t2 5000 | 7 force ack 1, generate TS 8 |
         // 8 reserve on, 10.0.0.8, 2406 | 9 TS 7100 = 0 after 1000 |
         // 10 poll on connect 2, retransmit 0x10, TS inversion 0x40 | 11 reserve TS 7101 = 2 after 2000
         QStringLiteral("0C00 01 0A000007 6509 ") + kFullBlock + QStringLiteral(" A0BB0D00 ") +
             kFullQueueParams + u' ' + kFullMasterMap +
             QStringLiteral(
                 " 2C01  14 0A 1E 14 0F 88130000  0900  01 0A000008 6609  BC1B0000 00 E8030000  5200"
                 "  BD1B0000 02 D0070000"),
         [](TIecClients& c) {
             c.Delete(0);
             // The serial-only fields of a LAN peer stay as a new peer has them.
             TIecClient& peer = *c.Items(0);
             peer.SetIO(0);
             peer.SetRetries(3);
             peer.SetTimeo(5000);
             peer.SetSuspendwoReply(false);
             peer.SetSuspendTime(0);
         }},
        {"iec101.dat, new КП peer", kIec101Dat, [](TIecClients& c) { newPeer(c, false, false); },
         // version 9 | 1 peer | channel 0 | link address 1 | retries 3 | time-out 5000 | block |
         // 4 counter poll off | 5 no suspension; active, passive, pause off | 6 no queue parameters |
         // 7 empty master map | 8 TU work time 3000 | 9 flag word C
         QStringLiteral("0900 01 00 0100 03 8813") + newBlock("0100") + kNewSerialSections,
         [](TIecClients& c) {
             c.Items(0)->SetPerRefr(0);
             c.Items(0)->SetPerRefrCounter(0);
         }},
        {"iec101.dat, new ПУ peer", kIec101Dat, [](TIecClients& c) { newPeer(c, false, true); },
         QStringLiteral("0900 01 00 0100 03 8813") + newBlock("0200") + kNewSerialSections,
         [](TIecClients& c) {
             c.Items(0)->SetPerRefr(0);
             c.Items(0)->SetPerRefrCounter(0);
         }},
        {"iec101.dat, full ПУ peer, simple mode, and a LAN peer left out", kIec101Dat,
         [](TIecClients& c) {
             fullPeer(c, false);
             newPeer(c, true, true);
             c.SetSimpleMode(true);
             c.SetActivePeriod(1000);
             c.SetPassivePeriod(2000);
             c.SetPauseTime(300);
             c.SetTuWorkTime(5000);
         },
         // version 9 | 1 peer | channel 2 | link address 300 | retries 4 | time-out 2000 | block |
         // 4 counter poll 900000 | 5 suspension 1500; active 1000, passive 2000, pause 300 |
         // 6 queue parameters | 7 master map | 8 TU work time 5000 | 9 flag word C
         QStringLiteral("0900 01 02 2C01 04 D007 ") + kFullBlock +
             QStringLiteral(" A0BB0D00  DC050000 E8030000 D0070000 2C010000 ") + kFullQueueParams + u' ' +
             kFullMasterMap + QStringLiteral(" 88130000  5200"),
         [](TIecClients& c) {
             c.Delete(1);
             // The LAN-only fields of a serial peer stay as a new peer has them.
             TIecClient& peer = *c.Items(0);
             const TIecClient fresh(nullptr);
             peer.SetIP(fresh.IP());
             peer.SetPort(fresh.Port());
             peer.SetIecMaxSendK(fresh.IecMaxSendK());
             peer.SetIecMaxReceiveW(fresh.IecMaxReceiveW());
             peer.SetIecConnectionWait(fresh.IecConnectionWait());
             peer.SetIecTestTime(fresh.IecTestTime());
             peer.SetIecAckReceiveTimeout(fresh.IecAckReceiveTimeout());
             peer.SetIecAckSendTime(fresh.IecAckSendTime());
             peer.SetFlagWordB(fresh.FlagWordB());
             peer.SetUseIPReserve(fresh.UseIPReserve());
             peer.SetIPReserve(fresh.IPReserve());
             peer.SetPortReserve(fresh.PortReserve());
             peer.SetGenTSAddr(fresh.GenTSAddr());
             peer.SetGenTSVal(fresh.GenTSVal());
             peer.SetGenTSPause(fresh.GenTSPause());
             peer.SetGenReserveTSAddr(fresh.GenReserveTSAddr());
             peer.SetGenReserveTSVal(fresh.GenReserveTSVal());
             peer.SetGenReserveTSPause(fresh.GenReserveTSPause());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source.IecClients());
        TTervix& target = *tervixs.Add();
        // Shared settings as the source has them: only iec101.dat carries them.
        target.IecClients().SetSimpleMode(source.IecClients().SimpleMode());
        target.IecClients().SetActivePeriod(source.IecClients().ActivePeriod());
        target.IecClients().SetPassivePeriod(source.IecClients().PassivePeriod());
        target.IecClients().SetPauseTime(source.IecClients().PauseTime());
        target.IecClients().SetTuWorkTime(source.IecClients().TuWorkTime());
        expectWrittenAndImported(source, c.file, hexBytes(c.bytes.toLatin1()), target);
        c.readBack(source.IecClients());
        EXPECT_EQ(propertyDifference(source.IecClients(), target.IecClients()), QString());
    }
}

TEST(IecDat, FieldSizesShareOneByte)
{
    TIecClient client(nullptr);
    client.SetFldCmn(2);
    client.SetFldCot(2);
    client.SetFldObj(3);
    client.SetFldLnk(1);
    EXPECT_EQ(client.PackFieldSizes(), 0x25);
    TIecClient unpacked(nullptr);
    unpacked.UnpackFieldSizes(0x25);
    EXPECT_EQ(unpacked.FldCmn(), 2);
    EXPECT_EQ(unpacked.FldCot(), 2);
    EXPECT_EQ(unpacked.FldObj(), 3);
    EXPECT_EQ(unpacked.FldLnk(), 1);
    // Every size in its own two bits, the largest in the top ones.
    unpacked.UnpackFieldSizes(0xC0);
    EXPECT_EQ(unpacked.FldLnk(), 4);
    EXPECT_EQ(unpacked.FldCmn(), 1);
}

TEST(IecDat, EightLanPeersAreTheMost)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (int i = 0; i < 8; ++i)
        newPeer(t.IecClients(), true, false);
    // Serial peers do not count.
    newPeer(t.IecClients(), false, false);
    EXPECT_EQ(quint8(writeParamFile(t, kIec104Dat)[2]), 8);

    newPeer(t.IecClients(), true, false);
    QString name;
    TBinaryWriter stream;
    EXPECT_EQ(messageOf([&] { t.GetParamFile(kIec104Dat.index, name, false, stream); }),
              "Параметры устройств МЭК-104: Слишком много серверов");
    EXPECT_EQ(stream.data().toHex(), "0c00") << "the version word is already written";
}

TEST(IecDat, ValuesBeyondTheirFieldsAreRefused)
{
    const struct
    {
        ParamFileId file;
        void (*setup)(TIecClient&);
        const char* message;
    } cases[] = {
        {kIec101Dat, [](TIecClient& c) { c.SetIO(256); },
         "Параметры устройств МЭК-101: IEC-101 КП: 1: IO (256) вне диапазона от 0 до 255"},
        {kIec101Dat, [](TIecClient& c) { c.SetAddr(65536); },
         "Параметры устройств МЭК-101: IEC-101 КП: 65536: Addr (65536) вне диапазона от 0 до 65535"},
        {kIec101Dat, [](TIecClient& c) { c.SetRetries(-1); },
         "Параметры устройств МЭК-101: IEC-101 КП: 1: Retries (-1) вне диапазона от 0 до 255"},
        {kIec101Dat, [](TIecClient& c) { c.SetTimeo(70000); },
         "Параметры устройств МЭК-101: IEC-101 КП: 1: Timeo (70000) вне диапазона от 0 до 65535"},
        {kIec101Dat, [](TIecClient& c) { c.SetFldObj(5); },
         "Параметры устройств МЭК-101: IEC-101 КП: 1: FldObj (5) вне диапазона от 1 до 4"},
        {kIec104Dat, [](TIecClient& c) { c.SetFldCmn(0); },
         "Параметры устройств МЭК-104: IEC-104 КП: порт 2404: FldCmn (0) вне диапазона от 1 до 4"},
        {kIec104Dat, [](TIecClient& c) { c.SetTimeFmt(256); },
         "Параметры устройств МЭК-104: IEC-104 КП: порт 2404: TimeFmt (256) вне диапазона от 0 до 255"},
        {kIec104Dat, [](TIecClient& c) { c.SetAddr(-1); },
         "Параметры устройств МЭК-104: IEC-104 КП: порт 2404: Addr (-1) вне диапазона от 0 до 65535"},
        {kIec104Dat,
         [](TIecClient& c) {
             c.SetSlave(true);
             c.SetIP(QStringLiteral("10.0.0"));
         },
         "Параметры устройств МЭК-104: Неверный адрес IP '10.0.0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(newPeer(t.IecClients(), c.file.index == kIec104Dat.index, false));
        EXPECT_EQ(paramFileError(t, c.file), QString::fromUtf8(c.message));
    }
}

TEST(IecDat, MoreThan255SerialPeersAreRefused)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (int i = 0; i < 255; ++i)
        newPeer(t.IecClients(), false, false);
    EXPECT_EQ(quint8(writeParamFile(t, kIec101Dat)[2]), 255);
    newPeer(t.IecClients(), false, false);
    EXPECT_EQ(paramFileError(t, kIec101Dat),
              "Параметры устройств МЭК-101: Число устройств МЭК-101 (256) вне диапазона от 0 до 255");
}

TEST(IecDat, EachReaderReplacesOnlyItsOwnSide)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    newPeer(source.IecClients(), true, true).SetIP(QStringLiteral("10.1.1.1"));
    newPeer(source.IecClients(), false, false).SetIO(5);
    const QByteArray iec104 = writeParamFile(source, kIec104Dat);
    const QByteArray iec101 = writeParamFile(source, kIec101Dat);

    TTervix& target = *tervixs.Add();
    newPeer(target.IecClients(), false, false).SetIO(1);
    newPeer(target.IecClients(), true, false).SetPort(3000);
    newPeer(target.IecClients(), false, false).SetIO(2);

    EXPECT_EQ(importParamFile(target, kIec104Dat.name, iec104), QStringList());
    // The serial peers keep their places; the new LAN peer comes after them.
    ASSERT_EQ(target.IecClients().Count(), 3);
    EXPECT_EQ(target.IecClients().Items(0)->IO(), 1);
    EXPECT_EQ(target.IecClients().Items(1)->IO(), 2);
    EXPECT_EQ(target.IecClients().Items(2)->IP(), "10.1.1.1");

    EXPECT_EQ(importParamFile(target, kIec101Dat.name, iec101), QStringList());
    ASSERT_EQ(target.IecClients().Count(), 2);
    EXPECT_EQ(target.IecClients().Items(0)->IP(), "10.1.1.1");
    EXPECT_TRUE(target.IecClients().Items(0)->Lan());
    EXPECT_EQ(target.IecClients().Items(1)->IO(), 5);
    EXPECT_FALSE(target.IecClients().Items(1)->Lan());
}

TEST(IecDat, OlderFilesEndWithTheirLastSection)
{
    // version 5 | 1 LAN peer: ПУ at 10.0.0.1:2404 | block of a new ПУ peer |
    // 2 counter poll 1000 | 3 one queue parameter of type TS | 4 empty master map | 5 address 7
    const QByteArray iec104 =
        hexBytes((QStringLiteral("0500 01 0A000001 6409") + newBlock("0200") +
                  QStringLiteral("E8030000  0100 0100 01000000 0500 0100 0000 00000000  0000  0700"))
                     .toLatin1());
    // version 5 | 1 serial peer | block | 4 counter poll 0 | 5 suspension 0; active 1, passive 0, pause 0
    const QByteArray iec101 = hexBytes((QStringLiteral("0500 01 03 0900 02 E803") + newBlock("0100") +
                                        QStringLiteral("00000000  00000000 01000000 00000000 00000000"))
                                           .toLatin1());
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    t.IecClients().SetTuWorkTime(1234);
    EXPECT_EQ(importParamFiles(t, {{kIec104Dat.name, iec104}, {kIec101Dat.name, iec101}}), QStringList());

    ASSERT_EQ(t.IecClients().Count(), 2);
    const TIecClient& serial = *t.IecClients().Items(0);
    EXPECT_EQ(serial.IO(), 3);
    EXPECT_EQ(serial.Addr(), 9);
    EXPECT_TRUE(t.IecClients().SimpleMode());
    EXPECT_EQ(t.IecClients().ActivePeriod(), 1u);
    EXPECT_EQ(t.IecClients().TuWorkTime(), 1234u) << "section 8 is not in a version 5 file";

    const TIecClient& lan = *t.IecClients().Items(1);
    EXPECT_EQ(lan.IP(), "10.0.0.1");
    EXPECT_TRUE(lan.CounterPeriodicalyPoll());
    EXPECT_EQ(lan.PerRefrCounter(), 1000u);
    ASSERT_EQ(lan.QueueParams().Count(), 1);
    EXPECT_EQ(lan.QueueParams().Items(0)->QueueType(), QUEUE_TS);
    EXPECT_EQ(lan.QueueParams().Items(0)->MaxPopCount(), 5);
    EXPECT_EQ(lan.Addr(), 7);
    const TIecClient fresh(nullptr);
    EXPECT_EQ(lan.IecMaxSendK(), fresh.IecMaxSendK()) << "section 6 is not in a version 5 file";
}

TEST(IecDat, ReadersRefuseWhatTheyCannotHold)
{
    const struct
    {
        const char* what;
        QString file;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"iec104.dat version 0", kIec104Dat.name, hexBytes("0000 00"), "Неверная версия 0 (минимум 1)"},
        {"iec101.dat version 0", kIec101Dat.name, hexBytes("0000 00"), "Неверная версия 0 (минимум 1)"},
        {"iec104.dat newer", kIec104Dat.name, hexBytes("0D00 00"), "Неверная версия 13 (поддержана 12)"},
        {"iec101.dat newer", kIec101Dat.name, hexBytes("0A00 00 00000000 00000000 00000000 B80B0000"),
         "Неверная версия 10 (поддержана 9)"},
        {"client block version 1", kIec104Dat.name, hexBytes("0C00 01 FFFFFFFF 6409 0100"),
         "Неверная версия 1 (минимум 2)"},
        {"client block version 3", kIec101Dat.name,
         hexBytes("0100 01 00 0100 03 8813 0300 0100 00000000 00000000 00000000 00 10 00000000 0000"),
         "Неверная версия 3 (поддержана 2)"},
        {"queue type outside its list", kIec104Dat.name,
         hexBytes((QStringLiteral("0300 01 FFFFFFFF 6409") + newBlock("0100") +
                   QStringLiteral("00000000  0100 0600 01000000 0500 0100 0000 00000000"))
                      .toLatin1()),
         "Неизвестный тип очереди 6"},
        {"ends inside a client block", kIec104Dat.name, hexBytes("0C00 01 FFFFFFFF 6409 0200 01"),
         "Stream read error"},
        {"ends inside a section", kIec104Dat.name,
         hexBytes(
             (QStringLiteral("0C00 01 FFFFFFFF 6409") + newBlock("0100") + QStringLiteral("00000000 0000"))
                 .toLatin1()),
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        EXPECT_EQ(importParamFile(t, c.file, c.bytes),
                  QStringList{failureLine(c.file, QString::fromUtf8(c.message))});
    }
}

TEST(IecDat, SectionNumbersOutsideTheTablesAreRefused)
{
    TIecClients clients;
    TBinaryWriter stream;
    TDataFile file(QByteArray(16, '\0'));
    EXPECT_EQ(messageOf([&] { clients.WriteIec104Section(13, stream); }), "Unknown iec 104 version - 13");
    EXPECT_EQ(messageOf([&] { clients.WriteIec101Section(3, stream); }), "Unknown iec 101 version - 3");
    EXPECT_EQ(messageOf([&] { clients.ReadIec104Section(1, file); }), "Unknown iec 104 version - 1");
    EXPECT_EQ(messageOf([&] { clients.ReadIec101Section(10, file); }), "Unknown iec 101 version - 10");
    EXPECT_EQ(stream.size(), 0);
}

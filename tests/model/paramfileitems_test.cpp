/*
 * Checks that parameter files carry item fields and IEC sections correctly. In the first test,
 * each case fills a source controller and checks that its listed fields are distinct. It then
 * writes the case's files with writeParamFile, collects them in one TDownloadedParams and loads
 * them into a new controller. The import must log nothing, and after readBack and a reset of the
 * fields the files do not carry, each written list must equal its read list. The second test cuts
 * the newest sections off the current IEC files and checks which sections each version still
 * reads.
 */
#include "model/tervix.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

// Every field of every item that a parameter file carries, each holding a value of its own, comes back
// from the file into its own item and field. The item lists are filled by the property tables and then
// brought into what each file can hold; the fixture is checked to keep its fields apart.

namespace {

// A Granit device of either side whose fields the files carry all differ from a new device's and from
// each other; `n` keeps the devices apart.
TGranitClient& addGranitDevice(TGranitClients& clients, bool slave, quint8 proto, int n)
{
    // The side is set before SetDefaults, and every field set below replaces what the defaults
    // gave.
    TGranitClient& d = *clients.Add();
    d.SetSlave(slave);
    d.SetDefaults();
    d.SetProto(proto);
    // The flags are added with OR to whatever SetDefaults left. kSporadicGranit is added only for
    // protocol 3.
    d.SetFlags(d.Flags() | TGranitClient::kNoModemProto | TGranitClient::kListen | TGranitClient::kTuCode91 |
               TGranitClient::kAllowOfflineTU | (proto == 3 ? TGranitClient::kSporadicGranit : 0));
    // Each value is offset by n so that two devices never share it: n = 1 gives address 41 and
    // timeout 6101, and n = 2 gives 42 and 6102.
    d.SetAddress(quint8(40 + n));
    d.SetResponseTimeout(6100 + n);
    d.SetRetryCount(quint8(7 + n));
    d.SetTSIecAddr(6200 + n);
    d.SetTITIecAddr(6300 + n);
    d.SetTUIecAddr(6400 + n);
    d.SetOnlineIecAddr(6500 + n);
    d.SetTSPollPeriod(66000 + n);
    d.SetTITPollPeriod(67000 + n);
    // The meander and preamble strings include n, for example "A1B2C3", "3C4D5E61" and "F1" for n
    // = 1.
    d.SetMeandrIn(QStringLiteral("A%1B2C3").arg(n));
    d.SetMeandrOut(QStringLiteral("3C4D5E6%1").arg(n));
    d.SetMessPreamble(QStringLiteral("F%1").arg(n));
    d.SetLinkTimeout(680 + n);
    return d;
}

// Two IEC peers of one side, filled by the property tables and brought into what the files hold.
void addIecPeers(TIecClients& clients, bool lan)
{
    // The seeds are 100 and 200 for LAN peers and 150 and 250 for serial ones, so peers of the two
    // sides stay apart. The setters after the fill replace the fill's values for these fields.
    for (int n = 1; n <= 2; ++n) {
        TIecClient& c = *clients.Add();
        fillWithDistinctValues(c, 100 * n + (lan ? 0 : 50), 2);
        // Lan and Slave are set after the fill, so the fill cannot change the side or the slave
        // flag.
        c.SetLan(lan);
        c.SetSlave(true);
        // Main addresses are 10.4.0.n and reserve addresses are 10.5.0.n.
        c.SetIP(QStringLiteral("10.4.0.%1").arg(n));
        c.SetIPReserve(QStringLiteral("10.5.0.%1").arg(n));
        c.SetAddr(3000 + n);
        c.SetIO(20 + n);
        c.SetRetries(30 + n);
        c.SetTimeo(4000 + n);
        c.SetTimeFmt(50 + n);
        // The value is cast to quint8, because the setter takes a single byte.
        c.SetIecAckReceiveTimeout(quint8(40 + n));
        // Two bits each: every size from 1 to 4, none the new peer's.
        c.SetFldCmn(2);
        c.SetFldObj(1);
        c.SetFldCot(4);
        c.SetFldLnk(3);
        // Both flags are forced to false after the fill, so the fill's values for them do not
        // stand.
        c.SetPollOnControllerStart(false);
        c.SetTransparentPoll(false);
        // Each queue gets its own type, counting up from QUEUE_TIT: queue 0 is QUEUE_TIT and queue
        // 1 is QUEUE_TIT + 1.
        for (int q = 0; q < c.QueueParams().Count(); ++q)
            c.QueueParams().Items(q)->SetQueueType(TQueueType(QUEUE_TIT + q));
    }
}

// The static_cast is not checked, so the caller must name the real item type of the list.
template <typename Item> void forEach(TCollection& list, const std::function<void(Item&)>& action)
{
    for (int i = 0; i < list.Count(); ++i)
        action(static_cast<Item&>(*list.Items(i)));
}

// Each case is one row of the round-trip table. The same lists lambda runs on the source and on
// the target, so both give their collections in the same order and can be compared index by index.
struct Case
{
    // This label appears in SCOPED_TRACE when the case fails.
    const char* what;
    // All of these files are added to one TDownloadedParams and imported in a single call.
    std::vector<ParamFileId> files;
    // Fills the lists with distinct values that the files hold.
    std::function<void(TTervix&)> setup;
    // The collections this returns are compared pairwise between source and target, and checked
    // for distinct fields.
    std::function<std::vector<TCollection*>(TTervix&)> lists;
    // Item fields the files do not carry: left out of the fixture check, new items' values read back.
    QStringList notCarried = {};
    // Fields that some items must hold at a new item's value to travel at all: left out of the check.
    QStringList sameAsNew = {};
    // What the files carry in another form, as the readers give it back.
    std::function<void(TTervix&)> readBack = noChange;
};

} // namespace

TEST(ParamFileItems, EveryCarriedFieldOfEveryItemTravelsOnItsOwn)
{
    // Each setup overrides fill values that a file could not hold as filled, such as addresses,
    // flags and counts.
    const Case cases[] = {
        {"subscr.dat",
         {kSubscrDat},
         [](TTervix& t) {
             fillWithDistinctValues(t.Subscribers(), 10, 2);
             int n = 0;
             forEach<TSubscriber>(t.Subscribers(), [&](TSubscriber& s) {
                 s.SetIP(QStringLiteral("10.1.2.%1").arg(++n));
                 s.SetPort(20000 + n);
                 // Disabled is in notCarried, so the target keeps a new item's value for it. Both
                 // flags are fixed here instead of taken from the fill.
                 s.SetDisabled(false);
                 s.SetSubscribeAll(false);
                 forEach<TSubscription>(s.Subscriptions(), [&](TSubscription& r) {
                     r.SetStartingAddress(100 * ++n + 1);
                     r.SetCount(100 * n + 2);
                 });
             });
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.Subscribers()}; },
         {"Name", "Disabled"}},
        {"modbus.dat",
         {kModbusDat},
         [](TTervix& t) {
             fillWithDistinctValues(t.Modbus().Devices(), 20, 2);
             // Disabled is not carried, so every device is set to the value a new device reads
             // back with.
             forEach<TModbusDevice>(t.Modbus().Devices(), [](TModbusDevice& d) { d.SetDisabled(false); });
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.Modbus().Devices()}; },
         {"Disabled"}},
        {"modbustcp.dat",
         {kModbusTcpDat},
         [](TTervix& t) {
             fillWithDistinctValues(t.ModbusTCPDevices(), 30, 2);
             int n = 0;
             forEach<TModbusTCPDevice>(t.ModbusTCPDevices(), [&](TModbusTCPDevice& d) {
                 d.SetIP(QStringLiteral("10.3.2.%1").arg(++n));
             });
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.ModbusTCPDevices()}; },
         {}},
        {"tm800a.dat, the first device",
         {kTm800aDat},
         [](TTervix& t) {
             // Only one device is added, and every one of its fields is given a value of its own.
             TTM800ADevice& d = *t.Tm800aDevices().Add();
             d.SetPacketRecvTimeout(1201);
             d.SetLinkTimeout(37);
             d.SetPacketSendPeriod(1202);
             d.SetNoModemProto(true);
             d.SetLinkStateIecAddr(3101);
             d.SetDgmCounterIecAddr(3102);
             d.SetErrCounterIecAddr(3103);
             d.SetReserveMaster(true);
             d.SetReserveEnablePause(7001);
             // Each list is written TS cycles first.
             for (TTM800ASCycles* cycles : {&d.RecvSCycles(), &d.SendSCycles()}) {
                 for (const bool ts : {true, true, false}) {
                     TTM800ASCycle& cycle = *cycles->Add();
                     cycle.SetTsType(ts);
                     cycle.SetSCNumber(quint8(10 + cycles->Count()));
                     cycle.SetIecAddr(quint32(4000 + 10 * cycles->Count() + (cycles == &d.SendSCycles())));
                 }
             }
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.Tm800aDevices()}; },
         {},
         {"ReserveSlave", "TsType"}},
        {"tm512.dat, the first device",
         {kTm512Dat},
         [](TTervix& t) {
             // TsGroupEnabled and TITGroupEnabled are in sameAsNew, so they stay at a new device's
             // values and are left out of the distinctness check.
             TTM512Device& d = *t.Tm512Devices().Add();
             d.SetSlaveMode(true);
             d.SetPacketRecvTimeout(1401);
             d.SetLinkTimeout(41);
             d.SetPacketSendPeriod(1402);
             d.SetNoModemProtoTx(true);
             d.SetNoModemProtoRx(false);
             d.SetLinkStateIecAddr(3201);
             d.SetDgmCounterIecAddr(3202);
             d.SetErrCounterIecAddr(3203);
             d.SetTsGroupCount(61);
             d.SetTsGroupStartAddress(3301);
             d.SetTITGroupCount(62);
             d.SetTITGroupStartAddress(3302);
             d.SetStopOnIec104(true);
             d.SetIecWait(3401);
             d.SetStopOnTsCondition(true);
             d.SetTsConditionAddress(3402);
             d.SetTsConditionValue(63);
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.Tm512Devices()}; },
         {},
         {"TsGroupEnabled", "TITGroupEnabled"}},
        {"icp.dat, the first module",
         {kIcpDat},
         [](TTervix& t) {
             TIcpDevice& d = *t.IcpDevices().Add();
             d.SetRecvTimeout(1501);
             d.SetLinkTimeout(1502);
             d.SetLinkStateIecAddr(3501);
             d.SetTitIecAddr(3502);
             // Channel 1 gets scale 1.5 and Ap 10.125, and channel 2 gets 2.5 and 10.25. These
             // halves and eighths are exact binary fractions, so they compare equal after a round
             // trip.
             for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel) {
                 d.SetTitScale(channel, 0.5 + channel);
                 d.SetTitAp(channel, 10 + channel / 8.0);
             }
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.IcpDevices()}; },
         {},
         {"LinkStateIecAddrIsSet"}},
        {"konus.dat",
         {kKonusDat},
         [](TTervix& t) {
             // The counter n is shared by each device and its groups. The first device gets
             // DataTopicalTime 4000001, and its first TS group gets GrpNum 102.
             fillWithDistinctValues(t.KonusDevices(), 40, 2);
             int n = 0;
             forEach<TKonus>(t.KonusDevices(), [&](TKonus& d) {
                 d.SetDataTopicalTime(4000000 + ++n);
                 for (TKonusGroups* groups : {&d.TSGroups(), &d.TITGroups(), &d.TUGroups()})
                     forEach<TKonusGroup>(*groups, [&](TKonusGroup& g) { g.SetGrpNum(quint16(100 + ++n)); });
             });
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.KonusDevices()}; }},
        {"konpu.dat",
         {kKonPuDat},
         [](TTervix& t) {
             // The two group lists use seeds 50 and 60, so their items never share values.
             fillWithDistinctValues(t.KonusPuPu().TSGroups(), 50, 2);
             fillWithDistinctValues(t.KonusPuPu().TITGroups(), 60, 2);
         },
         [](TTervix& t) {
             return std::vector<TCollection*>{&t.KonusPuPu().TSGroups(), &t.KonusPuPu().TITGroups()};
         }},
        {"tk113.dat",
         {kTk113Dat},
         [](TTervix& t) {
             // The four lists get seeds 70 to 100. ExecTime is then replaced by 30001, 30002 and
             // so on, which stays below the 32768 that the tk113 writer refuses.
             TTK113& tk = t.TK113();
             fillWithDistinctValues(tk.TsGroups(), 70, 2);
             fillWithDistinctValues(tk.TITGroups(), 80, 2);
             fillWithDistinctValues(tk.TIIGroups(), 90, 2);
             fillWithDistinctValues(tk.TuTable(), 100, 2);
             int n = 0;
             forEach<TTK113TuRecord>(tk.TuTable(),
                                     [&](TTK113TuRecord& r) { r.SetExecTime(quint16(30000 + ++n)); });
         },
         [](TTervix& t) {
             TTK113& tk = t.TK113();
             return std::vector<TCollection*>{&tk.TsGroups(), &tk.TITGroups(), &tk.TIIGroups(),
                                              &tk.TuTable()};
         },
         {"Desctription"}},
        {"granit.dat, the master side",
         {kGranitDat},
         [](TTervix& t) {
             // These list-level settings are what granit.dat holds for the controller as a whole.
             // The devices follow, with protocol 3 first and then protocol 0.
             TGranitClients& g = t.GranitClients();
             g.SetWaitModemAck(true);
             g.SetIsPauseAfterTxEnabled(true);
             g.SetPauseAfterTx(150);
             g.SetMasterCommonPollTS(true);
             g.SetMasterCommonPollPeriod(60000);
             for (const quint8 proto : {quint8(3), quint8(0)}) {
                 // The value of n is g.Count() + 1, so the first device gets 1 and the second gets
                 // 2.
                 TGranitClient& d = addGranitDevice(g, false, proto, g.Count() + 1);
                 for (int afb = 0; afb < 16; ++afb)
                     d.AfbMapTS().Add()->SetValue(101 + afb + 20 * g.Count());
                 // Two pairs of a cell and the only pair of another, in the order the table lists them.
                 for (const auto& [source, local, count] : {std::tuple{2, 5, 9}, {2, 17, 16}, {14, 3, 12}}) {
                     TAddressMapItem& item = *d.AfbMapTI().Add();
                     item.SetSourceAddress(source);
                     item.SetLocalAddress(local);
                     // g.Count() after Add is 1 or 2. So the first device gets counts 8, 15 and
                     // 11, and the second gets 9, 16 and 12. Input group 17 with output group 16
                     // is the largest pair the controller reads.
                     item.SetCount(count + g.Count() - 2);
                     item.SetSourceBitNo(1);
                     item.SetLocalBitNo(2);
                     item.SetSource(QStringLiteral("x"));
                 }
             }
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.GranitClients()}; },
         {"SourceBitNo", "LocalBitNo", "Source"},
         {"Slave", "DisableTsPoll", "DisableTITPoll", "MeandrInEmpty", "MeandrOutEmpty",
          "MessPreambleEmpty"}},
        {"grankp.dat, the KP side",
         {kGranKpDat},
         [](TTervix& t) {
             // On the KP side both devices are slaves, with protocols 0 and 3. Many master fields
             // are not carried by grankp.dat and are listed below.
             TGranitClients& g = t.GranitClients();
             g.SetWaitModemAck(true);
             g.SetIsPauseAfterTxEnabled(true);
             g.SetPauseAfterTx(150);
             addGranitDevice(g, true, 0, 1);
             addGranitDevice(g, true, 3, 2);
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.GranitClients()}; },
         {"ResponseTimeout", "RetryCount", "TUIecAddr", "OnlineIecAddr", "DisableTsPoll", "TSPollPeriod",
          "DisableTITPoll", "TITPollPeriod", "MeandrOut", "MeandrOutEmpty", "LinkTimeout", "AfbMapTS",
          "AfbMapTI"},
         {"MeandrInEmpty", "MessPreambleEmpty"}},
        {"kompas.dat",
         {kKompasDat},
         [](TTervix& t) {
             // The two devices get blocks 3 and 7, both inside the 1 to 9 range accepted in poll
             // mode. Every other field is offset by n.
             for (int n = 1; n <= 2; ++n) {
                 TKompasDevice& d = *t.Kompas().Devices().Add();
                 d.SetName(QStringLiteral("Alpha%1").arg(n));
                 d.SetAddress(quint8(20 + n));
                 d.SetNumGroupTS(2);
                 d.SetNumGroupTIT(5);
                 d.SetNumGroupTII(6);
                 d.SetNumGroupsTu(1);
                 d.SetBlock(n == 1 ? 3 : 7);
                 d.SetBlockCount(n == 1 ? 4 : 3);
                 d.SetTimeoutTS(610000 + n);
                 d.SetTimeoutTIT(620000 + n);
                 d.SetTimeoutTII(630000 + n);
                 d.SetSuspendCount(quint8(10 + n));
                 d.SetSuspendPeriod(11000 + n);
                 d.SetDiagPeriod(12000 + n);
                 d.SetDeadband(quint16(40 + n));
                 d.SetOnlineTime(640000 + n);
                 d.SetWriteTimeout(quint16(5100 + n));
                 d.SetFlags(
                     quint8((1u << KompasFlagNoTsArray) | (1u << KompasFlagPunu) | (1u << KompasFlagKpPuNu)));
                 d.TSInversions().SetValues({1, 9, 12 + n});
                 d.Controls().SetValues({3, 0, 5, 0, 0, 0, 0, 12 + n});
                 for (int k = 1; k <= 2; ++k) {
                     TKompasKPNUInfoItem& info = *d.KPNUInfo().Add();
                     // m is 11, 12, 21 and 22 across the four entries. Every derived value then
                     // fits its field: Dir3 at most 162 in a byte, and Host1 at least -322 in a
                     // signed 16-bit field.
                     const int m = 10 * n + k;
                     info.SetTUChannel(quint16(100 + m));
                     info.SetChannelCount(quint16(200 + m));
                     info.SetHost1(qint16(-300 - m));
                     info.SetHost2(qint16(400 + m));
                     info.SetHost3(qint16(-500 - m));
                     info.SetDir1(quint8(m));
                     info.SetDir2(quint8(m + 70));
                     info.SetDir3(quint8(m + 140));
                     info.SetKPAddress(quint8(m + 30));
                     info.SetKPTUChannel(quint16(m + 180));
                 }
                 d.SetEnableMtsAfterTu(true);
                 d.SetMtsAfterTuPause(2500 + n);
             }
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.Kompas().Devices()}; },
         {"StartingAddressTS", "StartingAddressTIT", "StartingAddressTII", "ConnectAddress", "SuccessAddress",
          "FailAddress", "DiagAddress", "Disabled"}},
        {"aist.dat, both maps",
         {kAistDat},
         [](TTervix& t) {
             // One counter n runs 1 to 6 across both maps. The conversion 1 + n % 6 gives 2, 3, 4,
             // 5, 6 and then 1, so every conversion value is used.
             t.Aist().SetMode(AistModeClientServer);
             int n = 0;
             for (TAistAddressMap* map : {&t.Aist().AddressMap(), &t.Aist().AddressMapRecv()}) {
                 for (int k = 0; k < 3; ++k) {
                     ++n;
                     TAistAddressEntry& e = *map->Add();
                     e.SetAistAddress(quint8(30 + n));
                     e.SetAistBit(quint8(n));
                     e.SetSource(QString::number(0x13000 + n));
                     e.SetConversion(TAistConversion(1 + n % 6));
                     e.SetSourceAddress(quint16(900 + n));
                     e.SetSourceAddress2(quint16(950 + n));
                     e.SetSourceBit(quint8(70 + n));
                     e.SetComment(QStringLiteral("'%1").arg(n));
                 }
             }
         },
         [](TTervix& t) {
             return std::vector<TCollection*>{&t.Aist().AddressMap(), &t.Aist().AddressMapRecv()};
         },
         {"SourceAddress", "SourceAddress2", "SourceBit", "Comment"},
         {"SourceType"}},
        {"iec104.dat, the LAN peers",
         {kIec104Dat},
         [](TTervix& t) { addIecPeers(t.IecClients(), true); },
         [](TTervix& t) { return std::vector<TCollection*>{&t.IecClients()}; },
         {"IO", "Retries", "Timeo", "SuspendwoReply", "SuspendTime", "Source", "SourceBitNo", "LocalBitNo"},
         {"Lan"}},
        {"iec101.dat, the serial peers",
         {kIec101Dat},
         [](TTervix& t) {
             // These are serial peers, together with the iec101-level list settings that the file
             // also carries.
             addIecPeers(t.IecClients(), false);
             t.IecClients().SetSimpleMode(true);
             t.IecClients().SetActivePeriod(71);
             t.IecClients().SetPassivePeriod(72);
             t.IecClients().SetPauseTime(73);
             t.IecClients().SetTuWorkTime(74);
         },
         [](TTervix& t) { return std::vector<TCollection*>{&t.IecClients()}; },
         {"IP",
          "Port",
          "IPReserve",
          "PortReserve",
          "UseIPReserve",
          "IecMaxSendK",
          "IecMaxReceiveW",
          "IecConnectionWait",
          "IecTestTime",
          "IecAckReceiveTimeout",
          "IecAckSendTime",
          "Iec104ForceSendAck",
          "StopIec104ByTK113",
          "StopIec104ByTM800A",
          "GenerateTS",
          "GenTSAddr",
          "GenTSVal",
          "GenTSPause",
          "GenerateReserveTS",
          "GenReserveTSAddr",
          "GenReserveTSVal",
          "GenReserveTSPause",
          "Source",
          "SourceBitNo",
          "LocalBitNo"}},
    };
    // Each case uses a new collection, so controllers from earlier cases cannot affect it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        // A field that held the same value as another could swap with it unnoticed. So every field
        // except the excluded ones must be distinct across the list's items.
        for (TCollection* list : c.lists(source))
            EXPECT_EQ(itemFieldsNotDistinct(*list, c.notCarried + c.sameAsNew).toStdString(), "");

        TDownloadedParams params;
        for (const ParamFileId& file : c.files)
            params.Add(QString::fromLatin1(file.name),
                       std::make_unique<TDataFile>(writeParamFile(source, file)));
        TTervix& target = *tervixs.Add();
        QStringList log;
        // The target is a newly added controller, so every field the files do not carry keeps a
        // new item's value.
        target.LoadDownloadedParams(params, &log);
        // An empty log means every file was read without failure.
        EXPECT_EQ(log, QStringList());

        // readBack runs after the files were written, so it changes only what the source is
        // compared as.
        c.readBack(source);
        const std::vector<TCollection*> written = c.lists(source);
        const std::vector<TCollection*> read = c.lists(target);
        for (size_t i = 0; i < written.size(); ++i) {
            // The fields the files do not carry are reset to new-item values on the written side,
            // which is what the target kept.
            resetItemFields(*written[i], c.notCarried);
            EXPECT_EQ(propertyDifference(*written[i], *read[i]).toStdString(), "");
        }
    }
}

// Section n of the IEC files came with version n: a file of exactly that version (the current file cut
// after the section, its version word set) reads the section and none after it.
TEST(IecFiles, EachVersionReadsTheSectionsItBrought)
{
    // Each section is a block of bytes that came with its version, together with a test of whether
    // the target read it.
    struct Section
    {
        int number;
        // The size is in bytes and is trimmed off the file's end when the version predates the
        // section.
        int size; // of the section for the two filled peers
        // The section's field of the first peer (or of the list) came from the file.
        std::function<bool(const TIecClients& source, const TIecClients& read)> taken;
    };
    using Peers = const TIecClients&;
    // Every check looks only at the first peer, except section 8 of iec101, which checks the list.
    const auto first = [](Peers peers) -> const TIecClient& { return *peers.Items(0); };
    const auto counterPoll = [&](Peers s, Peers r) {
        return first(r).PerRefrCounter() == first(s).PerRefrCounter();
    };
    // The target's first peer must read exactly two queues.
    const auto queues = [&](Peers, Peers r) { return first(r).QueueParams().Count() == 2; };
    const auto mapOut = [&](Peers, Peers r) { return first(r).MapMasterOut().Count() == 2; };
    const auto flagC = [&](Peers s, Peers r) {
        return first(r).PollOnControllerStart() == first(s).PollOnControllerStart();
    };
    const struct
    {
        const char* what;
        ParamFileId file;
        bool lan;
        quint16 oldest;
        quint16 newest; // the current version (section 12 of iec104.dat holds nothing and has no row)
        std::vector<Section> sections;
    } files[] = {
        {"iec104.dat",
         kIec104Dat,
         true,
         1,
         TIecClients::GetIec104Version(),
         {{2, 8, counterPoll},
          {3, 68, queues},
          {4, 52, mapOut},
          {5, 4, [&](Peers s, Peers r) { return first(r).Addr() == first(s).Addr(); }},
          {6, 18, [&](Peers s, Peers r) { return first(r).IecAckSendTime() == first(s).IecAckSendTime(); }},
          {7, 4, [&](Peers s, Peers r) { return first(r).GenerateTS() == first(s).GenerateTS(); }},
          {8, 14, [&](Peers s, Peers r) { return first(r).PortReserve() == first(s).PortReserve(); }},
          {9, 18, [&](Peers s, Peers r) { return first(r).GenTSPause() == first(s).GenTSPause(); }},
          {10, 4, flagC},
          {11, 18,
           [&](Peers s, Peers r) { return first(r).GenReserveTSPause() == first(s).GenReserveTSPause(); }}}},
        {"iec101.dat",
         kIec101Dat,
         false,
         3,
         TIecClients::GetIec101Version(),
         {{4, 8, counterPoll},
          {5, 20, [&](Peers s, Peers r) { return first(r).SuspendTime() == first(s).SuspendTime(); }},
          {6, 68, queues},
          {7, 52, mapOut},
          {8, 4, [](Peers s, Peers r) { return r.TuWorkTime() == s.TuWorkTime(); }},
          {9, 4, flagC}}},
    };
    // Each file is written once at its current version and then cut down for every older version.
    for (const auto& f : files) {
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        // The same peers and list settings are used for both files, so one fixture serves both.
        addIecPeers(source.IecClients(), f.lan);
        source.IecClients().SetSimpleMode(true);
        source.IecClients().SetActivePeriod(71);
        source.IecClients().SetTuWorkTime(74);
        const QByteArray current = writeParamFile(source, f.file);
        for (quint16 version = f.oldest; version <= f.newest; ++version) {
            SCOPED_TRACE(std::string(f.what) + " version " + std::to_string(version));
            // This sums the sizes of all sections newer than the version. For iec104 version 1
            // that is every section from 2 to 11, 208 bytes. For iec101 version 8 it is only
            // section 9, 4 bytes.
            qsizetype later = 0;
            for (const Section& s : f.sections)
                later += s.number > version ? s.size : 0;
            QByteArray bytes = current.left(current.size() - later);
            // Only the low byte of the little-endian version word is set. The high byte stays as
            // the current file wrote it.
            bytes[0] = char(version);
            TTervix& target = *tervixs.Add();
            EXPECT_EQ(importParamFile(target, f.file.name, bytes), QStringList());
            // Both peers are read in every version, because only later sections are cut.
            ASSERT_EQ(target.IecClients().Count(), 2);
            // A section must be read exactly when its number is at most the version.
            for (const Section& s : f.sections)
                EXPECT_EQ(s.taken(source.IecClients(), target.IecClients()), s.number <= version)
                    << "section " << s.number;
        }
    }
}

#include "model/tervix.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Every field of every item that a parameter file carries, each holding a value of its own, comes back
// from the file into its own item and field. The item lists are filled by the property tables and then
// brought into what each file can hold; the fixture is checked to keep its fields apart.

namespace {

// Every item of the list and of the lists below it.
void forEachItem(TCollection& list, const std::function<void(TCollectionItem&)>& action)
{
    for (int i = 0; i < list.Count(); ++i) {
        TCollectionItem& item = *list.Items(i);
        action(item);
        for (const TPropInfo* p : item.classInfo().properties()) {
            if (p->kind == TPropKind::Object) {
                if (auto* nested = dynamic_cast<TCollection*>(&p->object(item)))
                    forEachItem(*nested, action);
            }
        }
    }
}

// The named fields of every item get the values of a new item: what a file does not carry comes back so.
void resetFields(TCollection& list, const QStringList& names)
{
    forEachItem(list, [&](TCollectionItem& item) {
        const std::unique_ptr<TCollectionItem> fresh =
            item.classInfo().createItem ? item.classInfo().createItem(nullptr)
                                        : item.Collection()->ItemClass().createItem(nullptr);
        for (const TPropInfo* p : item.classInfo().properties()) {
            if (!p->writable || !names.contains(p->name))
                continue;
            switch (p->kind) {
            case TPropKind::String:
                p->setStr(item, p->getStr(*fresh));
                break;
            case TPropKind::Double:
                p->setFloat(item, p->getFloat(*fresh));
                break;
            case TPropKind::IntList:
                p->setList(item, p->getList(*fresh));
                break;
            case TPropKind::Object:
                break;
            default:
                p->setOrd(item, p->getOrd(*fresh));
                break;
            }
        }
    });
}

template <typename Item> void forEach(TCollection& list, const std::function<void(Item&)>& action)
{
    for (int i = 0; i < list.Count(); ++i)
        action(static_cast<Item&>(*list.Items(i)));
}

struct Case
{
    const char* what;
    std::vector<ParamFileId> files;
    // Fills the lists with distinct values that the files hold.
    std::function<void(TTervix&)> setup;
    std::function<std::vector<TCollection*>(TTervix&)> lists;
    // Item fields the files do not carry: left out of the fixture check, new items' values read back.
    QStringList notCarried;
    // Fields that some items must hold at a new item's value to travel at all: left out of the check.
    QStringList sameAsNew;
    // What the files carry in another form, as the readers give it back.
    std::function<void(TTervix&)> readBack = noChange;
};

} // namespace

TEST(ParamFileItems, EveryCarriedFieldOfEveryItemTravelsOnItsOwn)
{
    const Case cases[] = {
        {"subscr.dat",
         {kSubscrDat},
         [](TTervix& t) {
             fillWithDistinctValues(t.Subscribers(), 10, 2);
             int n = 0;
             forEach<TSubscriber>(t.Subscribers(), [&](TSubscriber& s) {
                 s.SetIP(QStringLiteral("10.1.2.%1").arg(++n));
                 s.SetPort(20000 + n);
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
             fillWithDistinctValues(t.KonusPuPu().TSGroups(), 50, 2);
             fillWithDistinctValues(t.KonusPuPu().TITGroups(), 60, 2);
         },
         [](TTervix& t) {
             return std::vector<TCollection*>{&t.KonusPuPu().TSGroups(), &t.KonusPuPu().TITGroups()};
         }},
        {"tk113.dat",
         {kTk113Dat},
         [](TTervix& t) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        for (TCollection* list : c.lists(source))
            EXPECT_EQ(itemFieldsNotDistinct(*list, c.notCarried + c.sameAsNew).toStdString(), "");

        TDownloadedParams params;
        for (const ParamFileId& file : c.files)
            params.Add(QString::fromLatin1(file.name),
                       std::make_unique<TDataFile>(writeParamFile(source, file)));
        TTervix& target = *tervixs.Add();
        QStringList log;
        target.LoadDownloadedParams(params, &log);
        EXPECT_EQ(log, QStringList());

        c.readBack(source);
        const std::vector<TCollection*> written = c.lists(source);
        const std::vector<TCollection*> read = c.lists(target);
        for (size_t i = 0; i < written.size(); ++i) {
            resetFields(*written[i], c.notCarried);
            EXPECT_EQ(propertyDifference(*written[i], *read[i]).toStdString(), "");
        }
    }
}

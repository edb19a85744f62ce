// Every page against a controller read back from files whose every field holds the lowest, or the highest,
// value its reader takes: shown and applied without an edit, the page leaves the controller writing the
// files it sent, byte for byte. A value a page cannot hold is refused naming its field, never changed.

#include "app/trxkinds.h"
#include "model/kompas.h"
#include "model/servers.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/modelfill.h"
#include "support/pageharness.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A controller of a document that also holds the data supplier its sources name.
struct ReadBackDocument
{
    ReadBackDocument()
    {
        TTervix& supplier = *controllers.Add();
        supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
        TKompasDevice& device = *supplier.Kompas().Devices().Add();
        device.SetName(QStringLiteral("D1"));
        device.SetStartingAddressTS(2000);
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
};

// One of everything the files carry, a Granit KP included.
void fillFilesOfEveryPage(TTervix& t)
{
    fillEveryParamBlock(t);
    t.GranitClients().Add()->SetSlave(true);
    t.Modbus().Devices().Items(0)->Subscrs().Add();
}

struct PageRow
{
    const char* name;
    int kind;
    // The object shown, when not the one the kind's folder shows first.
    std::function<TPersistent*(TTervix&)> object = {};
    // What the page says of a value it cannot hold, at the lowest and at the highest end; empty where it
    // takes every value.
    QString refusedLowest = {};
    QString refusedHighest = {};
};

const PageRow kPages[] = {
    {"Controller", TrxKind::Tervix},
    {"SerialPort", TrxKind::CommPort},
    {"Modem", TrxKind::Modem},
    {"Subscriber", TrxKind::Subscriber},
    {"Subscription", TrxKind::Subscription},
    {"Server", TrxKind::Server},
    {"ServersList", TrxKind::ServersList},
    {"ClientSubscription", TrxKind::ClientSubscr},
    {"ClientSubscriptionMap", TrxKind::ClientSubscr,
     [](TTervix& t) -> TPersistent* { return t.Servers().Items(0)->Subscrs().Items(1); }},
    {"Kompas", TrxKind::KompasRoot},
    {"KompasDevice", TrxKind::KompasDevice},
    {"ModbusDevice", TrxKind::ModbusDevice},
    {"ModbusSubscription", TrxKind::ModbusSubscription},
    {"ModbusTcp", TrxKind::ModbusTCPDevice},
    {"ServersConversion", TrxKind::ServerConv},
    {"Aist", TrxKind::Aist},
    {"Granit", TrxKind::GranitRoot},
    {"GranitPu", TrxKind::GranitPU},
    {"GranitKp", TrxKind::GranitKP},
    {"Iec", TrxKind::IecRoot},
    {"IecDevice", TrxKind::IecDevice},
    {"IecDeviceSecond", TrxKind::IecDevice,
     [](TTervix& t) -> TPersistent* { return t.IecClients().Items(1); }},
    {"Tk113", TrxKind::TK113},
    {"Konus", TrxKind::KonusRoot},
    {"KonusPu", TrxKind::KonusPu},
    {"KonusPuPu", TrxKind::KonusPuPu},
    {"TM800A", TrxKind::TM800ADevice},
    {"TM512", TrxKind::TM512Device},
    {"Icp", TrxKind::IcpDevice},
};

// Every page kind in one test: the files are built once, at either end, and checked to be what they claim
// (every file but common.dat, which holds fixed words only, moved from where it started, and both sets
// written back unchanged by a controller that reads them without a page).
TEST(ReadBackSweepTest, EveryPageAppliedWithoutAnEditWritesTheFilesReadBack)
{
    for (const bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        ReadBackDocument start;
        fillFilesOfEveryPage(*start.t);
        const TParamFiles base = writeParamFiles(*start.t);
        const TParamFiles files = extremeParamFiles(*start.t, highest);
        ASSERT_EQ(files.keys(), base.keys());
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (it.key() != QStringLiteral("common.dat")) {
                EXPECT_NE(files.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        {
            ReadBackDocument readBack;
            ASSERT_EQ(importParamFiles(*readBack.t, files), QStringList{});
            ASSERT_EQ(differingFiles(files, writeParamFiles(*readBack.t)), QStringList{});
        }

        for (const PageRow& row : kPages) {
            SCOPED_TRACE(row.name);
            ReadBackDocument doc;
            ASSERT_EQ(importParamFiles(*doc.t, files), QStringList{});
            TPersistent* object = row.object ? row.object(*doc.t) : PageObject(*doc.t, row.kind);
            ASSERT_NE(object, nullptr);
            PageHarness h;
            ASSERT_NE(h.Bind<TPropertyFrame>(row.kind, object), nullptr);
            h.frame()->SetPageModified(true);
            const QString refusal = highest ? row.refusedHighest : row.refusedLowest;
            const bool applied = h.Apply();
            EXPECT_EQ(applied, refusal.isEmpty());
            EXPECT_EQ(h.errors(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
            // Applied or refused, the files come out as they were read back.
            EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
        }
    }
}

} // namespace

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
#include <map>
#include <ostream>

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

// The files of a controller holding one of everything, every field at one end of what its reader takes.
const TParamFiles& extremeFiles(bool highest)
{
    static std::map<bool, TParamFiles> files;
    if (!files.count(highest)) {
        ReadBackDocument doc;
        fillFilesOfEveryPage(*doc.t);
        files[highest] = extremeParamFiles(*doc.t, highest);
    }
    return files[highest];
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

void PrintTo(const PageRow& row, std::ostream* os)
{
    *os << row.name;
}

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

class ReadBackSweepTest : public ::testing::TestWithParam<PageRow>
{
};

TEST_P(ReadBackSweepTest, ApplyWithoutAnEditWritesTheFilesReadBack)
{
    const PageRow& row = GetParam();
    for (const bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        const TParamFiles& files = extremeFiles(highest);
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
        // A refused apply stores nothing that would change a file.
        if (!applied)
            h.Cancel();
        EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, ReadBackSweepTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PageRow>& info) {
                             return std::string(info.param.name);
                         });

// The sweep's files are what they claim: every field that is no part of the layout is moved, and both sets
// come back unchanged from a controller that reads and writes them without a page.
TEST(ReadBackSweepFiles, ExtremeFilesReadBackAndWriteUnchanged)
{
    for (const bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        ReadBackDocument doc;
        fillFilesOfEveryPage(*doc.t);
        const TParamFiles base = writeParamFiles(*doc.t);
        const TParamFiles& files = extremeFiles(highest);
        EXPECT_EQ(files.keys(), base.keys());
        ReadBackDocument readBack;
        ASSERT_EQ(importParamFiles(*readBack.t, files), QStringList{});
        EXPECT_EQ(differingFiles(files, writeParamFiles(*readBack.t)), QStringList{});
        // Each file has moved from where it started, but common.dat, which holds fixed words only.
        for (auto it = base.begin(); it != base.end(); ++it)
            if (it.key() != QStringLiteral("common.dat"))
                EXPECT_NE(files.value(it.key()), it.value()) << it.key().toStdString();
    }
}

} // namespace

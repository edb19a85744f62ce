/*
 * Checks the Granit device model through its collection, which creates each device with Add. The
 * tests cover the order and kind of each property table entry and the defaults a device takes for
 * its side. They check the Flags layout: 0x20 follows protocol 4, each accessor owns its own bit,
 * and the 0x40/0x80 pair encodes the TU mode. They also cover protocol names and reverse lookups,
 * display names, the shared settings word, what removing one side resets, and deep copying through
 * Assign.
 */
#include "model/granit.h"
#include "model/proptable.h"
#include "support/modelfill.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Collects names in table order, so the comparisons below check the order and not only the set.
QStringList propertyNames(const TClassInfo& info)
{
    QStringList names;
    for (const TPropInfo* p : info.properties())
        names << p->name;
    return names;
}

// Applies ordinal values the way the document reader does: in table order.
void applyInDocumentOrder(TPersistent& object, const std::map<QString, qint64>& values)
{
    // Walks the class's table rather than the map, so values are set in table order; names missing
    // from the map are left as they are.
    for (const TPropInfo* p : object.classInfo().properties())
        if (const auto it = values.find(p->name); it != values.end())
            p->setOrd(object, it->second);
}

class GranitFixture : public ::testing::Test
{
protected:
    // The side is set before SetDefaults because the defaults depend on it (a KP-side device gets
    // protocol 2). The address goes last so the defaults do not overwrite it.
    TGranitClient* add(bool slave, quint8 address)
    {
        TGranitClient* c = clients.Add();
        c->SetSlave(slave);
        c->SetDefaults();
        c->SetAddress(address);
        return c;
    }
    // Addresses in collection order, so the removal tests see both which devices survive and their
    // order.
    QList<int> addresses() const
    {
        QList<int> result;
        for (int i = 0; i < clients.Count(); ++i)
            result << clients.Items(i)->Address();
        return result;
    }

    TGranitClients clients;
};

} // namespace

TEST(GranitModel, PropertyTablesFollowDocumentOrder)
{
    EXPECT_EQ(
        propertyNames(TGranitClients::staticClassInfo()),
        (QStringList{"IsPauseAfterTxEnabled", "PauseAfterTx", "MasterEmptyCommonPoll", "MasterCommonPollTS",
                     "MasterCommonPollTIT", "MasterCommonPollPeriod", "WaitModemAck"}));
    EXPECT_EQ(
        propertyNames(TGranitClient::staticClassInfo()),
        (QStringList{"Flags",        "Address",        "Proto",         "ResponseTimeout",   "RetryCount",
                     "TSIecAddr",    "TITIecAddr",     "TUIecAddr",     "OnlineIecAddr",     "DisableTsPoll",
                     "TSPollPeriod", "DisableTITPoll", "TITPollPeriod", "MeandrIn",          "MeandrInEmpty",
                     "MeandrOut",    "MeandrOutEmpty", "MessPreamble",  "MessPreambleEmpty", "LinkTimeout",
                     "Slave",        "AfbMapTS",       "AfbMapTI",      "AllowOfflineTU"}));
    // No property of either class declares a default value or the stored flag.
    for (const TClassInfo* info : {&TGranitClients::staticClassInfo(), &TGranitClient::staticClassInfo()})
        for (const TPropInfo* p : info->properties()) {
            SCOPED_TRACE(p->name.toStdString());
            EXPECT_FALSE(p->defaultValue.has_value());
            EXPECT_FALSE(p->stored);
        }
    // Integer widths of selected properties; the width table is read from the same class info the
    // document code uses.
    const struct
    {
        const char* name;
        TIntType type;
    } widths[] = {{"Flags", TIntType::U32},     {"Address", TIntType::U8},    {"Proto", TIntType::U8},
                  {"RetryCount", TIntType::U8}, {"TUIecAddr", TIntType::U32}, {"LinkTimeout", TIntType::U32}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(TGranitClient::staticClassInfo().findProperty(w.name)->intType, w.type);
    }
}

TEST(GranitModel, NewDevicesTakeTheirSideDefaults)
{
    TGranitClients clients;
    EXPECT_FALSE(clients.IsPauseAfterTxEnabled());
    // The pause defaults to 2000 even though it starts disabled.
    EXPECT_EQ(clients.PauseAfterTx(), 2000u);
    EXPECT_FALSE(clients.MasterEmptyCommonPoll());
    EXPECT_EQ(clients.SettingsWord(), 0);
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 0u);

    // Add alone, with no SetSlave or SetDefaults call, already gives a master-side device with
    // these values.
    TGranitClient* master = clients.Add();
    const std::map<QString, qint64> expected = {{"Flags", 0},
                                                {"Address", 1},
                                                {"Proto", 1},
                                                {"ResponseTimeout", 5000},
                                                {"RetryCount", 3},
                                                {"TSIecAddr", 1},
                                                {"TITIecAddr", 1001},
                                                {"TUIecAddr", 10001},
                                                {"OnlineIecAddr", 0},
                                                {"DisableTsPoll", 0},
                                                {"TSPollPeriod", 60000},
                                                {"DisableTITPoll", 0},
                                                {"TITPollPeriod", 300000},
                                                {"MeandrInEmpty", 0},
                                                {"MeandrOutEmpty", 0},
                                                {"MessPreambleEmpty", 0},
                                                {"LinkTimeout", 300},
                                                {"Slave", 0},
                                                {"AllowOfflineTU", 0}};
    // Values are read through getOrd so they take the same path a document does; the hex strings
    // and AFB maps are checked separately below.
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(TGranitClient::staticClassInfo().findProperty(name)->getOrd(*master), value);
    }
    EXPECT_EQ(master->MeandrIn(), "0AAA");
    EXPECT_EQ(master->MeandrOut(), "0AAA00");
    EXPECT_EQ(master->MessPreamble(), "0AAA");
    EXPECT_EQ(master->AfbMapTS().Count() + master->AfbMapTI().Count(), 0);

    // A KP-side device gets protocol 2 from SetDefaults, which also undoes earlier edits.
    TGranitClient* kp = clients.Add();
    kp->SetSlave(true);
    kp->SetProto(4);
    kp->SetRetryCount(9);
    kp->SetMeandrIn("FF");
    // SporadicGranit sets bit 0x1000. SetDefaults must clear it, since Flags is expected to be 0
    // afterwards.
    kp->SetSporadicGranit(true);
    kp->SetDefaults();
    EXPECT_TRUE(kp->Slave());
    EXPECT_EQ(kp->Proto(), 2);
    EXPECT_EQ(kp->Flags(), 0u);
    EXPECT_EQ(kp->RetryCount(), 3);
    EXPECT_EQ(kp->MeandrIn(), "0AAA");
}

// SetProto sets bit 0x20 exactly when the protocol is 4 and leaves every other bit alone. For
// example, 0x1C3 with protocol 4 gives 0x1E3, and 0x1E3 with protocol 3 gives back 0x1C3.
TEST(GranitModel, ProtoSetterKeepsTheRetranslationBit)
{
    const struct
    {
        quint32 flags;
        quint8 proto;
        quint32 expected;
    } cases[] = {
        {0x000, 4, 0x020}, {0x020, 2, 0x000}, {0x1C3, 4, 0x1E3},   {0x1E3, 3, 0x1C3},
        {0x020, 4, 0x020}, {0x000, 0, 0x000}, {0x020, 255, 0x000},
    };
    TGranitClients clients;
    TGranitClient* c = clients.Add();
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " proto " << int(k.proto));
        c->SetFlags(k.flags);
        c->SetProto(k.proto);
        EXPECT_EQ(c->Flags(), k.expected);
        EXPECT_EQ(c->Proto(), k.proto);

        // A document holds both; Flags is applied first, so the bit follows Proto.
        c->SetFlags(0);
        c->SetProto(1);
        // Flags 0x020 with protocol 255 ends at 0x000: Proto is applied after Flags and clears the
        // bit that Flags carried.
        applyInDocumentOrder(*c, {{"Flags", k.flags}, {"Proto", k.proto}});
        EXPECT_EQ(c->Flags(), k.expected);
    }
}

// Setting an accessor true from all zeros must give exactly its bit, and setting it false from all
// ones must clear only that bit. Bits 0x20, 0x40 and 0x80 are left to the protocol and TU mode
// tests.
TEST(GranitModel, FlagAccessorsOwnOneBitEach)
{
    using Get = bool (TGranitClient::*)() const;
    using Set = void (TGranitClient::*)(bool);
    const struct
    {
        const char* name;
        quint32 bit;
        Get get;
        Set set;
    } cases[] = {
        {"NoModemProto", 0x01, &TGranitClient::GetNoModemProto, &TGranitClient::SetNoModemProto},
        {"QueryMeandr", 0x02, &TGranitClient::GetQueryMeandr, &TGranitClient::SetQueryMeandr},
        {"DisableQuery", 0x04, &TGranitClient::GetDisableQuery, &TGranitClient::SetDisableQuery},
        {"Listen", 0x08, &TGranitClient::GetListen, &TGranitClient::SetListen},
        {"BytesRevers", 0x10, &TGranitClient::GetBytesRevers, &TGranitClient::SetBytesRevers},
        {"TSInversion", 0x100, &TGranitClient::GetTSInversion, &TGranitClient::SetTSInversion},
        {"AfbMapTSEnabled", 0x200, &TGranitClient::GetAfbMapTSEnabled, &TGranitClient::SetAfbMapTSEnabled},
        {"AfbMapTIEnabled", 0x400, &TGranitClient::GetAfbMapTIEnabled, &TGranitClient::SetAfbMapTIEnabled},
        {"AllowOfflineTU", 0x800, &TGranitClient::AllowOfflineTU, &TGranitClient::SetAllowOfflineTU},
        {"SporadicGranit", 0x1000, &TGranitClient::GetSporadicGranit, &TGranitClient::SetSporadicGranit},
    };
    TGranitClients clients;
    TGranitClient* c = clients.Add();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c->SetFlags(0);
        (c->*k.set)(true);
        EXPECT_EQ(c->Flags(), k.bit);
        EXPECT_TRUE((c->*k.get)());
        c->SetFlags(0xFFFFFFFF);
        (c->*k.set)(false);
        EXPECT_EQ(c->Flags(), 0xFFFFFFFF & ~k.bit);
        EXPECT_FALSE((c->*k.get)());
    }
}

// Two-stage is bit 0x40 and code 91 is bit 0x80; each setter clears the other bit of the pair.
// One-stage clears both, and bits outside the pair (0x1001 here) stay.
TEST(GranitModel, TuModesUseOneBitOfThePair)
{
    TGranitClients clients;
    TGranitClient* c = clients.Add();
    c->SetFlags(0x1001);
    c->SetTuTwoStage();
    EXPECT_EQ(c->Flags(), 0x1041u);
    EXPECT_TRUE(c->IsTuTwoStage());
    EXPECT_FALSE(c->IsTuCode91());
    c->SetTuCode91();
    EXPECT_EQ(c->Flags(), 0x1081u);
    EXPECT_TRUE(c->IsTuCode91());
    EXPECT_FALSE(c->IsTuTwoStage());
    c->SetTuTwoStage();
    EXPECT_EQ(c->Flags(), 0x1041u);
    c->SetTuOneStage();
    EXPECT_EQ(c->Flags(), 0x1001u);

    // Both bits set (only a file can do that) is neither mode.
    c->SetFlags(0xC0);
    // With both bits set, each query needs its own bit alone, so neither reports true.
    EXPECT_FALSE(c->IsTuTwoStage());
    EXPECT_FALSE(c->IsTuCode91());
}

// Master names exist for protocols 0 to 4, and every other value, negative included, falls back to
// "Гранит". The KP side names only protocol 1 differently.
TEST(GranitModel, ProtocolNamesAndTheirReverseLookups)
{
    const struct
    {
        int proto;
        const char* master;
        const char* kp;
    } names[] = {
        {0, "УСД-05", "Гранит Щит"},
        {1, "МТК-20", "Ретрансляция МТК-30-1"},
        {2, "МТК-30-1", "Гранит Щит"},
        {3, "Гранит", "Гранит Щит"},
        {4, "Ретрансляция МТК-30-1", "Гранит Щит"},
        {5, "Гранит", "Гранит Щит"},
        {7, "Гранит", "Гранит Щит"},
        {255, "Гранит", "Гранит Щит"},
        {-1, "Гранит", "Гранит Щит"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.proto);
        EXPECT_EQ(GranitProtoName(n.proto), QString::fromUtf8(n.master));
        EXPECT_EQ(GranitKPProtoName(n.proto), QString::fromUtf8(n.kp));
    }

    // Lookups ignore case but nothing else: the trailing space in "МТК-20-1 " makes it unknown.
    // Unknown names give 3 for the master side and 0 for the KP side.
    const struct
    {
        const char* name;
        int master;
        int kp;
    } lookups[] = {
        {"УСД-05", 0, 0},
        {"мтк-20", 1, 0},
        {"МТК-30-1", 2, 0},
        {"ГРАНИТ", 3, 0},
        {"ретрансляция мтк-30-1", 4, 1},
        {"Гранит щит", 3, 0},
        {"МТК-30-1 ", 3, 0},
        {"", 3, 0},
        {"Modbus", 3, 0},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(GranitProtoFromName(QString::fromUtf8(l.name)), l.master);
        EXPECT_EQ(GranitKPProtoFromName(QString::fromUtf8(l.name)), l.kp);
    }
}

// The master side shows its protocol name and the KP side always shows "КП Гранит". The default
// protocol 1 reads as "МТК-20", and protocol 7 falls back to "Гранит".
TEST_F(GranitFixture, DisplayNameShowsTheSideOrProtocolAndTheAddress)
{
    TGranitClient* master = clients.Add();
    EXPECT_EQ(master->GetDisplayName(), "МТК-20: адрес 1");
    master->SetProto(7);
    master->SetAddress(255);
    EXPECT_EQ(master->DisplayName(), "Гранит: адрес 255");
    EXPECT_EQ(add(true, 12)->GetDisplayName(), "КП Гранит: адрес 12");
}

// A common poll is in use only with a nonzero period and at least one of TS or TIT. Period 1 with
// TIT alone already counts.
TEST(GranitModel, CommonPollIsUsedOnlyWithAPeriodAndAPollKind)
{
    const struct
    {
        quint32 period;
        bool ts, tit;
        bool uses;
    } cases[] = {
        {0, true, true, false}, {60000, false, false, false},   {60000, true, false, true},
        {1, false, true, true}, {0xFFFFFFFF, true, true, true},
    };
    TGranitClients clients;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " " << c.ts << c.tit);
        clients.SetMasterCommonPollPeriod(c.period);
        clients.SetMasterCommonPollTS(c.ts);
        clients.SetMasterCommonPollTIT(c.tit);
        EXPECT_EQ(clients.UsesCommonPoll(), c.uses);
    }
}

// TS is bit 0x01, TIT is 0x02 and wait-for-modem is 0x04. The word 0xFFFA has bits 0 and 2 clear
// and bit 1 set, so only TIT reads true.
TEST(GranitModel, CommonSettingsShareOneWord)
{
    TGranitClients clients;
    clients.SetMasterCommonPollTIT(true);
    EXPECT_EQ(clients.SettingsWord(), 0x02);
    clients.SetWaitModemAck(true);
    clients.SetMasterCommonPollTS(true);
    EXPECT_EQ(clients.SettingsWord(), 0x07);
    clients.SetMasterCommonPollTIT(false);
    EXPECT_EQ(clients.SettingsWord(), 0x05);
    clients.SetSettingsWord(0xFFFA);
    EXPECT_FALSE(clients.MasterCommonPollTS());
    EXPECT_TRUE(clients.MasterCommonPollTIT());
    EXPECT_FALSE(clients.WaitModemAck());
}

// Masters at addresses 1 and 3 surround a KP device at 2. The settings word starts at 0x04 (wait
// for modem only), and every common setting is moved away from its default.
class GranitRemoval : public GranitFixture
{
protected:
    void SetUp() override
    {
        add(false, 1);
        add(true, 2);
        add(false, 3);
        clients.SetIsPauseAfterTxEnabled(true);
        clients.SetPauseAfterTx(700);
        clients.SetMasterEmptyCommonPoll(true);
        clients.SetSettingsWord(0x04);
        clients.SetMasterCommonPollPeriod(9000);
    }
};

TEST_F(GranitRemoval, CountsBothSides)
{
    EXPECT_EQ(clients.MasterCount(), 2);
    EXPECT_EQ(clients.KPCount(), 1);
}

TEST_F(GranitRemoval, RemoveKPClientsKeepsTheMasterSide)
{
    clients.RemoveKPClients();
    EXPECT_EQ(addresses(), (QList<int>{1, 3}));
    // Removing the KP side still resets the settings word, from 0x04 to 0x03, and resets the pause
    // to 2000, disabled.
    EXPECT_EQ(clients.SettingsWord(), 0x03);
    EXPECT_EQ(clients.PauseAfterTx(), 2000u);
    EXPECT_FALSE(clients.IsPauseAfterTxEnabled());
    // The master-only settings belong to granit.dat.
    EXPECT_TRUE(clients.MasterEmptyCommonPoll());
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 9000u);
}

TEST_F(GranitRemoval, RemoveMasterClientsKeepsTheKPSide)
{
    // The extra masters show that every master-side device goes, not only those added in SetUp.
    add(false, 4);
    add(false, 5);
    clients.RemoveMasterClients();
    EXPECT_EQ(addresses(), (QList<int>{2}));
    // Removing the masters resets the shared settings as well as the two master-only ones below.
    EXPECT_EQ(clients.SettingsWord(), 0x03);
    EXPECT_TRUE(clients.MasterCommonPollTS());
    EXPECT_TRUE(clients.MasterCommonPollTIT());
    EXPECT_FALSE(clients.WaitModemAck());
    EXPECT_EQ(clients.PauseAfterTx(), 2000u);
    EXPECT_FALSE(clients.IsPauseAfterTxEnabled());
    EXPECT_FALSE(clients.MasterEmptyCommonPoll());
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 0u);
}

TEST(GranitModel, AssignCopiesTheCommonSettingsAndEveryDevice)
{
    TGranitClients source;
    fillWithDistinctValues(source, 2);
    for (int seed : {10, 20}) {
        TGranitClient* c = source.Add();
        fillWithDistinctValues(*c, seed);
        // Protocol 4 is set after the fill so that bit 0x20 is set on these two devices whatever
        // the fill put in Flags.
        c->SetProto(4);
    }
    ASSERT_GT(source.Items(1)->AfbMapTI().Count(), 0);

    TGranitClients copy;
    // The extra device shows that Assign replaces the target's devices instead of appending, as
    // the count check below requires.
    copy.Add();
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());
    ASSERT_EQ(copy.Count(), source.Count());
    for (int i = 0; i < source.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(propertyDifference(*source.Items(i), *copy.Items(i)), QString());
        // The last two devices are the ones added in the loop with protocol 4.
        if (i >= source.Count() - 2) {
            EXPECT_TRUE(copy.Items(i)->Flags() & 0x20);
        }
    }

    // Edits to the copy's maps must not reach the source, so Assign copies the AFB maps and does
    // not share them.
    copy.Items(1)->AfbMapTI().Items(0)->SetLocalAddress(-77);
    copy.Items(1)->AfbMapTS().Add();
    EXPECT_NE(source.Items(1)->AfbMapTI().Items(0)->LocalAddress(), -77);
    EXPECT_EQ(source.Items(1)->AfbMapTS().Count() + 1, copy.Items(1)->AfbMapTS().Count());
}

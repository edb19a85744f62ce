/*
 * Checks the Kompas driver model through its property tables and its collections. Property names,
 * enum names, integer widths and defaults are read back from each class's static table, so any
 * change to document order or stored widths fails here. Other tests cover the start values of a
 * new driver and device, and the properties that are views of other fields (ListenMode over Mode,
 * ListenOnIec104 over Options). They also cover SetDefaults and Assign. The last group covers how
 * the typed Add of each collection names devices, picks free blocks and prepares PU-NU items,
 * unlike the plain TCollection::Add used by the document reader.
 */
#include "model/kompas.h"
#include "model/proptable.h"
#include "support/modelfill.h"

#include <gtest/gtest.h>

namespace {

// Keeps the table's own order, so comparing with a QStringList checks order as well as membership.
QStringList propertyNames(const TClassInfo& info)
{
    QStringList names;
    for (const TPropInfo* p : info.properties())
        names << p->name;
    return names;
}

// A missing name records a non-fatal failure and returns -1, so the caller's own expectation also
// fails while the surrounding loop goes on with the next name.
qint64 ordinal(const TPersistent& object, const char* name)
{
    const TPropInfo* p = object.classInfo().findProperty(QString::fromLatin1(name));
    if (!p) {
        ADD_FAILURE() << "no property " << name;
        return -1;
    }
    return p->getOrd(object);
}

// Only block and blockCount must be given per case. Eight TS groups matches a new device's
// NumGroupTS, which needs exactly one block according to the required-count test.
struct Placement
{
    qint32 block;
    qint32 blockCount;
    bool disabled = false;
    quint16 tsGroups = 8;
};

} // namespace

TEST(KompasModel, PropertyTablesFollowDocumentOrder)
{
    EXPECT_EQ(propertyNames(TKompasProps::staticClassInfo()),
              (QStringList{"ListenMode", "Mode", "Devices", "Diagnostic", "DiagnosticPeriod", "NumGroupTS",
                           "NumGroupTIT", "NumGroupTII", "Controls", "QueryStatePeriod", "ListenOnIec104"}));
    // Built by splitting one string on single spaces, so any rename, insertion or reordering of a
    // device property breaks the equality.
    const QStringList deviceOrder =
        QStringLiteral("Name Address NumGroupTS NumGroupTIT NumGroupTII NumGroupsTu StartingAddressTS "
                       "StartingAddressTIT StartingAddressTII TimeoutTS TimeoutTIT TimeoutTII "
                       "SuspendCount SuspendPeriod ConnectAddress SuccessAddress FailAddress Disabled "
                       "DiagPeriod DiagAddress TSInversions Controls Deadband OnlineTime WriteTimeout "
                       "Flags Block BlockCount KPNUInfo EnableMtsAfterTu MtsAfterTuPause")
            .split(u' ');
    EXPECT_EQ(propertyNames(TKompasDevice::staticClassInfo()), deviceOrder);
    EXPECT_EQ(propertyNames(TKompasControl::staticClassInfo()), (QStringList{"Address", "Bit", "TU"}));
    EXPECT_EQ(propertyNames(TKompasKPNUInfoItem::staticClassInfo()),
              (QStringList{"TUChannel", "ChannelCount", "Host1", "Host2", "Host3", "Dir1", "Dir2", "Dir3",
                           "KPAddress", "KPTUChannel"}));

    // Identifiers are what the document writes.
    const TPropInfo* mode = TKompasProps::staticClassInfo().findProperty("Mode");
    // The whole list is compared, so both the spelling of each identifier and its position in the
    // enum table are fixed.
    EXPECT_EQ(mode->enumInfo->names,
              (QStringList{"KompasModePoll", "KompasModeListen", "KompasModeSimulate"}));
    const TPropInfo* flags = TKompasDevice::staticClassInfo().findProperty("Flags");
    // As a Set, Flags holds one bit per enum entry; the file tests build values as 1u <<
    // KompasFlagPunu and the like.
    EXPECT_EQ(flags->kind, TPropKind::Set);
    EXPECT_EQ(flags->enumInfo->names,
              (QStringList{"KompasFlagNoTsArray", "KompasFlagPunu", "KompasFlagKpPuNu"}));

    // Only Disabled may be left out of a document for being at its default.
    for (const TClassInfo* info :
         {&TKompasProps::staticClassInfo(), &TKompasDevice::staticClassInfo(),
          &TKompasControl::staticClassInfo(), &TKompasKPNUInfoItem::staticClassInfo()})
        for (const TPropInfo* p : info->properties()) {
            SCOPED_TRACE(p->name.toStdString());
            // Disabled is the only property with a default, and that default is exactly 0. Every
            // other property has none, so nothing else may be dropped from a document.
            if (info == &TKompasDevice::staticClassInfo() && p->name == "Disabled")
                EXPECT_EQ(p->defaultValue, std::optional<qint64>(0));
            else
                EXPECT_FALSE(p->defaultValue.has_value());
        }
}

TEST(KompasModel, PropertyWidthsMatchTheStoredValues)
{
    // Each row names a class table, a property and the integer type it must report. Host2 is the
    // one signed 16-bit field, so negative hosts survive.
    const struct
    {
        const TClassInfo& info;
        const char* name;
        TIntType type;
    } cases[] = {
        {TKompasProps::staticClassInfo(), "DiagnosticPeriod", TIntType::U32},
        {TKompasProps::staticClassInfo(), "NumGroupTII", TIntType::U16},
        {TKompasProps::staticClassInfo(), "QueryStatePeriod", TIntType::U32},
        {TKompasDevice::staticClassInfo(), "Address", TIntType::U8},
        {TKompasDevice::staticClassInfo(), "NumGroupsTu", TIntType::U16},
        {TKompasDevice::staticClassInfo(), "TimeoutTII", TIntType::U32},
        {TKompasDevice::staticClassInfo(), "SuspendCount", TIntType::U8},
        {TKompasDevice::staticClassInfo(), "WriteTimeout", TIntType::U16},
        {TKompasDevice::staticClassInfo(), "Block", TIntType::S32},
        {TKompasDevice::staticClassInfo(), "BlockCount", TIntType::S32},
        {TKompasControl::staticClassInfo(), "Bit", TIntType::U8},
        {TKompasControl::staticClassInfo(), "TU", TIntType::U16},
        {TKompasKPNUInfoItem::staticClassInfo(), "Host2", TIntType::S16},
        {TKompasKPNUInfoItem::staticClassInfo(), "Dir3", TIntType::U8},
        {TKompasKPNUInfoItem::staticClassInfo(), "KPTUChannel", TIntType::U16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPropInfo* p = c.info.findProperty(c.name);
        // ASSERT_TRUE ends the whole test on a missing property, skipping later rows, because the
        // lines after it dereference p.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->kind, TPropKind::Integer);
        EXPECT_EQ(p->intType, c.type);
    }
}

TEST(KompasModel, NewDriverAndDeviceHoldTheirStartValues)
{
    TKompasProps kompas;
    EXPECT_EQ(kompas.Mode(), KompasModePoll);
    EXPECT_FALSE(kompas.ListenMode());
    EXPECT_FALSE(kompas.Diagnostic());
    EXPECT_EQ(kompas.DiagnosticPeriod(), 0u);
    EXPECT_EQ(kompas.NumGroupTS() + kompas.NumGroupTIT() + kompas.NumGroupTII(), 0);
    EXPECT_EQ(kompas.QueryStatePeriod(), 0u);
    EXPECT_EQ(kompas.Options(), 0u);
    EXPECT_EQ(kompas.Devices().Count(), 0);
    EXPECT_EQ(kompas.Controls().Count(), 0);
    // The device collection reports the driver as its owner.
    EXPECT_EQ(kompas.Devices().Owner(), &kompas);

    // The document reader creates devices through the plain collection Add.
    TCollection& plain = kompas.Devices();
    // Going through the base class reference calls the plain Add. The item is named "D1", whereas
    // the typed TKompasDevices::Add on an empty list names its first device "D2".
    auto* device = static_cast<TKompasDevice*>(plain.Add());
    EXPECT_EQ(device->Name(), "D1");
    // Values are read as ordinals through the table, so the booleans Disabled and EnableMtsAfterTu
    // appear as 0 and 1.
    const struct
    {
        const char* name;
        qint64 value;
    } expected[] = {{"Address", 1},
                    {"NumGroupTS", 8},
                    {"NumGroupTIT", 4},
                    {"NumGroupTII", 0},
                    {"NumGroupsTu", 0},
                    {"StartingAddressTS", 2000},
                    {"StartingAddressTIT", 200},
                    {"StartingAddressTII", 1500},
                    {"TimeoutTS", 600000},
                    {"TimeoutTIT", 600000},
                    {"TimeoutTII", 600000},
                    {"SuspendCount", 3},
                    {"SuspendPeriod", 10000},
                    {"ConnectAddress", 0},
                    {"SuccessAddress", 0},
                    {"FailAddress", 0},
                    {"Disabled", 0},
                    {"DiagPeriod", 0},
                    {"DiagAddress", 0},
                    {"Deadband", 3},
                    {"OnlineTime", 600000},
                    {"WriteTimeout", 5000},
                    {"Flags", 0},
                    {"Block", 0},
                    {"BlockCount", 1},
                    {"EnableMtsAfterTu", 0},
                    {"MtsAfterTuPause", 4000}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(ordinal(*device, e.name), e.value);
    }
    // All three sub-collections of a new device start empty.
    EXPECT_EQ(device->TSInversions().Count(), 0);
    EXPECT_EQ(device->Controls().Count(), 0);
    EXPECT_EQ(device->KPNUInfo().Count(), 0);
}

TEST(KompasModel, ListenModeIsAViewOfModeThatIsNeverWritten)
{
    const TPropInfo* listen = TKompasProps::staticClassInfo().findProperty("ListenMode");
    TKompasProps kompas;
    kompas.SetMode(KompasModeListen);
    // ListenMode is never stored, even while Mode is KompasModeListen, so a document only ever
    // carries Mode.
    EXPECT_FALSE(listen->isStored(kompas));

    // Writing true always gives KompasModeListen. Writing false moves only KompasModeListen back
    // to KompasModePoll and leaves KompasModeSimulate as it was.
    const struct
    {
        TKompasMode before;
        bool value;
        TKompasMode after;
    } cases[] = {
        {KompasModePoll, true, KompasModeListen},  {KompasModeSimulate, true, KompasModeListen},
        {KompasModeListen, false, KompasModePoll}, {KompasModeSimulate, false, KompasModeSimulate},
        {KompasModePoll, false, KompasModePoll},   {KompasModeListen, true, KompasModeListen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " <- " << c.value);
        kompas.SetMode(c.before);
        // Older documents carry ListenMode; reading applies it through the table.
        listen->setOrd(kompas, c.value);
        EXPECT_EQ(kompas.Mode(), c.after);
        // The getter is checked after each write, so the view tracks Mode and keeps no value of
        // its own.
        EXPECT_EQ(kompas.ListenMode(), c.after == KompasModeListen);
    }
}

TEST(KompasModel, DiagnosticPeriodIsStoredOnlyWhileDiagnosticIsOn)
{
    const TPropInfo* period = TKompasProps::staticClassInfo().findProperty("DiagnosticPeriod");
    TKompasProps kompas;
    kompas.SetDiagnosticPeriod(30000);
    // Whether DiagnosticPeriod is stored follows the Diagnostic flag, not the period's value:
    // 30000 is dropped while Diagnostic is off.
    EXPECT_FALSE(period->isStored(kompas));
    kompas.SetDiagnostic(true);
    EXPECT_TRUE(period->isStored(kompas));

    // Everything else of the driver is always stored.
    for (const TPropInfo* p : TKompasProps::staticClassInfo().properties()) {
        if (p->name != "ListenMode") {
            EXPECT_TRUE(p->isStored(kompas)) << p->name.toStdString();
        }
    }
}

TEST(KompasModel, ListenOnIec104IsBitZeroOfTheOptionsWord)
{
    TKompasProps kompas;
    // Bit 7 is set first, to show that toggling bit zero leaves the rest of the word: 0x80 becomes
    // 0x81, then 0x80 again.
    kompas.SetOptions(0x80);
    kompas.SetListenOnIec104(true);
    EXPECT_EQ(kompas.Options(), 0x81u);
    kompas.SetListenOnIec104(false);
    EXPECT_EQ(kompas.Options(), 0x80u);
    EXPECT_FALSE(kompas.ListenOnIec104());
    // The getter reads the word directly, so setting Options to 0x01 is enough to turn it on.
    kompas.SetOptions(0x01);
    EXPECT_TRUE(kompas.ListenOnIec104());
}

TEST(KompasModel, SetDefaultsResetsTheDriverButKeepsDevicesAndControls)
{
    TKompasProps kompas;
    // The test relies on the filler creating two devices and two controls, as the exact counts
    // after the reset show.
    fillWithDistinctValues(kompas, 3);
    // Options and Diagnostic are forced on so both are known to differ from their defaults before
    // the reset.
    kompas.SetOptions(0xFFFF);
    kompas.SetDiagnostic(true);
    ASSERT_GT(kompas.Devices().Count(), 0);
    ASSERT_GT(kompas.Controls().Count(), 0);

    kompas.SetDefaults();
    EXPECT_EQ(kompas.Mode(), KompasModePoll);
    EXPECT_FALSE(kompas.Diagnostic());
    EXPECT_EQ(kompas.DiagnosticPeriod(), 0u);
    EXPECT_EQ(kompas.NumGroupTS(), 0);
    EXPECT_EQ(kompas.NumGroupTIT(), 0);
    EXPECT_EQ(kompas.NumGroupTII(), 0);
    EXPECT_EQ(kompas.QueryStatePeriod(), 0u);
    EXPECT_EQ(kompas.Options(), 0u);
    // The reset leaves both collections exactly as filled.
    EXPECT_EQ(kompas.Devices().Count(), 2);
    EXPECT_EQ(kompas.Controls().Count(), 2);
}

TEST(KompasModel, AssignMakesAnIndependentDeepCopy)
{
    TKompasProps source;
    // With this seed the filler gives two devices, the second with inversions and PU-NU items; the
    // asserts guard the indexing below.
    fillWithDistinctValues(source, 5);
    ASSERT_EQ(source.Devices().Count(), 2);
    ASSERT_GT(source.Devices().Items(1)->TSInversions().Count(), 0);
    ASSERT_GT(source.Devices().Items(1)->KPNUInfo().Count(), 0);

    TKompasProps copy;
    copy.Assign(source);
    // An empty string from propertyDifference means every stored property matches, nested items
    // included.
    EXPECT_EQ(propertyDifference(source, copy), QString());
    // Assign builds items with the plain constructor: no renaming, no new block.
    EXPECT_EQ(copy.Devices().Items(0)->Name(), source.Devices().Items(0)->Name());
    EXPECT_EQ(copy.Devices().Items(1)->Block(), source.Devices().Items(1)->Block());
    // The copied collection belongs to the copy, not to the source driver.
    EXPECT_EQ(copy.Devices().Owner(), &copy);

    // Each change below is made on the copy, then the source is checked, so shared sub-collections
    // or items would show up as a change in the source.
    const int inversions = source.Devices().Items(1)->TSInversions().Count();
    copy.Devices().Items(1)->TSInversions().Add(99);
    copy.Devices().Items(1)->KPNUInfo().Items(0)->SetHost1(-5);
    copy.Controls().Items(0)->SetTU(4242);
    EXPECT_EQ(source.Devices().Items(1)->TSInversions().Count(), inversions);
    EXPECT_NE(source.Devices().Items(1)->KPNUInfo().Items(0)->Host1(), -5);
    EXPECT_NE(source.Controls().Items(0)->TU(), 4242);

    // Each item class copies on its own too.
    TKompasDevices devices(nullptr);
    devices.TCollection::Add()->Assign(*source.Devices().Items(0));
    EXPECT_EQ(propertyDifference(*source.Devices().Items(0), *devices.Items(0)), QString());
}

TEST(KompasDevices, AddNamesNewDevicesAndPlacesThemOnFreeBlocks)
{
    TKompasProps kompas;
    TKompasDevices& devices = kompas.Devices();
    const char* names[] = {"D2", "D3", "D4"};
    // On an empty list the typed Add gives D2, D3, D4, each on the next free block (1, 2, 3) with
    // a count of 1.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TKompasDevice* d = devices.Add();
        EXPECT_EQ(d, devices.Items(i));
        EXPECT_EQ(d->Name(), names[i]);
        EXPECT_EQ(d->Block(), i + 1);
        EXPECT_EQ(d->BlockCount(), 1);
    }

    // A freed name is taken again; names compare ignoring case.
    devices.Delete(0);
    devices.Items(0)->SetName("d2");
    EXPECT_EQ(devices.Add()->Name(), "D3");
    devices.Items(0)->SetName("Насос");
    EXPECT_EQ(devices.Add()->Name(), "D2");
}

TEST(KompasDevices, AddSkipsBlocksHeldByEnabledDevices)
{
    // Free blocks are looked for from 1 up to 8, and 0 means none is free. A device holds the
    // larger of its BlockCount and its group need, starting at its Block. For example, {1,1} and
    // {3,2} leave block 2, and {-5,10} covers -5 to 4, giving 5. Seventeen TS groups need two
    // blocks, so {1,1,false,17} holds 1 and 2 and gives 3. Disabled devices hold nothing.
    const struct Case
    {
        const char* what;
        std::vector<Placement> existing;
        qint32 block;
    } cases[] = {
        {"empty list", {}, 1},
        {"disabled device on block 1", {{1, 1, true}}, 1},
        {"three blocks from 1", {{1, 3}}, 4},
        {"gap between devices", {{1, 1}, {3, 2}}, 2},
        {"range over block 0 and 1", {{0, 2}}, 2},
        {"no blocks", {{5, 0}}, 1},
        {"all taken", {{1, 4}, {5, 4}}, 0},
        {"all taken by one", {{1, 8}}, 0},
        {"range far above", {{2147483647, 2147483647}}, 1},
        // The end of this range lies beyond 32 bits; it still covers every block.
        {"range to the end of the integers", {{1, 2147483647}}, 0},
        {"range from below zero", {{-5, 10}}, 5},
        {"groups reaching past the count", {{1, 1, false, 17}}, 3},
        {"groups of a disabled device", {{1, 1, true, 32}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKompasDevices devices(nullptr);
        for (const Placement& p : c.existing) {
            // Existing devices come from the plain Add, so they take no block of their own before
            // the setters place them.
            auto* d = static_cast<TKompasDevice*>(devices.TCollection::Add());
            d->SetBlock(p.block);
            d->SetBlockCount(p.blockCount);
            d->SetDisabled(p.disabled);
            d->SetNumGroupTS(p.tsGroups);
        }
        // Only this call goes through the block search; the new device always has a count of 1.
        TKompasDevice* added = devices.Add();
        EXPECT_EQ(added->Block(), c.block);
        EXPECT_EQ(added->BlockCount(), 1);
    }
}

TEST(KompasDevices, FindByNameAndEnabledCount)
{
    TKompasDevices devices(nullptr);
    // The first device is renamed, so D2 is free when the second device is added, and the second
    // gets D2.
    devices.Add()->SetName("Подстанция");
    devices.Add()->SetDisabled(true);
    devices.Add();
    // Lookup ignores case for Cyrillic too.
    EXPECT_EQ(devices.FindByName("ПОДСТАНЦИЯ"), devices.Items(0));
    EXPECT_EQ(devices.FindByName("d2"), devices.Items(1));
    // A trailing blank is not ignored, so "D3 " finds nothing.
    EXPECT_EQ(devices.FindByName("D3 "), nullptr);
    EXPECT_EQ(devices.FindByName("D9"), nullptr);
    // The disabled second device is not counted.
    EXPECT_EQ(devices.EnabledCount(), 2);
}

TEST(KompasDevice, RequiredBlockCountFollowsTheLargestGroupNeed)
{
    // Every row fits the largest of ceil(TS/16), ceil(TIT/8) and ceil(TII/4). For example, 0/0/9
    // needs 3, 17 TS groups need 2, and 65535 TII groups need 16384. No groups, or a disabled
    // device, gives 0.
    const struct
    {
        quint16 ts, tit, tii;
        bool disabled;
        int blocks;
    } cases[] = {
        {8, 4, 0, false, 1},        {17, 4, 0, false, 2},
        {16, 8, 4, false, 1},       {0, 9, 0, false, 2},
        {0, 0, 1, false, 1},        {0, 0, 9, false, 3},
        {0, 0, 0, false, 0},        {8, 4, 0, true, 0},
        {65535, 0, 0, false, 4096}, {0, 65535, 65535, false, 16384},
    };
    // A single device is reused, and each row sets all four inputs, so nothing carries over
    // between rows.
    TKompasDevices devices(nullptr);
    TKompasDevice* d = devices.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ts << "/" << c.tit << "/" << c.tii << " " << c.disabled);
        d->SetNumGroupTS(c.ts);
        d->SetNumGroupTIT(c.tit);
        d->SetNumGroupTII(c.tii);
        d->SetDisabled(c.disabled);
        EXPECT_EQ(d->GetRequiredBlockCount(), c.blocks);
    }
}

TEST(KompasKPNUInfo, AddPreparesOneChannelWhilePlainCreationIsZero)
{
    TKompasKPNUInfo info;
    TKompasKPNUInfoItem* prepared = info.Add();
    TKompasKPNUInfoItem* plain = static_cast<TKompasKPNUInfoItem*>(static_cast<TCollection&>(info).Add());
    for (const TPropInfo* p : TKompasKPNUInfoItem::staticClassInfo().properties()) {
        SCOPED_TRACE(p->name.toStdString());
        // The typed Add sets these four fields to 1. Every other field, and every field of an item
        // from the plain Add, stays 0.
        const bool one = p->name == "TUChannel" || p->name == "ChannelCount" || p->name == "KPAddress" ||
                         p->name == "KPTUChannel";
        EXPECT_EQ(p->getOrd(*prepared), one ? 1 : 0);
        EXPECT_EQ(p->getOrd(*plain), 0);
    }
}

/*
 * Tests the TM800A device model on its own: the default property list, the Options word that
 * mirrors NoModemProto and the two reserve roles, cycle counts by kind, SetDefaults on a device
 * and on a cycle, and Assign between collections. Devices come from TTM800ADevices::Add and are
 * compared through the listProperties and propertyDifference helpers, so one failure shows every
 * property that differs. Several tests add a fresh device to act as the reference for default
 * values.
 */
#include "model/tm800a.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

// The expected lines follow the declared property order, so a reordered or renamed property fails
// here. LinkTimeout lists as 30, a value in seconds.
TEST(TM800AModel, NewDeviceListsItsPropertiesInDocumentOrder)
{
    TTM800ADevices devices;
    TTM800ADevice* device = devices.Add();
    EXPECT_EQ(listProperties(*device), lines({
                                           "PacketRecvTimeout u32 5000",
                                           "LinkTimeout u32 30",
                                           "PacketSendPeriod u32 5000",
                                           "NoModemProto bool False",
                                           "RecvSCycles obj <0>",
                                           "SendSCycles obj <0>",
                                           "LinkStateIecAddr u32 0",
                                           "DgmCounterIecAddr u32 0",
                                           "ErrCounterIecAddr u32 0",
                                           "ReserveMaster bool False",
                                           "ReserveSlave bool False",
                                           "ReserveEnablePause u32 5000",
                                       }));
    // With every switch off, the packed word is zero.
    EXPECT_EQ(device->Options(), 0u);
    EXPECT_EQ(device->DisplayName(), QStringLiteral("TM800A"));
    // A cycle added to a new device starts as a TIT cycle (TsType false) with number 0 and IEC
    // address 1001.
    EXPECT_EQ(listProperties(*device->RecvSCycles().Add()), lines({
                                                                "TsType bool False",
                                                                "SCNumber u8 0",
                                                                "IecAddr u32 1001",
                                                            }));
}

// M = ReserveMaster, S = ReserveSlave; lower case sets false.
TEST(TM800AModel, ReservePairExcludesEachOther)
{
    // Master maps to bit 1 and slave to bit 2, and setting one clears the other. For "MS", master
    // gives 0x03, then slave sets 0x04 and clears 0x02, giving 0x05; for "Ss", slave is set and
    // then cleared, leaving only bit 0 (0x01).
    const struct
    {
        const char* steps;
        quint32 options; // NoModemProto is bit 0 and stays set throughout
    } cases[] = {
        {"M", 0x03}, {"S", 0x05}, {"MS", 0x05}, {"SM", 0x03}, {"Ms", 0x03}, {"Sm", 0x05}, {"Ss", 0x01},
    };
    TTM800ADevices devices;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Each case adds its own device, so every step sequence starts from defaults rather than
        // from the previous case's roles.
        TTM800ADevice* device = devices.Add();
        device->SetNoModemProto(true);
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'M' || *s == 'm')
                device->SetReserveMaster(*s == 'M');
            else
                device->SetReserveSlave(*s == 'S');
        }
        EXPECT_EQ(device->Options(), c.options);
    }
}

TEST(TM800AModel, CyclesAreCountedByKind)
{
    const struct
    {
        const char* kinds; // T = TS cycle, I = TIT cycle
        int ts, tit;
    } cases[] = {{"", 0, 0}, {"TIT", 2, 1}, {"III", 0, 3}, {"TT", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        TTM800ASCycles cycles;
        for (const char* k = c.kinds; *k; ++k)
            cycles.Add()->SetTsType(*k == 'T');
        EXPECT_EQ(cycles.CountTS(), c.ts);
        EXPECT_EQ(cycles.CountTIT(), c.tit);
    }
}

TEST(TM800AModel, SetDefaultsEmptiesTheCycles)
{
    TTM800ADevices devices;
    TTM800ADevice* device = devices.Add();
    fillWithDistinctValues(*device, 3);
    // The fill with seed 3 must have produced send cycles; without them the check below could not
    // tell whether SetDefaults empties them.
    ASSERT_GT(device->SendSCycles().Count(), 0);
    device->SetDefaults();
    // A freshly added device is the reference, so any property SetDefaults leaves behind, cycles
    // included, shows up as a difference.
    EXPECT_EQ(propertyDifference(*device, *devices.Add()), QString());
    EXPECT_EQ(device->Options(), 0u);

    TTM800ASCycle* cycle = device->RecvSCycles().Add();
    fillWithDistinctValues(*cycle, 4);
    cycle->SetDefaults();
    EXPECT_EQ(propertyDifference(*cycle, *device->RecvSCycles().Add()), QString());
}

TEST(TM800AModel, AssignMakesAnIndependentDeepCopy)
{
    TTM800ADevices source;
    for (int seed : {5, 50})
        fillWithDistinctValues(*source.Add(), seed);
    // Turning master on clears the slave role, so the copy must carry master on and slave off
    // together.
    source.Items(0)->SetReserveMaster(true); // the fill leaves the slave set
    TTM800ADevices copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());
    EXPECT_TRUE(copy.Items(0)->ReserveMaster());
    EXPECT_EQ(copy.Items(1)->Options(), source.Items(1)->Options());

    // Changing a cycle in the copy must leave the source alone, which shows the copy's cycles are
    // separate objects. This relies on the seed-5 fill giving at least two receive cycles.
    copy.Items(0)->RecvSCycles().Items(1)->SetSCNumber(200);
    EXPECT_NE(source.Items(0)->RecvSCycles().Items(1)->SCNumber(), 200);
}

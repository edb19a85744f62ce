/*
 * Checks the Konus model: the TKonusDevices collection with its shared link settings, each TKonus
 * device with its TS, TIT and TU group lists, and the separate TKonusPuPu link. The tests pin the
 * default value and listing order of every property, the bit that each boolean flag sets in its
 * object's Options() word, deep copying through Assign, Assign from a plain TCollection, and what
 * SetDefaults resets on the collection compared with the link.
 */
#include "model/konus.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(KonusModel, NewObjectsListTheirPropertiesInDocumentOrder)
{
    TKonusDevices devices;
    // Each expected line gives a property's name, type and value, and the order must match the
    // order in which listProperties walks the object.
    EXPECT_EQ(listProperties(devices), lines({
                                           "RTSPause u32 100",
                                           "RTSActiveValue u8 1",
                                           "UseRadio bool False",
                                           "ListenOnIec104 bool False",
                                           "TsRadioEnabled bool False",
                                           "TsRadioAddr u32 9001",
                                       }));
    TKonus* konus = devices.Add();
    EXPECT_EQ(listProperties(*konus), lines({
                                          "KpAddr u8 1",
                                          "DisableModemProto bool False",
                                          "TSGroups obj <0>",
                                          "TITGroups obj <0>",
                                          "TUGroups obj <0>",
                                          "LinkTimeout u16 300",
                                          "ReceiveTimeout u16 1000",
                                          "DataTopicalTime u32 300",
                                          "LinkStateIecAddr u32 0",
                                          "DgmCounterIecAddr u32 0",
                                          "ErrCounterIecAddr u32 0",
                                      }));
    // A new TU group starts with block number 1 and IEC address 1, not zero.
    EXPECT_EQ(listProperties(*konus->TUGroups().Add()), lines({"GrpNum u16 1", "IecAddr u32 1"}));

    TKonusPuPu pupu;
    // The PU-PU link has no TU groups, and its ReceiveTimeout defaults to 100 rather than the
    // device's 1000.
    EXPECT_EQ(listProperties(pupu), lines({
                                        "ListenOnIec104 bool False",
                                        "TSGroups obj <0>",
                                        "TITGroups obj <0>",
                                        "LinkTimeout u16 300",
                                        "ReceiveTimeout u16 100",
                                        "LinkStateIecAddr u32 0",
                                        "DgmCounterIecAddr u32 0",
                                        "ErrCounterIecAddr u32 0",
                                    }));
    // The link's TS list and a device's TS list report different class names, so the two kinds of
    // group list are separate classes.
    EXPECT_EQ(pupu.TSGroups().ClassName(), "TKonusPuPuGrp");
    EXPECT_EQ(konus->TSGroups().ClassName(), "TKonusGroups");
    // The three words are ORed together, so a zero result means no flag is set on any new object.
    EXPECT_EQ(devices.Options() | konus->Options() | pupu.Options(), 0u);
}

TEST(KonusModel, FlagsAreBitsOfTheirOptionsWords)
{
    TKonusDevices devices;
    devices.SetUseRadio(true);
    EXPECT_EQ(devices.Options(), 0x01u);
    devices.SetListenOnIec104(true);
    // Clearing UseRadio after setting ListenOnIec104 leaves only 0x02, so each setter changes only
    // its own bit.
    devices.SetUseRadio(false);
    EXPECT_EQ(devices.Options(), 0x02u);

    TKonus* konus = devices.Add();
    konus->SetDisableModemProto(true);
    // DisableModemProto is bit 0x01 of the device's own word, apart from the collection's flags.
    EXPECT_EQ(konus->Options(), 0x01u);

    TKonusPuPu pupu;
    pupu.SetListenOnIec104(true);
    // On the PU-PU link ListenOnIec104 is bit 0x01, not 0x02 as on the device collection.
    EXPECT_EQ(pupu.Options(), 0x01u);
    pupu.SetListenOnIec104(false);
    EXPECT_EQ(pupu.Options(), 0u);
}

TEST(KonusModel, AssignMakesIndependentDeepCopies)
{
    TKonusDevices devices;
    fillWithDistinctValues(devices, 7);
    for (int seed : {70, 700})
        fillWithDistinctValues(*devices.Add(), seed);
    TKonusDevices devicesCopy;
    devicesCopy.Assign(devices);
    EXPECT_EQ(propertyDifference(devices, devicesCopy), QString());
    // Editing a group in the copy must leave the source's group unchanged, which proves the groups
    // are copied rather than shared.
    devicesCopy.Items(1)->TITGroups().Items(0)->SetGrpNum(999);
    EXPECT_NE(devices.Items(1)->TITGroups().Items(0)->GrpNum(), 999);

    TKonusPuPu pupu;
    fillWithDistinctValues(pupu, 8);
    TKonusPuPu pupuCopy;
    pupuCopy.Assign(pupu);
    EXPECT_EQ(propertyDifference(pupu, pupuCopy), QString());
    pupuCopy.TSGroups().Items(0)->SetIecAddr(12345);
    EXPECT_NE(pupu.TSGroups().Items(0)->IecAddr(), 12345u);
}

TEST(KonusModel, AssignFromAPlainCollectionCopiesOnlyTheDevices)
{
    // A plain collection holds TKonus items but has none of the shared settings.
    TCollection plain(TKonus::staticClassInfo());
    static_cast<TKonus*>(plain.Add())->SetKpAddr(42);

    TKonusDevices devices;
    devices.SetRTSPause(250);
    devices.SetUseRadio(true);
    devices.Add();
    devices.Add();
    // The two added devices are replaced by the single one from plain, while RTSPause and UseRadio
    // keep the values set above.
    devices.Assign(plain);
    ASSERT_EQ(devices.Count(), 1);
    EXPECT_EQ(devices.Items(0)->KpAddr(), 42);
    EXPECT_EQ(devices.RTSPause(), 250u);
    EXPECT_TRUE(devices.UseRadio());
}

TEST(KonusModel, SetDefaultsResetsTheSharedSettingsOrTheWholeLink)
{
    TKonusDevices devices;
    fillWithDistinctValues(devices, 9);
    const int count = devices.Count();
    ASSERT_GT(count, 0);
    devices.SetDefaults();
    EXPECT_EQ(devices.Count(), count) << "the devices are not part of the shared settings";
    EXPECT_EQ(devices.Options(), 0u);
    EXPECT_EQ(devices.RTSPause(), 100u);
    EXPECT_EQ(devices.RTSActiveValue(), 1);
    EXPECT_FALSE(devices.TsRadioEnabled());
    EXPECT_EQ(devices.TsRadioAddr(), 9001u);

    TKonusPuPu pupu;
    fillWithDistinctValues(pupu, 10);
    // For the link, SetDefaults also clears the group lists, so the result must match a freshly
    // built TKonusPuPu in every property.
    pupu.SetDefaults();
    TKonusPuPu fresh;
    EXPECT_EQ(propertyDifference(pupu, fresh), QString());
    EXPECT_EQ(pupu.Options(), 0u);
}

/*
 * Tests the I-7017 module model. It checks the published properties a new module lists and their
 * defaults, and that the per-channel accessors share values with the numbered TitAp and TitScale
 * properties. It also checks that channels outside 1 to 8 are refused, and that Assign copies
 * published values but leaves Header alone. Each test builds a TIcpDevices collection and adds
 * modules through Add.
 */
#include "model/icp.h"
#include "model/sysutils.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(IcpModel, NewModuleListsItsPropertiesInDocumentOrder)
{
    TIcpDevices devices;
    const TIcpDevice* device = devices.Add();
    EXPECT_EQ(listProperties(*device), lines({
                                           "RecvTimeout u32 1000",
                                           "LinkTimeout u32 5000",
                                           "LinkStateIecAddr u32 3001",
                                           "LinkStateIecAddrIsSet bool True",
                                           "TitIecAddr u32 1001",
                                           "TitAp1 dbl 0",
                                           "TitAp2 dbl 0",
                                           "TitAp3 dbl 0",
                                           "TitAp4 dbl 0",
                                           "TitAp5 dbl 0",
                                           "TitAp6 dbl 0",
                                           "TitAp7 dbl 0",
                                           "TitAp8 dbl 0",
                                           "TitScale1 dbl 0",
                                           "TitScale2 dbl 0",
                                           "TitScale3 dbl 0",
                                           "TitScale4 dbl 0",
                                           "TitScale5 dbl 0",
                                           "TitScale6 dbl 0",
                                           "TitScale7 dbl 0",
                                           "TitScale8 dbl 0",
                                       }));
    // Header is not among the listed properties, so its zero default is checked on its own.
    EXPECT_EQ(device->Header(), 0u);
    EXPECT_EQ(device->DisplayName(), QStringLiteral("I-7017"));
}

TEST(IcpModel, ChannelAccessorsAndPublishedPropertiesShareTheValues)
{
    TIcpDevices devices;
    TIcpDevice* device = devices.Add();
    // Channel n gets aperture n*0.5 and scale -2n, so channel 3 holds 1.5 and -6.0; a different
    // pair per channel exposes a swapped index.
    for (int channel = 1; channel <= 8; ++channel) {
        device->SetTitAp(channel, channel * 0.5);
        device->SetTitScale(channel, -channel * 2.0);
    }
    for (int channel = 1; channel <= 8; ++channel) {
        SCOPED_TRACE(channel);
        const TPropInfo* ap = device->classInfo().findProperty(QStringLiteral("TitAp%1").arg(channel));
        const TPropInfo* scale = device->classInfo().findProperty(QStringLiteral("TitScale%1").arg(channel));
        ASSERT_TRUE(ap && scale);
        EXPECT_EQ(ap->getFloat(*device), channel * 0.5);
        EXPECT_EQ(scale->getFloat(*device), -channel * 2.0);
    }
    // The numbered setter and the indexed getter reach the same slot: SetTitScale8 is read back
    // through GetTitScale(8).
    device->SetTitScale8(3.25);
    EXPECT_EQ(device->GetTitScale(8), 3.25);
}

TEST(IcpModel, ChannelOutsideOneToEightIsRefused)
{
    TIcpDevices devices;
    TIcpDevice* device = devices.Add();
    // 0 and 9 lie just past each end and -1 checks a negative index; both the getter and the
    // setter must throw EListError.
    for (const int channel : {0, 9, -1}) {
        SCOPED_TRACE(channel);
        EXPECT_THROW(device->GetTitAp(channel), EListError);
        EXPECT_THROW(device->SetTitScale(channel, 1.0), EListError);
    }
}

TEST(IcpModel, AssignCopiesThePublishedValuesButNotTheHeader)
{
    TIcpDevices devices;
    TIcpDevice* source = devices.Add();
    fillWithDistinctValues(*source, 3);
    source->SetHeader(0xDEADBEEF);

    TIcpDevice* copy = devices.Add();
    // A header of its own on the copy shows that Assign leaves it as it was instead of resetting
    // or copying it.
    copy->SetHeader(7);
    copy->Assign(*source);
    EXPECT_EQ(propertyDifference(*source, *copy), QString());
    EXPECT_EQ(copy->Header(), 7u);

    // A later write to the copy must not reach the source, so the two modules keep separate values
    // after Assign.
    copy->SetTitAp(2, 99.0);
    EXPECT_NE(source->GetTitAp(2), 99.0);
}

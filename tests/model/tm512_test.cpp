/*
 * Tests for TTM512Device: its properties and defaults, and the derived Options word. Bit 0 mirrors
 * the modem-protocol flag of the active direction, bit 1 follows SlaveMode, and the stop flags are
 * bits 2 and 3. Assign and SetDefaults must both leave Options consistent with the flags they set.
 */
#include "model/tm512.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(TM512Model, NewDeviceListsItsPropertiesInDocumentOrder)
{
    TTM512Devices devices;
    const TTM512Device* device = devices.Add();
    EXPECT_EQ(listProperties(*device),
              lines({
                  "SlaveMode bool False",       "PacketRecvTimeout u32 5000", "LinkTimeout u32 30",
                  "PacketSendPeriod u32 5000",  "NoModemProtoTx bool False",  "NoModemProtoRx bool True",
                  "LinkStateIecAddr u32 3001",  "DgmCounterIecAddr u32 0",    "ErrCounterIecAddr u32 0",
                  "TsGroupEnabled bool True",   "TsGroupCount u8 60",         "TsGroupStartAddress u32 1",
                  "TITGroupEnabled bool True",  "TITGroupCount u8 8",         "TITGroupStartAddress u32 1001",
                  "StopOnIec104 bool False",    "IecWait u32 10000",          "StopOnTsCondition bool False",
                  "TsConditionAddress u32 401", "TsConditionValue u8 0",
              }));
    // Master mode without the modem protocol when receiving.
    EXPECT_EQ(device->Options(), 0x01u);
    // A new device's display name is the fixed "TM512".
    EXPECT_EQ(device->DisplayName(), QStringLiteral("TM512"));
}

// Steps on a new device: S/s SlaveMode, T/t NoModemProtoTx, R/r
// NoModemProtoRx (upper case true). Bit 0 follows Tx in slave mode and Rx in
// master mode after every setter.
TEST(TM512Model, ModemBitFollowsTheActiveDirection)
{
    // Traced: "" is master mode with Rx true, giving 0x01. "S" sets 0x02 with Tx false, so bit 0
    // is clear. "ST" gives 0x03, "STs" returns to Rx and gives 0x01, and "SR" stays 0x02 because
    // Rx is ignored in slave mode.
    const struct
    {
        const char* steps;
        quint32 options;
    } cases[] = {
        {"", 0x01},  {"S", 0x02},  {"ST", 0x03},  {"STs", 0x01}, {"STsr", 0x00},
        {"r", 0x00}, {"rS", 0x02}, {"rST", 0x03}, {"TSt", 0x02}, {"SR", 0x02},
    };
    TTM512Devices devices;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // A new device per case, so each sequence starts from the defaults.
        TTM512Device* device = devices.Add();
        for (const char* s = c.steps; *s; ++s) {
            const bool on = QChar(*s).isUpper();
            switch (QChar(*s).toLower().toLatin1()) {
            case 's':
                device->SetSlaveMode(on);
                break;
            case 't':
                device->SetNoModemProtoTx(on);
                break;
            case 'r':
                device->SetNoModemProtoRx(on);
                break;
            }
        }
        EXPECT_EQ(device->Options(), c.options);
    }
}

TEST(TM512Model, StopFlagsAreBitsOfTheOptionsWord)
{
    TTM512Devices devices;
    TTM512Device* device = devices.Add();
    device->SetStopOnIec104(true);
    // StopOnIec104 is 0x04, plus the default bit 0, giving 0x05; StopOnTsCondition is 0x08, so the
    // word becomes 0x09 once StopOnIec104 is cleared.
    EXPECT_EQ(device->Options(), 0x05u);
    device->SetStopOnTsCondition(true);
    device->SetStopOnIec104(false);
    EXPECT_EQ(device->Options(), 0x09u);
}

TEST(TM512Model, AssignCopiesEveryPropertyAndRecomputesTheModemBit)
{
    TTM512Devices devices;
    TTM512Device* source = devices.Add();
    fillWithDistinctValues(*source, 6);
    source->SetNoModemProtoTx(false); // slave mode with the protocol on when sending

    TTM512Device* copy = devices.Add();
    copy->Assign(*source);
    EXPECT_EQ(propertyDifference(*source, *copy), QString());
    // Options matches the source and has bit 0 clear, consistent with the Tx protocol being left
    // on in the source.
    EXPECT_EQ(copy->Options(), source->Options());
    EXPECT_EQ(copy->Options() & 0x01, 0u);

    TTM512Device* fresh = devices.Add();
    fillWithDistinctValues(*fresh, 7);
    fresh->SetDefaults();
    // A device straight from Add is the reference for the defaults, including Options 0x01.
    EXPECT_EQ(propertyDifference(*fresh, *devices.Add()), QString());
    EXPECT_EQ(fresh->Options(), 0x01u);
}

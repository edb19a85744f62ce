/*
 * Checks the Modbus model: the properties a new device and a new subscription list in document
 * order with their constructor values, the count of enabled devices, and that Assign copies the
 * whole tree of devices and subscriptions so later edits to the copy leave the source as it was.
 */
#include "model/modbus.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(Modbus, PropertiesInDocumentOrderWithConstructorValues)
{
    TModbus modbus;
    EXPECT_EQ(listProperties(modbus), "Devices obj <0>");
    // Disabled declares no default, so a document always holds it, False included.
    TModbusDevice* device = modbus.Devices().Add();
    EXPECT_EQ(listProperties(*device), lines({
                                           "Address u8 1",
                                           "MaxCount u16 128",
                                           "Subscrs obj <0>",
                                           "Disabled bool False",
                                       }));
    EXPECT_EQ(listProperties(*device->Subscrs().Add()), lines({
                                                            "LocationType enum Coil",
                                                            "SourceAddress u16 1",
                                                            "StartingAddress u16 1",
                                                            "Count u16 1",
                                                        }));
    EXPECT_EQ(TModbusSubscription::staticClassInfo().findProperty("LocationType")->enumInfo->names,
              (QStringList{"Coil", "HoldingRegister"}));
}

TEST(Modbus, EnabledCountSkipsDisabledDevices)
{
    TModbusDevices devices;
    EXPECT_EQ(devices.EnabledCount(), 0);
    // Two of the four devices are disabled, so the count expected is 2, not 4.
    for (bool disabled : {true, false, false, true})
        devices.Add()->SetDisabled(disabled);
    EXPECT_EQ(devices.EnabledCount(), 2);
}

TEST(Modbus, AssignMakesAnIndependentDeepCopy)
{
    TModbus source;
    fillWithDistinctValues(source, 4);
    // Seed 4 must give device 1 two subscriptions, the first a holding register, so that setting
    // it to Coil below is a real change.
    ASSERT_EQ(source.Devices().Items(1)->Subscrs().Count(), 2);
    EXPECT_EQ(source.Devices().Items(1)->Subscrs().Items(0)->LocationType(),
              TModbusLocationType::HoldingRegister);

    TModbus copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());

    // One nested subscription and one device field of the copy are changed; an object shared with
    // the source would show the change there.
    copy.Devices().Items(1)->Subscrs().Items(0)->SetLocationType(TModbusLocationType::Coil);
    copy.Devices().Items(0)->SetAddress(9);
    EXPECT_EQ(source.Devices().Items(1)->Subscrs().Items(0)->LocationType(),
              TModbusLocationType::HoldingRegister);
    EXPECT_NE(source.Devices().Items(0)->Address(), 9);
}

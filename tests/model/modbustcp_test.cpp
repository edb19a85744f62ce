/*
 * Checks the Modbus TCP device model: its properties in document order with their constructor
 * values, and the display name built from role, IP, port and unit. It also checks that SetDefaults
 * and Assign act on single items without touching the source collection.
 */
#include "model/modbustcp.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(ModbusTCP, PropertiesInDocumentOrderWithConstructorValues)
{
    TModbusTCPDevices devices;
    // The document reader's plain Add runs the same constructor, so an IP left out of a document
    // (an emptied one is not written) comes back as 192.168.0.101.
    const auto* device = static_cast<TModbusTCPDevice*>(devices.TCollection::Add());
    EXPECT_EQ(listProperties(*device), lines({
                                           "Slave bool False",
                                           "IP str '192.168.0.101'",
                                           "Port u16 502",
                                           "DeviceAddress u8 1",
                                           "ReqPeriod u32 0",
                                           "AnsTimeout u32 1500",
                                           "TSCount u16 1",
                                           "VAK_LinkUP u32 0",
                                           "TS_Address u32 0",
                                       }));
}

TEST(ModbusTCP, DisplayNameShowsRoleAddressPortAndUnit)
{
    // Each case changes all four fields the name is built from. The empty IP and the IP "%1%2"
    // show that the IP is put in as it stands, with nothing filled in around the colon.
    const struct Case
    {
        bool slave;
        const char* ip;
        quint16 port;
        quint8 unit;
        const char* expected;
    } cases[] = {
        {false, "192.168.0.101", 502, 1, "M;192.168.0.101:502;1"},
        {true, "10.0.0.5", 503, 7, "S;10.0.0.5:503;7"},
        {false, "", 65535, 255, "M;:65535;255"},
        {true, "%1%2", 0, 0, "S;%1%2:0;0"},
    };
    TModbusTCPDevices devices;
    TModbusTCPDevice* device = devices.Add();
    EXPECT_EQ(device->DisplayName(), "M;192.168.0.101:502;1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        device->SetSlave(c.slave);
        device->SetIP(c.ip);
        device->SetPort(c.port);
        device->SetDeviceAddress(c.unit);
        // GetDisplayName and DisplayName must agree after every change, so the shown name follows
        // the setters.
        EXPECT_EQ(device->GetDisplayName(), c.expected);
        EXPECT_EQ(device->DisplayName(), c.expected);
    }
}

TEST(ModbusTCP, SetDefaultsAndAssign)
{
    TModbusTCPDevices source;
    for (int seed : {6, 60, 600})
        fillWithDistinctValues(*source.Add(), seed);
    TModbusTCPDevices copy;
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(propertyDifference(source, copy), QString());

    // SetDefaults on the copy brings back the constructor's IP, port, unit and time-out. The
    // source item, filled with seed 600, keeps its own IP.
    copy.Items(2)->SetDefaults();
    EXPECT_EQ(copy.Items(2)->DisplayName(), "M;192.168.0.101:502;1");
    EXPECT_EQ(copy.Items(2)->AnsTimeout(), 1500u);
    EXPECT_NE(source.Items(2)->IP(), "192.168.0.101") << "the copy is independent";
}

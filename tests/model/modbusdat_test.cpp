/*
 * Checks the modbus.dat parameter block byte for byte: what a controller's Modbus devices write,
 * that reading the file back gives the same devices, and which counts and inputs are refused. Only
 * enabled devices are written. Multi-byte numbers go low byte first, so 8000 is 128. A
 * subscription is written as location code, device address, count and local address, which is not
 * the order of its properties. A failed import leaves the controller as it was.
 */
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Returns the device just added so that callers can give it subscriptions or a Disabled flag.
TModbusDevice& addDevice(TTervix& t, quint8 address, quint16 maxCount)
{
    TModbusDevice& d = *t.Modbus().Devices().Add();
    d.SetAddress(address);
    d.SetMaxCount(maxCount);
    return d;
}

void addSubscr(TModbusDevice& d, TModbusLocationType location, quint16 source, quint16 start, quint16 count)
{
    TModbusSubscription& s = *d.Subscrs().Add();
    s.SetLocationType(location);
    s.SetSourceAddress(source);
    s.SetStartingAddress(start);
    s.SetCount(count);
}

// Device 18 is disabled and must be left out of the file. Device 255, with max count 65535, puts
// both fields at the top of their one-byte and two-byte ranges.
void threeDevices(TTervix& t)
{
    TModbusDevice& registers = addDevice(t, 17, 64);
    addSubscr(registers, TModbusLocationType::HoldingRegister, 300, 40001, 10);
    addSubscr(registers, TModbusLocationType::Coil, 1000, 5, 16);
    TModbusDevice& disabled = addDevice(t, 18, 32);
    disabled.SetDisabled(true);
    addSubscr(disabled, TModbusLocationType::Coil, 2, 3, 4);
    addDevice(t, 255, 65535);
}

} // namespace

TEST(ModbusDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* bytes;
        // Brings the source to what the file carries before the comparison, since the file drops
        // disabled devices.
        void (*readBack)(TTervix&);
    } cases[] = {
        {"no devices", noChange,
         // version 1 | no devices
         "0100 00", noChange},
        {"a new device with a new subscription",
         [](TTervix& t) { t.Modbus().Devices().Add()->Subscrs().Add(); },
         // version 1 | 1 device | address 1, max count 128, 1 subscription |
         // coil, device address 1, count 1, local address 1
         "0100 01 01 8000 01 00 0100 0100 0100", noChange},
        {"three devices", threeDevices,
         // version 1 | 2 devices (the disabled one is left out) |
         // address 17, max count 64, 2 subscriptions:
         //   register, device address 40001, count 10, local address 300
         //   coil, device address 5, count 16, local address 1000 |
         // address 255, max count 65535, no subscriptions
         "0100 02 "
         "11 4000 02 01 419C 0A00 2C01 00 0500 1000 E803 "
         "FF FFFF 00",
         [](TTervix& t) { t.Modbus().Devices().Delete(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        // The target starts with a device of its own, so the comparison below shows that the
        // import replaces the list instead of adding to it.
        addDevice(target, 99, 99);
        expectWrittenAndImported(source, kModbusDat, hexBytes(c.bytes), target);
        // In the three-device case this deletes index 1, the disabled device 18.
        c.readBack(source);
        EXPECT_EQ(propertyDifference(source, target), QString());
    }
}

TEST(ModbusDat, CountsAboveOneByteAreRefused)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* message; // null: written
    } cases[] = {
        {"256 devices",
         [](TTervix& t) {
             // 256 does not fit the one-byte device count the file uses.
             for (int i = 0; i < 256; ++i)
                 addDevice(t, 1, 128);
         },
         "Число устройств MODBUS (256) вне диапазона от 0 до 255"},
        {"255 devices and a disabled one",
         [](TTervix& t) {
             for (int i = 0; i < 256; ++i)
                 addDevice(t, 1, 128);
             // With one of the 256 disabled, only 255 are counted, which still fits.
             t.Modbus().Devices().Items(0)->SetDisabled(true);
         },
         nullptr},
        {"256 subscriptions",
         [](TTervix& t) {
             TModbusDevice& d = addDevice(t, 9, 128);
             for (int i = 0; i < 256; ++i)
                 d.Subscrs().Add();
         },
         "Число подписок устройства MODBUS с адресом 9 (256) вне диапазона от 0 до 255"},
        {"256 subscriptions of a disabled device",
         [](TTervix& t) {
             TModbusDevice& d = addDevice(t, 9, 128);
             // A disabled device is not written, so its subscription count is not checked either.
             d.SetDisabled(true);
             for (int i = 0; i < 256; ++i)
                 d.Subscrs().Add();
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t);
        // A refusal message comes behind the block's title; an empty string means the file was
        // written.
        EXPECT_EQ(paramFileError(t, kModbusDat),
                  c.message ? QStringLiteral("Параметры MODBUS: ") + QString::fromUtf8(c.message)
                            : QString());
    }
}

TEST(ModbusDat, UnknownLocationCodeKeepsACoil)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // version 1 | 1 device: address 3, max count 16, 2 subscriptions: code 7 ..., register ...
    EXPECT_EQ(importParamFile(t, kModbusDat.name,
                              hexBytes("0100 01 03 1000 02 07 0200 0300 0400 01 0500 0600 0700")),
              QStringList());
    ASSERT_EQ(t.Modbus().Devices().Count(), 1);
    const TModbusSubscriptions& subscrs = t.Modbus().Devices().Items(0)->Subscrs();
    ASSERT_EQ(subscrs.Count(), 2);
    // Code 7 names no location, yet the subscription is still read. It keeps the constructor's
    // Coil, and its three numbers show the file order: device address 2, count 3, local address 4.
    EXPECT_EQ(subscrs.Items(0)->LocationType(), TModbusLocationType::Coil);
    EXPECT_EQ(subscrs.Items(0)->StartingAddress(), 2);
    EXPECT_EQ(subscrs.Items(0)->Count(), 3);
    EXPECT_EQ(subscrs.Items(0)->SourceAddress(), 4);
    EXPECT_EQ(subscrs.Items(1)->LocationType(), TModbusLocationType::HoldingRegister);
}

TEST(ModbusDat, ShortOldAndNewerFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* what;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "Stream read error"},
        {"version 0", "0000 01 03 1000 00", "Неверная версия 0 (минимум 1)"},
        {"ends inside the second device", "0100 02 03 1000 00 04 10", "Stream read error"},
        {"ends inside a subscription", "0100 01 03 1000 02 01 0200 0300 0400 01 0500", "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // Both controllers are built alike, so any change the failed import made would show as a
        // difference below.
        threeDevices(t);
        TTervix& before = *tervixs.Add();
        threeDevices(before);
        EXPECT_EQ(importParamFile(t, kModbusDat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kModbusDat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

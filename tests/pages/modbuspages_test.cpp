// The Modbus device, Modbus subscription and Modbus TCP pages driven through the page harness as a user
// would: typing, clicking and Apply.

#include "app/trxkinds.h"
#include "model/modbus.h"
#include "model/modbustcp.h"
#include "pages/modbusdeviceframe.h"
#include "pages/modbussubscrframe.h"
#include "pages/modbustcpframe.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the range error that pages record. For example, ("Порт", "65536", "0..65535") gives
// `Недопустимое значение поля "Порт": "65536"` followed by CR LF and `Возможные значения:
// 0..65535`.
QString rangeMessage(const QString& label, const QString& text, const QString& range)
{
    return QStringLiteral("Недопустимое значение поля \"%1\": \"%2\"\r\nВозможные значения: %3")
        .arg(label, text, range);
}

// The error text a page records for a field that is not an integer.
QString notAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Presses the left button with no modifiers, 4 pixels in from the left edge and halfway down.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

class ModbusPagesTest : public ::testing::Test
{
protected:
    TModbusDevices devices;
    TModbusTCPDevices tcpDevices;
    PageHarness h;
};

// The address field refuses 256 with the range 0..255, although its label reads 1-255.
TEST_F(ModbusPagesTest, DevicePageStoresFieldByFieldAndRefusesAnAddressBeyondOneByte)
{
    TModbusDevice* device = devices.Add();
    device->SetAddress(5);
    device->SetMaxCount(64);
    auto* page = h.Bind<TModbusDeviceFrame>(TrxKind::ModbusDevice, device);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->AddressEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(page->MaxCountEdit->text(), QStringLiteral("64"));
    EXPECT_EQ(page->Button3->text(), QStringLiteral("Добавить подписку"));

    struct Case
    {
        const char* address;
        const char* maxCount;
        QString message;         // "" when the apply passes
        // Every refused case expects 5 and 64, so even a valid address such as 17 is not stored
        // when the maximum count fails.
        int address_, maxCount_; // stored afterwards: nothing of a refused apply
    };
    const Case cases[] = {
        {"256", "10", rangeMessage("Адрес (1-255)", "256", "0..255"), 5, 64},
        {"17", "abc", notAnInteger("abc"), 5, 64},
        {"18", "65536", rangeMessage("Максимальная длина посылки", "65536", "0..65535"), 5, 64},
        {"255", "65535", QString(), 255, 65535},
    };
    // The box is clicked once, before all the cases. Disabled stays false through the refused
    // applies and becomes true only with the final, passing one.
    click(page->DisableCheck);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        retypeText(page->AddressEdit, QString::fromUtf8(c.address));
        retypeText(page->MaxCountEdit, QString::fromUtf8(c.maxCount));
        EXPECT_EQ(h.Apply(), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(h.errors().last(), c.message);
            EXPECT_FALSE(device->Disabled());
        }
        EXPECT_EQ(device->Address(), c.address_);
        EXPECT_EQ(device->MaxCount(), c.maxCount_);
    }
    EXPECT_TRUE(device->Disabled());
}

// The local size is derived from the count and the type. With registers, 9 gives 18; with coils, 9
// gives 2, 8 gives 1 and 17 gives 3 (eight coils to each unit).
TEST_F(ModbusPagesTest, SubscriptionPageShowsTheLocalSizeAsTheCountAndTypeChange)
{
    TModbusSubscription* s = devices.Add()->Subscrs().Add();
    s->SetLocationType(TModbusLocationType::HoldingRegister);
    s->SetCount(9);
    auto* page = h.Bind<TModbusSubscrFrame>(TrxKind::ModbusSubscription, s);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->RegisterCheck->isChecked());
    // The derived size is read-only, and loading it does not mark the page modified.
    EXPECT_EQ(page->SourceCountEdit->text(), QStringLiteral("18"));
    EXPECT_TRUE(page->SourceCountEdit->isReadOnly());
    EXPECT_FALSE(h.modified());

    // Switching the type at once recomputes the shown size to 2 and marks the page modified.
    // Cancel then restores the register choice.
    click(page->CoilCheck);
    EXPECT_EQ(page->SourceCountEdit->text(), QStringLiteral("2"));
    EXPECT_TRUE(h.modified());
    h.Cancel();
    EXPECT_TRUE(page->RegisterCheck->isChecked());

    struct Case
    {
        const char* count;
        bool coils;
        const char* size;
    };
    // Counts of 0, "abc" and "" give an empty size. "$10" with registers gives 32, so it is read
    // as 16, and "-5" with coils gives 1.
    const Case cases[] = {
        {"9", true, "2"},   {"8", true, "1"},  {"16", true, "2"},    {"17", true, "3"},
        {"9", false, "18"}, {"0", true, ""},   {"0", false, ""},     {"abc", true, ""},
        {"", false, ""},    {"-5", true, "1"}, {"$10", false, "32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The type is clicked before the count is retyped, so the size shown reflects both.
        click(c.coils ? page->CoilCheck : page->RegisterCheck);
        retypeText(page->CountEdit, QString::fromUtf8(c.count));
        EXPECT_EQ(page->SourceCountEdit->text(), QString::fromUtf8(c.size));
    }
}

// Start, count and source address are converted in that order and the type last. A failure at any
// step stores none of them.
TEST_F(ModbusPagesTest, SubscriptionPageStoresItsNumbersInOrderThenTheType)
{
    TModbusSubscription* s = devices.Add()->Subscrs().Add();
    s->SetLocationType(TModbusLocationType::HoldingRegister);
    s->SetSourceAddress(3);
    auto* page = h.Bind<TModbusSubscrFrame>(TrxKind::ModbusSubscription, s);
    ASSERT_TRUE(page);
    const int start = s->StartingAddress();
    const int count = s->Count();
    click(page->CoilCheck);
    retypeText(page->StartingAddressEdit, QStringLiteral("100"));
    retypeText(page->CountEdit, QStringLiteral("70000"));
    retypeText(page->SourceAddressEdit, QStringLiteral("20"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), rangeMessage("Количество", "70000", "0..65535"));
    // A refused apply stores nothing, the number before the refused one included.
    EXPECT_EQ(s->StartingAddress(), start);
    EXPECT_EQ(s->SourceAddress(), 3);
    EXPECT_EQ(s->LocationType(), TModbusLocationType::HoldingRegister);

    // Count now passes, but the bad source address still refuses the apply, so the earlier count
    // survives.
    retypeText(page->CountEdit, QStringLiteral("16"));
    retypeText(page->SourceAddressEdit, QStringLiteral("x"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), notAnInteger("x"));
    EXPECT_EQ(s->Count(), count);

    retypeText(page->SourceAddressEdit, QStringLiteral("65535"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(s->StartingAddress(), 100);
    EXPECT_EQ(s->Count(), 16);
    EXPECT_EQ(s->SourceAddress(), 65535);
    EXPECT_EQ(s->LocationType(), TModbusLocationType::Coil);
}

// A device loaded as a slave shows item 1 in the role group, and the group is disabled.
TEST_F(ModbusPagesTest, TcpPageStoresInItsOwnOrderAndKeepsTheRoleItLoaded)
{
    TModbusTCPDevice* d = tcpDevices.Add();
    d->SetSlave(true);
    d->SetVAK_LinkUP(7);
    d->SetTS_Address(300);
    auto* page = h.Bind<TModbusTCPFrame>(TrxKind::ModbusTCPDevice, d);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->rgMasterSlave->ItemIndex(), 1);
    EXPECT_FALSE(page->rgMasterSlave->isEnabled());
    EXPECT_EQ(page->edIP_Address->text(), QStringLiteral("192.168.0.101"));
    EXPECT_EQ(page->seAnsTimeout->Text(), QStringLiteral("1500"));

    // The port fails, and the role and the address before it are not stored either.
    const quint16 port = d->Port();
    const quint32 period = d->ReqPeriod();
    // The model's role is changed behind the page. The refused apply leaves it false, and the
    // passing apply at the end sets it back to the slave role the page loaded.
    d->SetSlave(false);
    retypeText(page->edIP_Address, QStringLiteral("10.0.0.7"));
    retypeText(page->edIP_Port, QStringLiteral("x"));
    retypeText(page->spTsCount, QStringLiteral("12"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), notAnInteger("x"));
    EXPECT_FALSE(d->Slave());
    EXPECT_EQ(d->IP(), QStringLiteral("192.168.0.101"));
    EXPECT_EQ(d->TSCount(), 1);

    // A link channel that is no number is refused, not read as the spin's minimum.
    page->pg1->setCurrentWidget(page->tsAddress);
    // Switching the page's tab counts as a modification.
    EXPECT_TRUE(h.modified());
    retypeText(page->edIP_Port, QStringLiteral("503"));
    // A link channel of "12a" gets the range message rather than the integer message, and its
    // value stays 7.
    retypeText(page->seVAK_LinkUP, QStringLiteral("12a"));
    retypeText(page->seTSAddress, QStringLiteral("12a"));
    retypeText(page->seReqPeriod, QStringLiteral("2500"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), rangeMessage("Канал наличия связи", "12a", "0..65535"));
    EXPECT_EQ(d->VAK_LinkUP(), 7u);

    // The first TS address is converted strictly and last of all.
    retypeText(page->seVAK_LinkUP, QStringLiteral("0"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), notAnInteger("12a"));
    EXPECT_EQ(d->Port(), port);
    EXPECT_EQ(d->ReqPeriod(), period);
    EXPECT_EQ(d->TSCount(), 1);
    EXPECT_EQ(d->VAK_LinkUP(), 7u);
    EXPECT_EQ(d->TS_Address(), 300u);

    retypeText(page->seTSAddress, QStringLiteral("65535"));
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(d->Slave());
    EXPECT_EQ(d->IP(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(d->Port(), 503);
    EXPECT_EQ(d->ReqPeriod(), 2500u);
    EXPECT_EQ(d->TSCount(), 12);
    EXPECT_EQ(d->VAK_LinkUP(), 0u);
    EXPECT_EQ(d->TS_Address(), 65535u);
}

// Values that were loaded and left untouched, 4000000000 and 9999999, are stored back exactly as
// they were.
TEST_F(ModbusPagesTest, TcpPageTakesBackWhatItLoaded)
{
    TModbusTCPDevice* d = tcpDevices.Add();
    d->SetTS_Address(4000000000u);
    d->SetReqPeriod(9999999);
    auto* page = h.Bind<TModbusTCPFrame>(TrxKind::ModbusTCPDevice, d);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->seTSAddress->Text(), QStringLiteral("4000000000"));
    retypeText(page->edIP_Port, QStringLiteral("65535"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->TS_Address(), 4000000000u);
    EXPECT_EQ(d->ReqPeriod(), 9999999u);
    EXPECT_EQ(d->Port(), 65535);
    EXPECT_FALSE(d->Slave());

    struct Case
    {
        const char* port;
        const char* deviceAddress;
        QString message;
    };
    // The first case fails on the port. The second has a valid port, so it fails on the device
    // address, whose range is 1..254.
    const Case cases[] = {
        {"65536", "1", rangeMessage("Порт", "65536", "0..65535")},
        {"1", "300", rangeMessage("Адрес устройства", "300", "1..254")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        retypeText(page->edIP_Port, QString::fromUtf8(c.port));
        retypeText(page->spDeviceAddress, QString::fromUtf8(c.deviceAddress));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.message);
    }
    // A TS address beyond 32 bits is refused naming the field and the range it holds.
    retypeText(page->seTSAddress, QStringLiteral("4294967296"));
    retypeText(page->spDeviceAddress, QStringLiteral("7"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), rangeMessage("Начальный адрес ТС", "4294967296", "0..4294967295"));
    EXPECT_EQ(d->DeviceAddress(), 1);
    retypeText(page->seTSAddress, QStringLiteral("4294967295"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->DeviceAddress(), 7);
    EXPECT_EQ(d->TS_Address(), 4294967295u);
}

} // namespace

/*
 * Tests RadioGroup's item index and its clicked signal, and checks that TReserveRoleBox loads a
 * master/slave pair into three radio buttons and stores the checked one back through two setters.
 */
#include "pages/radiogroup.h"
#include "pages/reserverolebox.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The index is -1 when no button is checked, and an out-of-range index also leaves it at -1. Only
// a mouse click emits clicked, and it carries the clicked button's index.
TEST(RadioGroupTest, TheItemIndexCanBeNoneAndOnlyUserClicksAreReported)
{
    RadioGroup group(QStringLiteral("Четность"),
                     {QStringLiteral("Нет"), QStringLiteral("Чет"), QStringLiteral("Нечет")});
    QSignalSpy clicked(&group, &RadioGroup::clicked);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicked.count(), 0);

    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(5, group.Button(1)->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);

    // Loose buttons that exclude each other can all be unchecked, and stay exclusive afterwards.
    RadioGroup::uncheckAll({group.Button(1)});
    EXPECT_EQ(group.ItemIndex(), -1);
    // Checking 0 and then 2 must uncheck 0, which shows exclusivity survived uncheckAll.
    group.SetItemIndex(0);
    group.SetItemIndex(2);
    EXPECT_FALSE(group.Button(0)->isChecked());
}

// Setting either role true clears the other, so both can be true only if neither setter is ever
// called with true.
struct ReserveRole
{
    bool master = false;
    bool slave = false;
    void SetReserveMaster(bool v)
    {
        master = v;
        if (v)
            slave = false;
    }
    void SetReserveSlave(bool v)
    {
        slave = v;
        if (v)
            master = false;
    }
};

TEST(ReserveRoleBoxTest, LoadsTheRoleAndStoresWhatIsChecked)
{
    struct Case
    {
        bool master, slave;
        const char* checked;
    };
    // When both flags are loaded as true, slave wins.
    const Case cases[] = {{false, false, "RadioButtonReserveDisabled"},
                          {true, false, "RadioButtonReserveMaster"},
                          {false, true, "RadioButtonReserveSlave"},
                          {true, true, "RadioButtonReserveSlave"}};
    TReserveRoleBox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        box.Load(c.master, c.slave);
        EXPECT_TRUE(box.findChild<QRadioButton*>(QString::fromLatin1(c.checked))->isChecked());
        // The role starts with both flags true, so Store must write each field for them to match
        // the box.
        ReserveRole role{true, true};
        box.Store(role);
        EXPECT_EQ(role.master, box.Master());
        EXPECT_EQ(role.slave, box.Slave());
        EXPECT_FALSE(role.master && role.slave);
    }
}

} // namespace

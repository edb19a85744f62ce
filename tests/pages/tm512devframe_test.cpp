// The TM512 page driven through the page harness as a user would: the two modes and what they enable, the
// group ranges with their last addresses and the group tab's caption, Enter and the service channels.

#include "pages/tm512devframe.h"

#include "app/trxkinds.h"
#include "model/tm512.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the TM512 device page through PageHarness, binding it to one device of a TTM512Devices
// collection in each test. Tests set device fields, bind, click boxes and radio buttons, retype
// spin edits and type service-grid cells. They check which controls are enabled, the last-address
// labels, the groups tab caption, and the harness's modified flag and errors. They also check what
// Apply, Enter or a tab change wrote to the device. click presses at x = 4 and half the height,
// inside the button whatever its width.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

class TM512DevFrameTest : public ::testing::Test
{
protected:
    QString groupsCaption(const TTM512DevFrame* page) const
    {
        return page->Pages->tabText(page->Pages->indexOf(page->TabSheetGroups));
    }

    // Declared before the harness, so it is destroyed after it.
    TTM512Devices devices;
    PageHarness h;
};

TEST_F(TM512DevFrameTest, GroupRangesShowTheirLastAddressAndTheTabCountsTheStoredGroups)
{
    // The labels show start + 8 × count − 1: 100 + 24 − 1 = 123 for TS, 1001 + 16 − 1 = 1016 for
    // TIT, and later 100 + 480 − 1 = 579.
    TTM512Device* d = devices.Add();
    d->SetTsGroupEnabled(true);
    d->SetTsGroupCount(3);
    d->SetTsGroupStartAddress(100);
    d->SetTITGroupEnabled(false);
    d->SetTITGroupCount(2);
    d->SetTITGroupStartAddress(1001);
    auto* page = h.Bind<TTM512DevFrame>(TrxKind::TM512Device, d);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LabelTsLastAddr->text(), QStringLiteral("-- 123"));
    EXPECT_EQ(page->LabelTitLastAddr->text(), QStringLiteral("-- 1016"));
    EXPECT_FALSE(page->SpinEditTitGrpCount->isEnabled());
    EXPECT_FALSE(page->LabelTitLastAddr->isEnabled());
    // The caption counts only enabled groups, so the disabled TIT range counts as 0.
    EXPECT_EQ(groupsCaption(page), QStringLiteral("Группы ТС, ТИТ (3, 0)"));
    EXPECT_FALSE(h.modified());

    page->Pages->setCurrentWidget(page->TabSheetGroups);
    // A count of 0 leaves the last-address label empty.
    retypeText(page->SpinEditTsGrpCount, QStringLiteral("0"));
    EXPECT_EQ(page->LabelTsLastAddr->text(), QString());
    EXPECT_TRUE(h.modified());
    retypeText(page->SpinEditTsGrpCount, QStringLiteral("60"));
    EXPECT_EQ(page->LabelTsLastAddr->text(), QStringLiteral("-- 579"));
    click(page->CheckBoxTitEnable);
    EXPECT_TRUE(page->SpinEditTitGrpCount->isEnabled());
    retypeText(page->SpinEditTitGrpCount, QStringLiteral("8"));
    // The caption follows the device, so only the apply changes it.
    EXPECT_EQ(groupsCaption(page), QStringLiteral("Группы ТС, ТИТ (3, 0)"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(groupsCaption(page), QStringLiteral("Группы ТС, ТИТ (60, 8)"));
    EXPECT_EQ(d->TsGroupCount(), 60);
    EXPECT_EQ(d->TITGroupCount(), 8);
    EXPECT_TRUE(d->TITGroupEnabled());

    // Unticking TIT stores it as disabled and its count shows as 0; with both kinds disabled the
    // caption carries no counts at all.
    click(page->CheckBoxTitEnable);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(groupsCaption(page), QStringLiteral("Группы ТС, ТИТ (60, 0)"));
    click(page->CheckBoxTsEnable);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(groupsCaption(page), QStringLiteral("Группы ТС, ТИТ"));
    // Disabled groups keep and store their values.
    EXPECT_EQ(d->TsGroupCount(), 60);
    EXPECT_EQ(d->TITGroupStartAddress(), 1001u);
}

TEST_F(TM512DevFrameTest, EachModeEnablesItsOwnControlsAndTheStopOptionsKeepTheirState)
{
    TTM512Device* d = devices.Add();
    d->SetSlaveMode(false);
    d->SetNoModemProtoTx(true);
    d->SetStopOnIec104(true);
    // 10000 ms shows as 10 seconds.
    d->SetIecWait(10000);
    d->SetStopOnTsCondition(true);
    auto* page = h.Bind<TTM512DevFrame>(TrxKind::TM512Device, d);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SpinEditIecWait->Text(), QStringLiteral("10"));

    // The order here matches the positions in the receive and transmit lists below.
    const std::vector<QWidget*> controls = {
        page->SpinEditTimeout,
        page->SpinEditLinkTimeout,
        page->CheckBoxNoModemProtoRx,
        page->Label10,
        page->Label8,
        page->CheckBoxNoModemProtoTx,
        page->SpinEditSendPeriod,
        page->Label12,
        page->CheckBoxStopOnPu,
        page->SpinEditIecWait,
        page->Label9,
        page->CheckBoxStopOnTs,
        page->SpinEditTsCondAddress,
        page->SpinEditTsCondValue,
        page->Label14,
    };
    auto enabledSet = [&] {
        std::vector<bool> enabled;
        for (QWidget* w : controls)
            enabled.push_back(w->isEnabled());
        return enabled;
    };
    // In receive mode the first five controls are on, and the transmit and stop controls are off.
    const std::vector<bool> receive = {true,  true,  true,  true,  true,  false, false, false,
                                       false, false, false, false, false, false, false};
    // Transmit mode reverses that, except that Label8 is on in both lists; the test corrects it
    // below.
    const std::vector<bool> transmit = {false, false, false, false, true, true, true, true,
                                        true,  true,  true,  true,  true, true, true};
    EXPECT_EQ(enabledSet(), receive);
    EXPECT_TRUE(page->CheckBoxStopOnPu->isChecked());
    EXPECT_TRUE(page->CheckBoxStopOnTs->isChecked());

    click(page->RadioButtonTxMode);
    EXPECT_TRUE(h.modified());
    std::vector<bool> expected = transmit;
    expected[4] = false; // Label8 belongs to the link time-out
    EXPECT_EQ(enabledSet(), expected);
    // The send period follows its own box within the transmit mode.
    click(page->CheckBoxNoModemProtoTx);
    EXPECT_FALSE(page->SpinEditSendPeriod->isEnabled());
    EXPECT_FALSE(page->Label12->isEnabled());
    // Unticking stop-on-PU disables the IEC wait, and ticking it again re-enables it for the
    // retype.
    click(page->CheckBoxStopOnPu);
    EXPECT_FALSE(page->SpinEditIecWait->isEnabled());
    click(page->CheckBoxStopOnPu);
    retypeText(page->SpinEditIecWait, QStringLiteral("86400"));
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(d->SlaveMode());
    EXPECT_FALSE(d->NoModemProtoTx());
    // 86400 s is stored in milliseconds, 86 400 000.
    EXPECT_EQ(d->IecWait(), 86400000u);

    // Back to receiving: the stop options are off limits and stored as they stand.
    click(page->RadioButtonRxMode);
    EXPECT_FALSE(page->CheckBoxStopOnPu->isEnabled());
    EXPECT_FALSE(page->SpinEditSendPeriod->isEnabled());
    EXPECT_TRUE(page->SpinEditTimeout->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(d->SlaveMode());
    EXPECT_TRUE(d->StopOnIec104());
    EXPECT_TRUE(d->StopOnTsCondition());
    EXPECT_EQ(d->IecWait(), 86400000u);
}

TEST_F(TM512DevFrameTest, EnterAppliesAndABadServiceAddressFailsLast)
{
    TTM512Device* d = devices.Add();
    d->SetLinkStateIecAddr(0);
    d->SetTsGroupEnabled(false);
    auto* page = h.Bind<TTM512DevFrame>(TrxKind::TM512Device, d);
    ASSERT_TRUE(page);
    // Address 0 shows as "не назначен".
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("не назначен"));
    EXPECT_EQ(page->SvcGrid->item(1, 0)->text(), QStringLiteral("Счетчик отправленных посылок"));

    // 65536 is one past the receive timeout's limit of 65535; Enter applies, and the value is
    // refused.
    retypeText(page->SpinEditTimeout, QStringLiteral("65536"));
    QTest::keyClick(page->SpinEditTimeout, Qt::Key_Return);
    EXPECT_EQ(
        h.errors().last(),
        QStringLiteral(
            "Недопустимое значение поля \"Таймаут приёма\": \"65536\"\r\nВозможные значения: 100..65535"));
    // Retyped within range and left pending until the tab change below.
    retypeText(page->SpinEditTimeout, QStringLiteral("65535"));
    page->Pages->setCurrentWidget(page->TabSheetGroups);
    click(page->CheckBoxTsEnable);
    retypeText(page->SpinEditTsGrpCount, QStringLiteral("2"));
    page->Pages->setCurrentWidget(page->TabSheet4);
    // The tab change applied the page.
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(d->PacketRecvTimeout(), 65535u);

    const quint32 linkTimeout = d->LinkTimeout();
    // A non-numeric service address is refused here, unlike on the TK113 page.
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("12x"));
    EXPECT_TRUE(h.modified());
    retypeText(page->SpinEditLinkTimeout, QStringLiteral("77"));
    QTest::keyClick(page->SpinEditLinkTimeout, Qt::Key_Return);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'12x' is not a valid integer value"));
    // The time-out before the bad address is not stored either.
    EXPECT_EQ(d->LinkTimeout(), linkTimeout);
    // The count of 2 was stored by the earlier tab change, not by this failing apply.
    EXPECT_EQ(d->TsGroupCount(), 2);
    // The unassigned-address text is matched regardless of case and read as 0.
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("НЕ НАЗНАЧЕН"));
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("4001"));
    // Enter in the service grid applies the page.
    QTest::keyClick(page->SvcGrid, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(d->LinkTimeout(), 77u);
    EXPECT_EQ(d->LinkStateIecAddr(), 4001u);
    EXPECT_EQ(d->ErrCounterIecAddr(), 0u);
}

} // namespace

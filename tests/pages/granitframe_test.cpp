// The Granit common page driven through the page harness as a user would.

#include "app/trxkinds.h"
#include "model/granit.h"
#include "pages/granitframe.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

class GranitFrameTest : public ::testing::Test
{
protected:
    TGranitFrame* bind(TGranitClients& clients)
    {
        return h.Bind<TGranitFrame>(TrxKind::GranitRoot, &clients);
    }

    TGranitClients clients;
    PageHarness h;
};

TEST_F(GranitFrameTest, PauseAndModemAcknowledgementExcludeEachOther)
{
    // Both set in the document: the acknowledgement wins, and applying stores the pause off.
    clients.SetIsPauseAfterTxEnabled(true);
    clients.SetPauseAfterTx(5);
    clients.SetWaitModemAck(true);
    auto* page = bind(clients);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->CheckBoxPauseAfterTx->isChecked());
    EXPECT_TRUE(page->CheckBoxWaitModemAck->isChecked());
    EXPECT_FALSE(page->SpinEditPauseAfterTx->isEnabled());
    // Shown as stored, below the spin's limits too.
    EXPECT_EQ(page->SpinEditPauseAfterTx->Value(), 5);
    EXPECT_FALSE(h.modified());
    // Any edit, so that Apply stores.
    click(page->RadioButtonCommonPoll);
    click(page->RadioButtonPersonalPoll);
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(clients.IsPauseAfterTxEnabled());
    EXPECT_EQ(clients.PauseAfterTx(), 5u);
    EXPECT_TRUE(clients.WaitModemAck());

    // Checking the pause turns the acknowledgement off; checking the acknowledgement turns the pause off.
    click(page->CheckBoxPauseAfterTx);
    EXPECT_FALSE(page->CheckBoxWaitModemAck->isChecked());
    EXPECT_TRUE(page->SpinEditPauseAfterTx->isEnabled());
    page->SpinEditPauseAfterTx->setFocus();
    QTest::keyClick(page->SpinEditPauseAfterTx, Qt::Key_Up);
    EXPECT_EQ(page->SpinEditPauseAfterTx->Value(), 105);
    QTest::keyClick(page->SpinEditPauseAfterTx, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_TRUE(clients.IsPauseAfterTxEnabled());
    EXPECT_EQ(clients.PauseAfterTx(), 105u);
    EXPECT_FALSE(clients.WaitModemAck());

    click(page->CheckBoxWaitModemAck);
    EXPECT_FALSE(page->CheckBoxPauseAfterTx->isChecked());
    EXPECT_FALSE(page->SpinEditPauseAfterTx->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(clients.IsPauseAfterTxEnabled());
    EXPECT_EQ(clients.PauseAfterTx(), 105u);
    EXPECT_TRUE(clients.WaitModemAck());
}

TEST_F(GranitFrameTest, CommonPollKeepsOneKindAndReloadsAsCommonPoll)
{
    auto* page = bind(clients);
    ASSERT_TRUE(page);
    // A fresh page shows 240 s; the individual mode keeps the period and the kinds greyed.
    EXPECT_TRUE(page->RadioButtonPersonalPoll->isChecked());
    EXPECT_EQ(page->SpinEditCmnPollPeriod->Text(), QStringLiteral("240"));
    EXPECT_FALSE(page->SpinEditCmnPollPeriod->isEnabled());
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isEnabled());

    click(page->RadioButtonCommonPoll);
    EXPECT_TRUE(page->SpinEditCmnPollPeriod->isEnabled());
    EXPECT_TRUE(page->CheckBoxCmnTSPoll->isEnabled());
    EXPECT_TRUE(page->CheckBoxCmnTITPoll->isEnabled());
    click(page->CheckBoxCmnTSPoll);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 240000u);
    EXPECT_TRUE(clients.MasterCommonPollTS());
    EXPECT_FALSE(clients.MasterCommonPollTIT());
    EXPECT_TRUE(clients.UsesCommonPoll());

    // Unchecking the only kind checks the other one.
    click(page->CheckBoxCmnTSPoll);
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_TRUE(page->CheckBoxCmnTITPoll->isChecked());
    click(page->CheckBoxCmnTITPoll);
    EXPECT_TRUE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());

    h.Cancel();
    EXPECT_TRUE(page->RadioButtonCommonPoll->isChecked());
    EXPECT_TRUE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());

    // The individual mode clears the kinds and still stores the period.
    retypeText(page->SpinEditCmnPollPeriod, QStringLiteral("60"));
    click(page->RadioButtonPersonalPoll);
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(clients.MasterCommonPollTS());
    EXPECT_FALSE(clients.MasterEmptyCommonPoll());
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 60000u);

    // Polling disabled keeps the kinds the greyed boxes show.
    click(page->RadioButtonDisablePoll);
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(clients.MasterEmptyCommonPoll());
    EXPECT_TRUE(clients.MasterCommonPollTS());
    h.Cancel();
    EXPECT_TRUE(page->RadioButtonDisablePoll->isChecked());
}

TEST_F(GranitFrameTest, CommonPeriodMustFitThirtyTwoBitsOfMilliseconds)
{
    auto* page = bind(clients);
    ASSERT_TRUE(page);
    click(page->RadioButtonCommonPoll);
    retypeText(page->SpinEditCmnPollPeriod, QStringLiteral("4294968"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(),
              QStringLiteral("Недопустимое значение поля \"Интервал выдачи команд опроса\": \"4294968\"\r\n"
                             "Возможные значения: 1..4294967"));
    retypeText(page->SpinEditCmnPollPeriod, QStringLiteral("4294967"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 4294967000u);
}

TEST_F(GranitFrameTest, LoadingRunsTheRulesOnWhatThePreviousControllerLeft)
{
    // The first controller leaves both kinds checked and a period of 90 s.
    TGranitClients first;
    first.SetMasterCommonPollTS(true);
    first.SetMasterCommonPollTIT(true);
    first.SetMasterCommonPollPeriod(90000);
    auto* page = bind(first);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->RadioButtonCommonPoll->isChecked());
    EXPECT_EQ(page->SpinEditCmnPollPeriod->Text(), QStringLiteral("90"));

    // The second one has neither kind and no period: one kind stays checked and the spin keeps 90.
    auto* again = bind(clients);
    ASSERT_EQ(again, page);
    EXPECT_TRUE(page->RadioButtonPersonalPoll->isChecked());
    EXPECT_TRUE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());
    EXPECT_EQ(page->SpinEditCmnPollPeriod->Text(), QStringLiteral("90"));
    EXPECT_FALSE(h.modified());
    page->SpinEditCmnPollPeriod->setFocus();
    QTest::keyClick(page->SpinEditCmnPollPeriod, Qt::Key_Return); // nothing pending: nothing applied
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 0u);
}

} // namespace

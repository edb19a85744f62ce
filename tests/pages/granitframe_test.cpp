// The Granit common page driven through the page harness as a user would.

#include "app/trxkinds.h"
#include "granitpagetesting.h"
#include "model/granit.h"
#include "pages/granitframe.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using granittesting::ReadBackController;

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Each box and the poll mode shown as clients holds them; the acknowledgement wins over a pause beside it.
void expectShows(TGranitFrame* page, const TGranitClients& clients)
{
    const bool ack = clients.WaitModemAck();
    EXPECT_EQ(page->CheckBoxWaitModemAck->isChecked(), ack);
    EXPECT_EQ(page->CheckBoxPauseAfterTx->isChecked(),
              clients.IsPauseAfterTxEnabled() && clients.PauseAfterTx() != 0 && !ack);
    EXPECT_EQ(page->SpinEditPauseAfterTx->isEnabled(), page->CheckBoxPauseAfterTx->isChecked());
    EXPECT_EQ(page->CheckBoxCmnTSPoll->isChecked(), clients.MasterCommonPollTS());
    EXPECT_EQ(page->CheckBoxCmnTITPoll->isChecked(), clients.MasterCommonPollTIT());
    QRadioButton* const mode = clients.MasterEmptyCommonPoll() ? page->RadioButtonDisablePoll
                               : clients.UsesCommonPoll()      ? page->RadioButtonCommonPoll
                                                               : page->RadioButtonPersonalPoll;
    EXPECT_TRUE(mode->isChecked()) << mode->objectName().toStdString();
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
    // Both set in the document: the acknowledgement wins, and the pause shown unchecked stays as held until
    // the user changes it.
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
    EXPECT_TRUE(clients.IsPauseAfterTxEnabled());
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
    // Chosen over a driver that polls no kind, the common poll starts with TS: without a kind it would be
    // stored as the individual mode, and the choice lost.
    EXPECT_TRUE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());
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

    // The kinds cleared show unchecked; polling disabled keeps the kinds the greyed boxes show.
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());
    click(page->RadioButtonDisablePoll);
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(clients.MasterEmptyCommonPoll());
    EXPECT_FALSE(clients.MasterCommonPollTS());
    EXPECT_FALSE(clients.MasterCommonPollTIT());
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

TEST_F(GranitFrameTest, LoadingShowsTheControllerNeverThePreviousOne)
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

    // The second one has neither kind and no period: both kinds show unchecked and the spin shows a fresh
    // page's period, never the first controller's.
    auto* again = bind(clients);
    ASSERT_EQ(again, page);
    EXPECT_TRUE(page->RadioButtonPersonalPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTSPoll->isChecked());
    EXPECT_FALSE(page->CheckBoxCmnTITPoll->isChecked());
    EXPECT_EQ(page->SpinEditCmnPollPeriod->Text(), QStringLiteral("240"));
    EXPECT_FALSE(h.modified());
    page->SpinEditCmnPollPeriod->setFocus();
    QTest::keyClick(page->SpinEditCmnPollPeriod, Qt::Key_Return); // nothing pending: nothing applied
    EXPECT_EQ(clients.MasterCommonPollPeriod(), 0u);
}

// A driver shown after another shows each box as it holds it, whatever the one before left in the boxes.
TEST(GranitFrameShowTest, BoxesShowTheDriverShownNotTheOneBefore)
{
    using Settings = std::function<void(TGranitClients&)>;
    const Settings nothing = [](TGranitClients&) {};
    const Settings ts = [](TGranitClients& g) { g.SetMasterCommonPollTS(true); };
    const Settings tit = [](TGranitClients& g) { g.SetMasterCommonPollTIT(true); };
    const Settings commonTS = [](TGranitClients& g) {
        g.SetMasterCommonPollTS(true);
        g.SetMasterCommonPollPeriod(60000);
    };
    const Settings both = [](TGranitClients& g) {
        g.SetMasterCommonPollTS(true);
        g.SetMasterCommonPollTIT(true);
    };
    const Settings pause = [](TGranitClients& g) {
        g.SetIsPauseAfterTxEnabled(true);
        g.SetPauseAfterTx(1500);
    };
    const Settings ack = [](TGranitClients& g) { g.SetWaitModemAck(true); };
    const Settings pauseWithAck = [](TGranitClients& g) {
        g.SetIsPauseAfterTxEnabled(true);
        g.SetPauseAfterTx(1500);
        g.SetWaitModemAck(true);
    };
    const struct
    {
        const char* what;
        Settings first;
        Settings second;
    } cases[] = {
        {"TS, then neither kind", ts, nothing},
        {"common poll of TS, then neither kind", commonTS, nothing},
        {"TIT, then neither kind", tit, nothing},
        {"both kinds, then neither", both, nothing},
        {"TS, then TIT", ts, tit},
        {"both kinds, then TIT", both, tit},
        {"pause, then acknowledgement", pause, ack},
        {"acknowledgement, then pause", ack, pause},
        {"pause, then pause with acknowledgement", pause, pauseWithAck},
        {"pause with acknowledgement, then nothing", pauseWithAck, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGranitClients first;
        TGranitClients second;
        c.first(first);
        c.second(second);
        PageHarness h;
        auto* page = h.Bind<TGranitFrame>(TrxKind::GranitRoot, &first);
        ASSERT_TRUE(page);
        expectShows(page, first);
        ASSERT_EQ(h.Bind<TGranitFrame>(TrxKind::GranitRoot, &second), page);
        expectShows(page, second);
        EXPECT_FALSE(h.modified());
    }
}

// After Apply the page shows what was stored, values held beside what the page shows included.
TEST(GranitFrameShowTest, AfterApplyTheBoxesShowWhatIsStored)
{
    const struct
    {
        const char* what;
        std::function<void(TGranitClients&)> settings;
        std::function<void(TGranitFrame*)> edit;
    } cases[] = {
        {"kinds held beside individual polling, common poll and back",
         [](TGranitClients& g) {
             g.SetMasterCommonPollTS(true);
             g.SetMasterCommonPollTIT(true);
         },
         [](TGranitFrame* page) {
             click(page->RadioButtonCommonPoll);
             click(page->RadioButtonPersonalPoll);
         }},
        {"common poll of TS, individual polling",
         [](TGranitClients& g) {
             g.SetMasterCommonPollTS(true);
             g.SetMasterCommonPollPeriod(60000);
         },
         [](TGranitFrame* page) { click(page->RadioButtonPersonalPoll); }},
        {"pause held beside the acknowledgement, acknowledgement off",
         [](TGranitClients& g) {
             g.SetIsPauseAfterTxEnabled(true);
             g.SetPauseAfterTx(1500);
             g.SetWaitModemAck(true);
         },
         [](TGranitFrame* page) { click(page->CheckBoxWaitModemAck); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGranitClients clients;
        c.settings(clients);
        PageHarness h;
        auto* page = h.Bind<TGranitFrame>(TrxKind::GranitRoot, &clients);
        ASSERT_TRUE(page);
        c.edit(page);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{});
        expectShows(page, clients);
        EXPECT_FALSE(h.modified());
    }
}

// What the controller holds survives edits that end where they started, also where the page shows it only
// in part: the pause held beside the modem's acknowledgement, the poll kinds and the period of 0 held with
// individual polling, the period of a controller shown before. Files and document stay as they were. (A
// poll mode clicked is a choice, stored as shown: it is clicked only where it shows what is held.)
TEST(GranitFrameReadBackTest, EditsUndoneKeepWhatTheControllerHolds)
{
    const auto pauseWithAck = [](TGranitClients& g) {
        g.SetWaitModemAck(true);
        g.SetIsPauseAfterTxEnabled(true);
        g.SetPauseAfterTx(1500);
    };
    const auto kindsWithoutPeriod = [](TGranitClients& g) {
        g.SetSettingsWord(0x2b);
        g.SetMasterCommonPollPeriod(0);
    };
    const auto noPeriod = [](TGranitClients& g) { g.SetMasterCommonPollPeriod(0); };
    const auto pollModeAndBack = [](TGranitFrame* page) {
        click(page->RadioButtonCommonPoll);
        click(page->RadioButtonPersonalPoll);
    };
    const auto ackAndBack = [](TGranitFrame* page) {
        click(page->CheckBoxWaitModemAck);
        click(page->CheckBoxWaitModemAck);
    };
    const auto pauseAndBack = [](TGranitFrame* page) {
        click(page->CheckBoxPauseAfterTx);
        click(page->CheckBoxPauseAfterTx);
    };
    // Each kind box twice, with the common poll chosen for a while where another mode is shown.
    const auto kindsAndBack = [](TGranitFrame* page) {
        QRadioButton* shown = page->RadioButtonCommonPoll;
        for (QRadioButton* mode : {page->RadioButtonPersonalPoll, page->RadioButtonDisablePoll})
            if (mode->isChecked())
                shown = mode;
        click(page->RadioButtonCommonPoll);
        for (QCheckBox* kind : {page->CheckBoxCmnTSPoll, page->CheckBoxCmnTSPoll, page->CheckBoxCmnTITPoll,
                                page->CheckBoxCmnTITPoll})
            click(kind);
        click(shown);
    };
    const struct
    {
        const char* what;
        std::function<void(TGranitClients&)> settings;
        std::function<void(TGranitFrame*)> edit;
        // A controller whose driver is shown first, with a period of 18625 ms.
        bool otherShownFirst = false;
    } cases[] = {
        {"pause with acknowledgement, poll mode and back", pauseWithAck, pollModeAndBack},
        {"pause with acknowledgement, acknowledgement and back", pauseWithAck, ackAndBack},
        {"pause with acknowledgement, pause and back", pauseWithAck, pauseAndBack},
        {"acknowledgement, pause and back", [](TGranitClients& g) { g.SetWaitModemAck(true); }, pauseAndBack},
        {"poll kinds without a period, acknowledgement and back", kindsWithoutPeriod, ackAndBack},
        {"no period on a fresh page", noPeriod, pollModeAndBack},
        {"no period after another controller", noPeriod, pollModeAndBack, true},
        {"common poll, kinds and back",
         [](TGranitClients& g) {
             g.SetSettingsWord(0x01);
             g.SetMasterCommonPollPeriod(18625);
         },
         kindsAndBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One polled device that queries, and one KP.
        ReadBackController controller([&c](TGranitClients& g) {
            g.Add();
            g.Add()->SetSlave(true);
            c.settings(g);
        });
        PageHarness h;
        TGranitClients other;
        other.SetMasterCommonPollTS(true);
        other.SetMasterCommonPollPeriod(18625);
        if (c.otherShownFirst) {
            ASSERT_TRUE(h.Bind<TGranitFrame>(TrxKind::GranitRoot, &other));
        }
        auto* page = h.Bind<TGranitFrame>(TrxKind::GranitRoot, &controller.t->GranitClients());
        ASSERT_TRUE(page);
        c.edit(page);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{});
        controller.expectUnchanged();
    }
}

// An edit of the pause alone stores the pause and leaves the poll kinds and the period of 0 held beside
// individual polling as they were, in both files, until a poll mode is clicked.
TEST(GranitFrameReadBackTest, AnEditOfThePauseKeepsThePollSettingsHeld)
{
    ReadBackController controller([](TGranitClients& g) {
        g.Add();
        g.Add()->SetSlave(true);
        g.SetSettingsWord(0x2b);
        g.SetMasterCommonPollPeriod(0);
    });
    PageHarness h;
    auto* page = h.Bind<TGranitFrame>(TrxKind::GranitRoot, &controller.t->GranitClients());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->RadioButtonPersonalPoll->isChecked());
    click(page->CheckBoxPauseAfterTx);
    retypeText(page->SpinEditPauseAfterTx, QStringLiteral("700"));
    EXPECT_TRUE(h.Apply());
    const TParamFiles files = controller.granitFiles();
    // The settings word, the pause and (granit.dat) the common period.
    EXPECT_EQ(QString::fromLatin1(files.value(QStringLiteral("grankp.dat")).mid(23).toHex(' ')),
              QStringLiteral("2b 00 bc 02 00 00"));
    EXPECT_EQ(QString::fromLatin1(files.value(QStringLiteral("granit.dat")).mid(52, 10).toHex(' ')),
              QStringLiteral("2b 00 bc 02 00 00 00 00 00 00"));

    // The individual poll clicked, also as it is shown, is chosen: no common poll kinds, still no period.
    click(page->RadioButtonCommonPoll);
    click(page->RadioButtonPersonalPoll);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(
        QString::fromLatin1(controller.granitFiles().value(QStringLiteral("grankp.dat")).mid(23).toHex(' ')),
        QStringLiteral("28 00 bc 02 00 00"));
    EXPECT_EQ(controller.t->GranitClients().MasterCommonPollPeriod(), 0u);
}

} // namespace

// The IEC driver page driven through the page harness as a user would.

#include "app/trxkinds.h"
#include "editor/configframe.h"
#include "model/iecclients.h"
#include "pages/iecframe.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Milliseconds load as whole seconds, cut down rather than rounded: 12500 shows as 12 and 999 as
// 0. The work time is not set here; it shows 3 and is stored as 3000.
TEST(IecFrameTest, ShowsSecondsAndStoresMilliseconds)
{
    PageHarness h;
    TIecClients clients;
    clients.SetSimpleMode(false);
    clients.SetActivePeriod(0);
    clients.SetPassivePeriod(12500);
    clients.SetPauseTime(999);
    auto* page = h.Bind<TIecFrame>(TrxKind::IecRoot, &clients);
    ASSERT_TRUE(page);
    const std::pair<VclSpinEdit*, const char*> shown[] = {{page->SpinEditActivePeriod, "0"},
                                                          {page->SpinEditPassivePeriod, "12"},
                                                          {page->SpinEditSleepPeriod, "0"},
                                                          {page->SpinEditTuWorkTime, "3"}};
    for (const auto& [spin, text] : shown) {
        SCOPED_TRACE(spin->objectName().toStdString());
        EXPECT_EQ(spin->Text(), QString::fromLatin1(text));
        // With simple mode off the box starts unchecked, so every spin starts disabled.
        EXPECT_FALSE(spin->isEnabled());
    }

    // With the schedule off the times are still stored, below the spins' limits too as loaded.
    click(page->CheckBoxPeriodicalQuery);
    // Checked and then unchecked again, the page counts as edited though nothing was typed, so
    // Apply must write back the loaded 12500 and 999, not 12000 and 0.
    click(page->CheckBoxPeriodicalQuery);
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(clients.SimpleMode());
    EXPECT_EQ(clients.ActivePeriod(), 0u);
    EXPECT_EQ(clients.PassivePeriod(), 12500u);
    EXPECT_EQ(clients.PauseTime(), 999u);
    EXPECT_EQ(clients.TuWorkTime(), 3000u);

    // A third click leaves the box checked, which is what turns simple mode on below.
    click(page->CheckBoxPeriodicalQuery);
    EXPECT_TRUE(page->SpinEditTuWorkTime->isEnabled());
    page->SpinEditActivePeriod->setFocus();
    QTest::keyClick(page->SpinEditActivePeriod, Qt::Key_Up);
    EXPECT_EQ(page->SpinEditActivePeriod->Value(), 5);
    // Enter in the spin applies the page at once. Afterwards nothing is pending, 5 seconds are
    // stored as 5000 and the box state is stored with them.
    QTest::keyClick(page->SpinEditActivePeriod, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_TRUE(clients.SimpleMode());
    EXPECT_EQ(clients.ActivePeriod(), 5000u);
}

TEST(IecFrameTest, EnterAppliesOnlyPendingEdits)
{
    PageHarness h;
    TIecClients clients;
    auto* page = h.Bind<TIecFrame>(TrxKind::IecRoot, &clients);
    ASSERT_TRUE(page);
    // Cleared so that the document's own flag shows whether the Enter below stored anything.
    h.frame()->SetModified(false);
    // No edits: Enter neither stores nor refreshes, so the document stays unmodified.
    clients.SetActivePeriod(7000);
    // The 7000 set just above goes in behind the page's back; if Enter stored or reloaded, it
    // would be replaced.
    page->SpinEditActivePeriod->setFocus();
    QTest::keyClick(page->SpinEditActivePeriod, Qt::Key_Return);
    EXPECT_FALSE(h.frame()->Modified());
    EXPECT_EQ(clients.ActivePeriod(), 7000u);

    click(page->CheckBoxPeriodicalQuery);
    // A typed time beyond the spin's limits, applied before it leaves the spin, must still fit the field.
    retypeText(page->SpinEditPassivePeriod, QStringLiteral("9999999"));
    QTest::keyClick(page->SpinEditPassivePeriod, Qt::Key_Return);
    // The refused value keeps the page modified, and the error quotes the typed text with the
    // shown range 1..3600.
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(h.errors().last(),
              QStringLiteral("Недопустимое значение поля \"Пассивный режим\": \"9999999\"\r\n"
                             "Возможные значения: 1..3600"));
    retypeText(page->SpinEditPassivePeriod, QStringLiteral("3600"));
    QTest::keyClick(page->SpinEditPassivePeriod, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    // Once stored, the page has nothing pending while the document is marked modified; 3600
    // seconds become 3600000.
    EXPECT_TRUE(h.frame()->Modified());
    EXPECT_EQ(clients.PassivePeriod(), 3600000u);
}

} // namespace

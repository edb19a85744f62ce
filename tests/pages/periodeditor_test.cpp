/*
 * Tests for TPeriodEditor, which shows a millisecond period as a number in a VclSpinEdit, a unit
 * in a combo box (index 0, 1 and 2 for seconds, minutes and hours, per the stored values) and an
 * on/off state in a check box. Load() fills the three controls. Period() reads them back, either
 * as the exact value loaded or as number times unit. It throws an Exception when the number is
 * outside the unit's limits. Unit texts follow the number, and modified is emitted when a user's
 * change of unit brings the number into the new unit's limits.
 */
#include "pages/periodeditor.h"

#include "model/sysutils.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class PeriodEditorTest : public ::testing::Test
{
protected:
    // Every editor is built over the same three controls, so an editor made later takes over the
    // controls of one made before it.
    TPeriodEditor* make(TPeriodEditor::Variant variant)
    {
        return new TPeriodEditor(check, spin, unit, variant, &window);
    }

    QWidget window;
    QCheckBox* check = new QCheckBox(&window);
    VclSpinEdit* spin = new VclSpinEdit(&window);
    QComboBox* unit = new QComboBox(&window);
};

TEST_F(PeriodEditorTest, LoadsThePeriodAsNumberAndUnitAndStoresItBack)
{
    // For each case: ms is loaded with flag; number, unit and checked are what the controls must
    // show; stored is what Period() must return. In the Granit variant, 0 shows 1 second unchecked
    // and stores 1000. 5400000 is 90 whole minutes. 100000000 is not whole minutes (1666.67), so
    // it stays in seconds as 100000, past the 60000 limit.
    struct Case
    {
        quint32 ms;
        bool flag;
        int number;
        int unit;
        bool checked;
        quint32 stored;
    };
    const Case cases[] = {
        {0, true, 1, 0, false, 1000},
        // Shown in whole seconds, stored back as loaded.
        {1500, true, 1, 0, true, 1500},
        {2500, true, 2, 0, true, 2500},
        {45000, false, 45, 0, false, 45000},
        {5400000, true, 90, 1, true, 5400000},
        {7200000, true, 2, 2, true, 7200000},
        {259200000, true, 72, 2, true, 259200000},
        // Beyond the unit's limits the number is shown and stored back as loaded.
        {360000000, true, 100, 2, true, 360000000},
        {100000000, true, 100000, 0, true, 100000000},
    };
    TPeriodEditor* editor = make(TPeriodEditor::Variant::Granit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        editor->Load(c.ms, c.flag);
        EXPECT_EQ(spin->Value(), c.number);
        EXPECT_EQ(unit->currentIndex(), c.unit);
        EXPECT_EQ(check->isChecked(), c.checked);
        EXPECT_EQ(editor->Period(), c.stored);
    }
}

TEST_F(PeriodEditorTest, ATypedNumberOutsideTheUnitsLimitsIsRefusedNotBroughtIntoThem)
{
    struct Case
    {
        const char* text;
        int unit;
        std::optional<quint32> stored;
        const char* range;
    };
    // The limits are 1..60000 seconds, 1..1440 minutes and 1..72 hours. A number too large for an
    // int, or text that is not a number, is refused the same way.
    const Case cases[] = {
        {"60000", 0, 60000000u, ""},
        {"100000", 0, std::nullopt, "1..60000"},
        {"0", 0, std::nullopt, "1..60000"},
        {"1441", 1, std::nullopt, "1..1440"},
        {"72", 2, 259200000u, ""},
        {"73", 2, std::nullopt, "1..72"},
        {"3000000000", 0, std::nullopt, "1..60000"},
        {"abc", 0, std::nullopt, "1..60000"},
    };
    // The caption ends in a colon, and the message quotes it without one.
    check->setText(QStringLiteral("Опрос с периодом:"));
    TPeriodEditor* editor = make(TPeriodEditor::Variant::Granit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->Load(5000, true);
        unit->setCurrentIndex(c.unit);
        spin->SetText(QString::fromUtf8(c.text));
        // A case that expects a value fails if Period() throws, and a case that expects a refusal
        // fails if it returns.
        try {
            EXPECT_EQ(editor->Period(), c.stored);
        } catch (const Exception& e) {
            EXPECT_FALSE(c.stored);
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Недопустимое значение поля \"Опрос с периодом\": \"%1\"\r\n"
                                     "Возможные значения: %2")
                          .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.range)));
        }
    }
}

TEST_F(PeriodEditorTest, UnitTextsFollowTheNumber)
{
    struct Case
    {
        int number;
        QStringList texts;
    };
    // These are Russian plural forms: 1 and 21 take the singular, 2 the genitive singular, and 5,
    // 11 and 90 the genitive plural.
    const Case cases[] = {
        {1, {"секунда", "минута", "час"}},  {2, {"секунды", "минуты", "часа"}},
        {5, {"секунд", "минут", "часов"}},  {11, {"секунд", "минут", "часов"}},
        {21, {"секунда", "минута", "час"}}, {90, {"секунд", "минут", "часов"}},
    };
    // 7200000 ms is 2 hours, so the hours entry (index 2) is chosen before the texts change.
    make(TPeriodEditor::Variant::Granit)->Load(7200000, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        spin->SetText(QString::number(c.number));
        EXPECT_EQ(QStringList({unit->itemText(0), unit->itemText(1), unit->itemText(2)}), c.texts);
        // The chosen unit stays chosen.
        EXPECT_EQ(unit->currentIndex(), 2);
    }
}

TEST_F(PeriodEditorTest, ChoosingAUnitBringsTheNumberIntoItsLimits)
{
    TPeriodEditor* editor = make(TPeriodEditor::Variant::Granit);
    // 5000000 ms is not a whole number of minutes (83.33), so it is shown as 5000 seconds.
    editor->Load(5000000, true);
    ASSERT_EQ(spin->Value(), 5000);
    QSignalSpy modified(editor, &TPeriodEditor::modified);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A real key press on a focused, exposed combo box makes the unit change come from the user
    // rather than from code.
    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_Down);
    EXPECT_EQ(unit->currentIndex(), 1);
    EXPECT_EQ(spin->Value(), 1440);
    EXPECT_EQ(spin->MaxValue(), 1440);
    EXPECT_GE(modified.count(), 1);
    // Down to minutes: 5000 is past the 1440-minute limit, so it becomes 1440, and Period() is
    // 1440 × 60000 = 86400000.
    EXPECT_EQ(editor->Period(), 1440u * 60000u);
}

// Moving the unit away and back loses nothing the spin was loaded with, a number beyond the limits
// included; a number typed meanwhile is kept in the limits of the unit it is shown in.
TEST_F(PeriodEditorTest, AUnitMovedAwayAndBackShowsAndStoresTheNumberLoaded)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto variant : {TPeriodEditor::Variant::Granit, TPeriodEditor::Variant::Iec}) {
        TPeriodEditor* editor = make(variant);
        // The values tested are 960636 seconds and the largest quint32, both past any limit, plus
        // 5000 seconds, 2.5 seconds (shown as 2) and exactly 72 hours.
        for (const quint32 ms : {960636215u, 4294967295u, 5000000u, 2500u, 259200000u}) {
            SCOPED_TRACE(ms);
            editor->Load(ms, true);
            const QString shown = spin->Text();
            const int loadedUnit = unit->currentIndex();
            // The keys move two units away from the loaded unit and back, downward unless the
            // loaded unit is hours, the last one.
            const bool down = loadedUnit < 2;
            unit->setFocus();
            QTest::keyClick(unit, down ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(unit, down ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(unit, down ? Qt::Key_Up : Qt::Key_Down);
            QTest::keyClick(unit, down ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_EQ(unit->currentIndex(), loadedUnit);
            EXPECT_EQ(spin->Text(), shown);
            EXPECT_TRUE(editor->AsLoaded());
            EXPECT_EQ(editor->Period(), ms);
        }
        // Typed while on another unit, the number is the user's: back on the first unit it stays in limits.
        editor->Load(960636215u, true);
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Down);
        spin->SetText(QStringLiteral("100"));
        QTest::keyClick(unit, Qt::Key_Up);
        EXPECT_EQ(spin->Text(), QStringLiteral("100"));
        EXPECT_EQ(editor->Period(), 100000u);
        // The editor is deleted before the next variant's editor is made over the same controls.
        delete editor;
    }
}

// A zero period shows the least number of seconds with the box off, whatever the object shown before
// showed, and is stored back as 0 until it is edited: the box ticked stores the number shown.
TEST_F(PeriodEditorTest, TheIecVariantShowsAZeroPeriodAsNothingOfTheObjectBeforeAndKeepsIt)
{
    TPeriodEditor* editor = make(TPeriodEditor::Variant::Iec);
    for (const quint32 before : {600000u, 100000000u, 3600000u}) {
        SCOPED_TRACE(before);
        editor->Load(before, true);
        EXPECT_TRUE(spin->isEnabled());
        EXPECT_EQ(editor->Period(), before);

        editor->Load(0, true);
        EXPECT_EQ(spin->Text(), QStringLiteral("1"));
        EXPECT_EQ(unit->currentIndex(), 0);
        EXPECT_FALSE(check->isChecked());
        EXPECT_FALSE(spin->isEnabled());
        EXPECT_FALSE(unit->isEnabled());
        EXPECT_EQ(editor->Period(), 0u);
    }

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The click lands 5 pixels from the left edge, on the check indicator.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(spin->isEnabled());
    EXPECT_TRUE(unit->isEnabled());
    // Ticking stores the shown 1 second, i.e. 1000 ms.
    EXPECT_EQ(editor->Period(), 1000u);
    // Ticked and unticked again, nothing was edited.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    EXPECT_EQ(editor->Period(), 0u);
}

} // namespace

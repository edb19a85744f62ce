#include "pages/vclspinedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(VclSpinEditTest, ReadsTextByTheSpinRulesKeepsItOnLeavingAndLimitsItWhenSet)
{
    struct Case
    {
        int min, max;
        const char* text;
        int read;       // Value() while the text stands
        int afterLeave; // Value() after the control lost the focus: the text stays as typed
        int whenSet;    // SetValue(read)
    };
    const Case cases[] = {
        {30, 10000, "abc", 30, 30, 30},
        {30, 10000, "", 30, 30, 30},
        {30, 10000, "20000", 20000, 20000, 10000},
        {30, 10000, "5", 5, 5, 30},
        {30, 10000, "-7", -7, -7, 30},
        {30, 10000, "$10", 16, 16, 30},
        {30, 10000, "45", 45, 45, 45},
        // Equal limits mean no limits.
        {0, 0, "-70000", -70000, -70000, -70000},
        {0, 0, "x", 0, 0, 0},
    };
    QWidget window;
    auto* spin = new VclSpinEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spin->SetLimits(c.min, c.max);
        spin->setFocus();
        spin->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(spin->Value(), c.read);
        other->setFocus();
        EXPECT_EQ(spin->Value(), c.afterLeave);
        EXPECT_EQ(spin->Text(), QString::fromUtf8(c.text));
        spin->SetValue(c.read);
        EXPECT_EQ(spin->Value(), c.whenSet);
    }
}

TEST(VclSpinEditTest, ReportsEveryTextChangeAndTheFocusComingIn)
{
    QWidget window;
    auto* spin = new VclSpinEdit(&window);
    auto* other = new QLineEdit(&window);
    spin->SetLimits(1, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(spin, &VclSpinEdit::changed);
    QSignalSpy focused(spin, &VclSpinEdit::focusEntered);
    other->setFocus();
    spin->setFocus();
    EXPECT_EQ(focused.count(), 1);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("250"));
    EXPECT_GE(changed.count(), 3);
    EXPECT_EQ(spin->Value(), 250);
    const int typed = int(changed.count());
    // A step from beyond the limits lands on them.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 100);
    EXPECT_EQ(changed.count(), typed + 1);
}

} // namespace

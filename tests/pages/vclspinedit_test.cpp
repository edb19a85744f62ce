/*
 * Tests VclSpinEdit on a shown window. They check how it reads typed text against its limits, and
 * that leaving the control keeps the text while SetValue clamps it. They also check which signals
 * typing, focus and stepping raise, and that at its size hint its inner line edit is never shorter
 * than its own minimum under styles that shrink the edit field. Each test parents the spin edit to
 * a local window, which owns and deletes it.
 */
#include "pages/vclspinedit.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(VclSpinEditTest, ReadsTextByTheSpinRulesKeepsItOnLeavingAndLimitsItWhenSet)
{
    // One row of the table: the limits, the text typed, and the three values expected from it in
    // turn.
    struct Case
    {
        int min, max;
        const char* text;
        int read;       // Value() while the text stands
        int afterLeave; // Value() after the control lost the focus: the text stays as typed
        int whenSet;    // SetValue(read)
    };
    // E.g. "20000" with limits 30 to 10000 reads as 20000 while typed and after leaving, but
    // SetValue(20000) clamps it to 10000. Unreadable or empty text reads as the minimum, and "$10"
    // reads as 16.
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
    // One spin edit serves every case, so the limits and the text are set afresh each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        spin->SetLimits(c.min, c.max);
        spin->setFocus();
        spin->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(spin->Value(), c.read);
        // Moving the focus to the other edit is what makes the spin edit lose the focus.
        other->setFocus();
        EXPECT_EQ(spin->Value(), c.afterLeave);
        EXPECT_EQ(spin->Text(), QString::fromUtf8(c.text));
        // Setting the value read back is what brings the limits to bear: 5, -7 and 16 all come
        // back as the minimum 30.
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
    // The focus goes to the other edit first, so that the next setFocus is a real focus-in and
    // counts exactly once.
    other->setFocus();
    spin->setFocus();
    EXPECT_EQ(focused.count(), 1);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("250"));
    // At least one change per typed character, so three or more for "250".
    EXPECT_GE(changed.count(), 3);
    EXPECT_EQ(spin->Value(), 250);
    // The count after typing, so that the step below can be checked to add exactly one.
    const int typed = int(changed.count());
    // A step from beyond the limits lands on them.
    QTest::keyClick(spin, Qt::Key_Up);
    // 250 lies above the maximum 100, so one Up lands on 100 rather than 251.
    EXPECT_EQ(spin->Value(), 100);
    EXPECT_EQ(changed.count(), typed + 1);
}

// A style whose spin boxes leave their text less height inside the frame than the plain style does.
class LowEditFieldStyle : public QProxyStyle
{
public:
    // Fusion is the base style, and inset is how many pixels to take from the top and the bottom
    // of the edit field.
    explicit LowEditFieldStyle(int inset)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_inset(inset)
    {
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        // Only the spin box's edit field shrinks, by inset at the top and again at the bottom;
        // every other rectangle is Fusion's.
        if (control == CC_SpinBox && sub == SC_SpinBoxEditField)
            rect.adjust(0, m_inset, 0, -m_inset);
        return rect;
    }

private:
    int m_inset;
};

TEST(VclSpinEditTest, LaidOutAtItsSizeHintItShowsItsTextWholeWhateverRoomTheStyleLeaves)
{
    for (const int inset : {0, 3, 8}) {
        SCOPED_TRACE(inset);
        // The style is declared before the window, so it is destroyed after it and outlives the
        // spin edit that uses it.
        LowEditFieldStyle style(inset);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* spin = new VclSpinEdit;
        spin->setStyle(&style);
        spin->SetLimits(0, 65535);
        layout->addWidget(spin);
        // The stretch takes the spare height, so the layout gives the spin edit its size hint and
        // no more.
        layout->addStretch();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(spin->height(), spin->sizeHint().height());
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The inner line edit must still be at least its minimum height, e.g. with inset 8 the
        // spin edit's size hint has to make room for 16 lost pixels.
        EXPECT_GE(edit->height(), edit->minimumSizeHint().height());
    }
}

} // namespace

#include "editor/propertyframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(PropertyFrameTest, SetControlEnabledColoursInputControls)
{
    const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    ASSERT_NE(window, buttonFace);
    QWidget panel;
    struct Case
    {
        const char* name;
        QWidget* control;
    };
    const Case cases[] = {
        {"line edit", new QLineEdit(&panel)},     {"spin box", new QSpinBox(&panel)},
        {"combo box", new QComboBox(&panel)},     {"memo", new QPlainTextEdit(&panel)},
        {"grid", new QTableWidget(2, 2, &panel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetControlEnabled(c.control, false);
        EXPECT_FALSE(c.control->isEnabled());
        EXPECT_EQ(c.control->palette().color(QPalette::Base), buttonFace);
        EXPECT_EQ(c.control->palette().color(QPalette::Disabled, QPalette::Base), buttonFace);
        SetControlEnabled(c.control, true);
        EXPECT_TRUE(c.control->isEnabled());
        EXPECT_EQ(c.control->palette().color(QPalette::Base), window);
    }

    auto* check = new QCheckBox(QStringLiteral("Резерв"), &panel);
    const QPalette before = check->palette();
    SetControlEnabled(check, false);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->palette(), before);
}

TEST(PropertyFrameTest, EnableChildControlsReachesNestedControls)
{
    QWidget panel;
    auto* outer = new QLineEdit(&panel);
    auto* group = new QGroupBox(QStringLiteral("Параметры"), &panel);
    auto* inner = new QLineEdit(group);
    auto* innerCheck = new QCheckBox(group);
    auto* combo = new QComboBox(group);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(outer);
    layout->addWidget(group);

    EnableChildControls(&panel, false);
    EXPECT_TRUE(panel.isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{outer, group, inner, innerCheck, combo}) {
        // Disabled in its own right, not only through its parent.
        EXPECT_TRUE(w->testAttribute(Qt::WA_Disabled)) << w->metaObject()->className();
    }
    EnableChildControls(&panel, true);
    for (QWidget* w : std::initializer_list<QWidget*>{outer, group, inner, innerCheck, combo})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // Colours are not touched.
    EXPECT_EQ(inner->palette(), QApplication::palette(inner));
}

// However a page nests its controls, a lock leaves live only the buttons of the window's commands, which
// keep following them; unlocking gives every control the state it had.
TEST(PropertyFrameTest, ALockedPageLeavesOnlyTheButtonsOfTheWindowsCommandsLive)
{
    QWidget window;
    QAction command(&window);
    auto* page = new TPropertyFrame(&window);
    QAction pageAction(page);
    struct Control
    {
        const char* name;
        QWidget* widget;
        bool liveWhileLocked;
    };
    // A group holding a field beside a command button, one holding a field beside a button of the page's
    // own action, a field of its own and one the page had disabled.
    auto* mixed = new QGroupBox(page);
    auto* own = new QGroupBox(page);
    auto* commandButton = new QPushButton(mixed);
    SetButtonAction(commandButton, &command);
    auto* pageButton = new QPushButton(own);
    SetButtonAction(pageButton, &pageAction);
    auto* disabled = new QLineEdit(page);
    disabled->setEnabled(false);
    const Control controls[] = {
        {"field beside a command", new QLineEdit(mixed), false},
        {"command button", commandButton, true},
        {"field beside a page action", new QLineEdit(own), false},
        {"page action button", pageButton, false},
        {"field", new QSpinBox(page), false},
        {"disabled field", disabled, false},
    };

    page->SetLocked(true);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->isEnabled(), c.liveWhileLocked);
    }
    command.setEnabled(false);
    EXPECT_FALSE(commandButton->isEnabled());
    command.setEnabled(true);
    EXPECT_TRUE(commandButton->isEnabled());

    page->SetLocked(false);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->isEnabled(), c.widget != disabled);
    }
}

} // namespace

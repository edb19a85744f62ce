#include "editor/propertyframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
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

} // namespace

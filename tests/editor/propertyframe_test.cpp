#include "editor/propertyframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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

// A page of the usual arrangement: a column of labelled fields, the last ones shown only on request.
class FieldsPage : public TPropertyFrame
{
public:
    FieldsPage(int shown, int more) : m_form(new QFormLayout)
    {
        for (int i = 0; i < shown + more; ++i) {
            auto* field = new QLineEdit;
            field->setMinimumWidth(400);
            m_form->addRow(QStringLiteral("Поле %1:").arg(i + 1), field);
            m_fields.push_back(field);
        }
        SetStandardLayout(m_form);
        showRows(shown);
    }

    void showRows(int count)
    {
        for (int i = 0; i < int(m_fields.size()); ++i)
            m_form->setRowVisible(m_fields[size_t(i)], i < count);
    }
    QLineEdit* lastShown() const
    {
        QLineEdit* last = nullptr;
        for (QLineEdit* field : m_fields)
            last = field->isHidden() ? last : field;
        return last;
    }
    QScrollArea* scrollArea() const { return findChild<QScrollArea*>(QStringLiteral("PageScrollArea")); }
    QWidget* body() const { return scrollArea()->widget(); }

private:
    QFormLayout* m_form;
    std::vector<QLineEdit*> m_fields;
};

QRect rectIn(const QWidget* w, const QWidget* ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The page as the window's page area holds it: scrolled whole where the area is smaller than it.
struct PageArea
{
    PageArea(FieldsPage* page, QSize size)
    {
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(size);
        area.show();
        QCoreApplication::processEvents();
    }
    QScrollArea area;
};

// At its least size the page shows its icon at the top left, Apply and Cancel side by side below the
// controls, as far in as the icon, with 16 pixels above them and 11 below.
TEST(PropertyFrameTest, TheIconAndTheButtonsKeepTheirPlaces)
{
    FieldsPage page(3, 0);
    page.resize(page.UnscrolledSize());
    page.show();
    QCoreApplication::processEvents();
    const QRect image = rectIn(page.Image(), &page);
    const QRect apply = rectIn(page.ApplyButton(), &page);
    const QRect cancel = rectIn(page.CancelButton(), &page);
    const QRect field = rectIn(page.lastShown(), &page);
    EXPECT_EQ(image.topLeft(), QPoint(16, 11));
    EXPECT_EQ(apply.left(), 16);
    EXPECT_EQ(cancel.top(), apply.top());
    // As far apart as the controls above them.
    EXPECT_EQ(cancel.left() - apply.right() - 1, 6);
    EXPECT_EQ(apply.top() - field.bottom() - 1, 16);
    EXPECT_EQ(page.height() - apply.bottom() - 1, 11);
}

// On a window too small for the page, the controls keep their width (the page area scrolls the whole page
// sideways) and a few lines of height, which scroll, above Apply and Cancel.
TEST(PropertyFrameTest, OnASmallWindowTheControlsKeepTheirWidthAndSomeHeight)
{
    auto* page = new FieldsPage(10, 0);
    PageArea window(page, QSize(300, 90));
    QScrollArea* controls = page->scrollArea();
    EXPECT_GE(page->width(), page->body()->minimumSizeHint().width());
    EXPECT_GE(controls->height(), 4 * page->fontMetrics().height());
    EXPECT_GT(controls->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(rectIn(page->ApplyButton(), page).top(), rectIn(controls, page).bottom());
}

// Controls that come or go move Apply and Cancel with them at once: never over the controls, never far below
// them.
TEST(PropertyFrameTest, ApplyAndCancelFollowTheControlsShown)
{
    auto* page = new FieldsPage(3, 7);
    PageArea window(page, QSize(800, 400));
    for (const int rows : {3, 10, 2, 4, 10}) {
        SCOPED_TRACE(rows);
        page->showRows(rows);
        QCoreApplication::processEvents();
        EXPECT_EQ(rectIn(page->ApplyButton(), page).top() - rectIn(page->lastShown(), page).bottom() - 1, 16);
        EXPECT_EQ(page->scrollArea()->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace

#include "editor/gridframe.h"
#include "editor/gridhooks.h"
#include "pages/enterapplies.h"
#include "pages/tabchangeapply.h"
#include "support/messageboxanswerer.h"
#include "testpage.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PageHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.Init();
        frame.SetShowProperties(true);
        frame.resize(700, 500);
        frame.show();
        auto* folder = NewFolder<TRootFolder>(&frame, TestPageFrame::kKind);
        frame.AddRootFolder(folder);
        frame.ShowFolder(folder);
        page = frame.page;
        ASSERT_EQ(frame.Page(), page);
    }

    void TearDown() override
    {
        frame.SetPageModified(false);
        frame.SetModified(false);
    }

    void type(const QString& text)
    {
        page->Pages->setCurrentWidget(page->TabA);
        page->Edit->setFocus();
        page->Edit->selectAll();
        QTest::keyClicks(page->Edit, text);
        frame.UpdateActions();
    }

    ExceptionRecorder errors;
    TestPageFrame frame;
    TestTabPage* page = nullptr;
};

TEST_F(PageHelpersTest, ChangingTheTabAppliesPendingEditsAndGoesBackWhenTheyFail)
{
    // Without edits nothing is applied.
    page->Pages->setCurrentWidget(page->TabB);
    EXPECT_EQ(page->applies, 0);
    EXPECT_EQ(page->tabs->LastTab(), page->TabB);

    type(QStringLiteral("7"));
    page->Pages->setCurrentWidget(page->TabC);
    EXPECT_EQ(page->applies, 1);
    EXPECT_EQ(page->stored, QStringLiteral("7"));
    EXPECT_EQ(page->Pages->currentWidget(), page->TabC);
    EXPECT_FALSE(frame.PageModified());

    // A failing apply shows its message and returns to the tab the user came from, also past a hidden
    // tab that lies between them.
    type(QStringLiteral("bad"));
    EXPECT_EQ(page->tabs->LastTab(), page->TabA);
    page->tabs->Quietly([&] { page->Pages->setTabVisible(1, false); });
    page->Pages->setCurrentWidget(page->TabC);
    EXPECT_EQ(page->Pages->currentWidget(), page->TabA);
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("Плохое значение")});
    EXPECT_TRUE(frame.PageModified());
    EXPECT_EQ(page->stored, QStringLiteral("7"));
}

// A tab change goes back to the tab the user came from when its apply fails without showing a control,
// whatever tab an earlier apply, made with the button, showed for its refusal.
TEST_F(PageHelpersTest, ATabChangeGoesBackToTheLastTabWhateverAnEarlierApplyShowed)
{
    // Applied with the button, the refusal shows the third tab.
    page->Checked->setText(QStringLiteral("bad"));
    type(QStringLiteral("7"));
    page->ApplyButton()->click();
    EXPECT_EQ(page->Pages->currentWidget(), page->TabC);
    EXPECT_TRUE(frame.PageModified());
    page->Checked->setText(QStringLiteral("ok"));
    page->ApplyButton()->click();
    EXPECT_FALSE(frame.PageModified());

    // A tab change that fails on the first tab's edit goes back there.
    type(QStringLiteral("bad"));
    page->Pages->setCurrentWidget(page->TabB);
    EXPECT_EQ(page->Pages->currentWidget(), page->TabA);
    EXPECT_EQ(errors.messages(), (QStringList{QStringLiteral("Плохое значение на вкладке В"),
                                              QStringLiteral("Плохое значение")}));
    EXPECT_EQ(page->stored, QStringLiteral("7"));
}

TEST_F(PageHelpersTest, EnterAppliesAsEachVariantSays)
{
    struct Case
    {
        TEnterApplies::Mode mode;
        bool modified;
        int applies;
    };
    const Case cases[] = {
        {TEnterApplies::Mode::Always, true, 1},
        {TEnterApplies::Mode::WhileModified, true, 1},
        {TEnterApplies::Mode::WhileModified, false, 0},
        {TEnterApplies::Mode::Nothing, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.modified));
        auto* edit = new QLineEdit(page->TabA);
        TEnterApplies::Install(page, c.mode, {edit});
        edit->show();
        page->applies = 0;
        frame.SetPageModified(c.modified);
        frame.UpdateActions();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(page->applies, c.applies);
        // The key stops at the control: the page's default button does not apply a second time.
        frame.SetPageModified(false);
        delete edit;
    }
}

// A page whose grid applies on Enter: Enter typed into an open cell editor keeps the text, reaches the
// page's filter and applies what was typed.
TEST_F(PageHelpersTest, EnterInAnOpenCellEditorAppliesWhatWasTyped)
{
    auto* grid = new TGridFrame(page->TabB);
    (new QVBoxLayout(page->TabB))->addWidget(grid);
    grid->show();
    grid->Hooks()->SetOnSetEditText([&](const QModelIndex&, const QString&) { page->SetModified(true); });
    TEnterApplies::Install(page, TEnterApplies::Mode::Always, {grid->Grid()});
    page->Pages->setCurrentWidget(page->TabB);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    grid->Grid()->setFocus();
    grid->SetCurrentCol(1);
    grid->SetCurrentCol(0);
    auto* editor = qobject_cast<QLineEdit*>(grid->Grid()->indexWidget(grid->Grid()->currentIndex()));
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("17"));
    EXPECT_TRUE(frame.PageModified());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(page->applies, 1);
    EXPECT_FALSE(frame.PageModified());
    EXPECT_EQ(grid->GetCell(0, 0), QStringLiteral("17"));
}

} // namespace

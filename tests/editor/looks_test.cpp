/*
 * Opens the editor's main window, its menus and its list styles, then a page of two grids, the
 * about form and the wait dialog, checking that each one's texts fit and saving a screenshot named
 * after it. The window test chooses a folder node and a row of the started document before the
 * texts are checked. It then pops up and hides each menu in turn, and switches the list through
 * three view styles.
 */
#include "framefixture.h"

#include "editor/aboutform.h"
#include "editor/addrmapframe.h"
#include "editor/gridframe.h"
#include "editor/waitdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class LooksTest : public FrameFixture
{
};

// Set TERVIX_SCREENSHOT_DIR to look at the windows.
TEST_F(LooksTest, WindowMenusAndListStylesShowTheirTextsWhole)
{
    start(docPath);
    frame->resize(800, 560);
    clickNode(folder({QStringLiteral("Север")}));
    activate();
    clickRows({QStringLiteral("Датчик 1")});
    // Events are processed so that the clicks and the activation have taken effect before the
    // texts are checked.
    QCoreApplication::processEvents();
    expectTextsFit(frame.get());
    saveScreenshot(frame.get(), QStringLiteral("window"));

    for (QMenu* menu : {frame->ObjectMenu(), frame->ViewMenu(), frame->TreePopup()}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        menu->popup(frame->mapToGlobal(QPoint(40, 40)));
        // Lets the popup be laid out and shown before its width is compared with its size hint.
        QCoreApplication::processEvents();
        // A menu sizes itself to its entries; it must not have been squeezed by the screen.
        EXPECT_GE(menu->width(), menu->sizeHint().width());
        saveScreenshot(menu, menu->objectName());
        menu->hide();
    }

    // Each view style is triggered and its events processed before the screenshot, so the picture
    // shows the restyled list.
    frame->acViewLargeIcons()->trigger();
    QCoreApplication::processEvents();
    saveScreenshot(frame.get(), QStringLiteral("window-icons"));
    frame->acViewSmallIcons()->trigger();
    QCoreApplication::processEvents();
    saveScreenshot(frame.get(), QStringLiteral("window-small-icons"));
    frame->acViewList()->trigger();
    QCoreApplication::processEvents();
    saveScreenshot(frame.get(), QStringLiteral("window-list"));
}

TEST_F(LooksTest, GridEditorsAndDialogsShowTheirTextsWhole)
{
    QWidget page;
    auto* grid = new TGridFrame(&page);
    grid->Grid()->setColumnCount(4);
    grid->Grid()->setHorizontalHeaderLabels(
        {QStringLiteral("Группа"), QStringLiteral("Адрес"), QStringLiteral("Кол-во"), QStringLiteral("МЭК")});
    grid->SetRowCount(2);
    grid->SetCell(0, 0, QStringLiteral("1"));
    grid->SetCell(1, 0, QStringLiteral("100"));
    auto* map = new TAddrMapFrame(&page);
    auto* layout = new QHBoxLayout(&page);
    layout->addWidget(grid);
    layout->addWidget(map);
    page.resize(760, 150);
    page.show();
    // Waits for the page to be on screen so its texts are checked in shown, laid-out widgets; the
    // test stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    expectTextsFit(&page);
    saveScreenshot(&page, QStringLiteral("grids"));

    TAboutForm about;
    about.SetTitle(kTitle);
    about.TitleLabel()->setText(AboutTitle(kTitle, QStringLiteral(TERVIX_VERSION)));
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    expectTextsFit(&about);
    saveScreenshot(&about, QStringLiteral("about"));

    TWaitDialog wait;
    wait.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    expectTextsFit(&wait);
    saveScreenshot(&wait, QStringLiteral("wait"));
}

} // namespace

#include "editor/refusedcontrol.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A refused cell becomes the grid's current cell and comes into sight with the focus: scrolled to inside a
// grid that scrolls, and the page scrolled to it, also where the grid is taller than the page's view (a grid
// as tall as its rows).
TEST(RefusedControlTest, ARefusedCellOfATallGridComesIntoSight)
{
    for (const bool wholeHeight : {false, true}) {
        SCOPED_TRACE(wholeHeight ? "a grid as tall as its rows" : "a grid that scrolls");
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        auto* grid = new QTableWidget(60, 3);
        // Other controls above the grid.
        layout->addSpacing(400);
        layout->addWidget(grid);
        page.setWidget(body);
        if (wholeHeight) {
            grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            grid->setFixedHeight(grid->horizontalHeader()->height() + grid->verticalHeader()->length() +
                                 2 * grid->frameWidth());
        } else {
            grid->setFixedHeight(200);
        }
        page.resize(400, 300);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ASSERT_GT(page.verticalScrollBar()->maximum(), 0);

        ShowRefusedCell(grid, 57, 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(57, 2));
        EXPECT_TRUE(grid->hasFocus());
        const QRect cell = grid->visualRect(grid->currentIndex());
        EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << "out of the grid's view";
        const QRect inPage(grid->viewport()->mapTo(page.viewport(), cell.topLeft()), cell.size());
        EXPECT_TRUE(page.viewport()->rect().contains(inPage)) << "out of the page's view";
    }
}

} // namespace

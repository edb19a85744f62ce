/*
 * Builds the table tabs of the driver pages: a named grid frame with its column titles, a tab that
 * stacks widgets, the grid and note labels, and the service-channel tab. Column widths grow to fit
 * their titles.
 */
#include "pages/grouptabs.h"

#include "editor/gridframe.h"
#include "model/sysutils.h"
#include "pages/svcgrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

QString TCountedCaption::For(int count) const
{
    // A count of zero or below gives the plain caption; 3 gives WithCount formatted with 3.
    return count >= 1 ? Format(WithCount, count) : Plain;
}

TGridFrame* NewGroupGrid(const char* name, const QStringList& headers)
{
    auto* grid = new TGridFrame;
    grid->setObjectName(QString::fromLatin1(name));
    grid->Grid()->setColumnCount(int(headers.size()));
    grid->Grid()->setHorizontalHeaderLabels(headers);
    return grid;
}

QWidget* NewTableTab(const char* name, TGridFrame* grid, std::initializer_list<QWidget*> above,
                     const QStringList& below)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(tab);
    for (QWidget* w : above)
        layout->addWidget(w);
    // Stretch 1 gives the grid all the spare height; the widgets above it and the labels below
    // keep their natural size.
    layout->addWidget(grid, 1);
    for (const QString& text : below)
        layout->addWidget(new QLabel(text, tab));
    return tab;
}

void SetColumnWidth(TGridFrame* grid, int column, int width)
{
    const QTableWidgetItem* title = grid->Grid()->horizontalHeaderItem(column);
    const QHeaderView* header = grid->Grid()->horizontalHeader();
    // 16 pixels of margin are added to the title's text width. A column with no header item keeps
    // the width given.
    const int needed = title ? header->fontMetrics().size(0, title->text()).width() + 16 : 0;
    grid->SetColWidth(column, std::max(width, needed));
}

QWidget* NewServiceTab(TSvcGrid* grid, std::initializer_list<QWidget*> below)
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Адреса сервисных каналов:"), tab));
    layout->addWidget(grid, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(kLabelIah, tab));
    for (QWidget* w : below)
        layout->addWidget(w, 0, Qt::AlignLeft);
    // The closing stretch keeps the grid and the widgets below it packed at the top of the tab.
    layout->addStretch(1);
    return tab;
}

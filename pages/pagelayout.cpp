#include "pages/pagelayout.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <algorithm>

QLabel* NewTitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("TitleLabel"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void FitColumnToTitle(QTableView* grid, int col, int width)
{
    QHeaderView* header = grid->horizontalHeader();
    const QString title = grid->model()->headerData(col, Qt::Horizontal).toString();
    int needed = 0;
    for (const QString& line : title.split(u'\n'))
        needed = std::max(needed, header->fontMetrics().horizontalAdvance(line));
    grid->setColumnWidth(col, std::max(width, needed + 12));
}

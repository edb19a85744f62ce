/*
 * Factories for the pages' controls and labels. Each creates a widget owned by parent, sets its
 * objectName from name and applies the page look: bold titles, non-default buttons of a fixed
 * minimum width, and grid columns at least as wide as their header text.
 */
#include "pages/pagelayout.h"

#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

QLabel* NewTitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Every page's title shares this one objectName. The bold font is derived from the label's own
    // font, so its family and size stay.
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
    // The header of the current cell's column is drawn in bold.
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Each line of a multi-line title is measured on its own, and the widest line decides.
    int needed = 0;
    for (const QString& line : title.split(u'\n'))
        needed = std::max(needed, metrics.horizontalAdvance(line));
    // Example: width 40 and a widest line of 55 pixels give max(40, 67, size hint), so the column
    // is at least 67 wide.
    grid->setColumnWidth(col, std::max({width, needed + 12, header->sectionSizeHint(col)}));
}

QLineEdit* NewLineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

VclSpinEdit* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value)
{
    auto* spin = new VclSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetLimits(min, max);
    spin->SetValue(value);
    return spin;
}

#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class TGridFrame;
class TSvcGrid;
class QWidget;

// The table tabs of the driver pages: a grid frame with its column titles, on a tab of its own with notes
// above and below it.
//
//   GridTsGroup = NewGroupGrid("GridTsGroup", {"№ блока ТС", "ВАК"});
//   TabSheetTsGroups = NewTableTab("TabSheetTsGroups", GridTsGroup, {}, {kLabelIah});

// The caption of a table's tab: with the number of rows when it has any ("Группы ТС (3)"), plain otherwise
// (the plain one also names the table in messages).
struct TCountedCaption
{
    QString WithCount;
    QString Plain;

    QString For(int count) const;
};
TGridFrame* NewGroupGrid(const char* name, const QStringList& headers);
// The column's width as given, widened where its title would not fit.
void SetColumnWidth(TGridFrame* grid, int column, int width);
// The grid goes between the widgets above (labels, radio buttons) and the labels below.
QWidget* NewTableTab(const char* name, TGridFrame* grid, std::initializer_list<QWidget*> above,
                     const QStringList& below);

// The tab "Дополнительно" of the driver pages: the service channel grid with its note, then the widgets
// given.
QWidget* NewServiceTab(TSvcGrid* grid, std::initializer_list<QWidget*> below);

// "ВАК - внутренний адрес канала", the note under the tables that have a ВАК column.
inline const QString kLabelIah = QStringLiteral("ВАК - внутренний адрес канала");

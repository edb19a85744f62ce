#pragma once

#include "editor/gridframe.h"
#include "model/persistent.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One column of a table typed in a TGridFrame: the integer range a cell must hold and the message for a
// cell that does not (a format with the cell's text as typed; with Header set, the header comes first).
struct TGridColumnRule
{
    qint64 Min = 0;
    qint64 Max = 0;
    QString Message;
    QString Header;
};

// Parses a grid of integers row by row, the way every page stores a table into a collection:
//   1. empty rows are removed (the user sees them go);
//   2. optionally, more than RowLimit rows fail with "Ошибка: в таблице "%s" больше 255 строк";
//   3. each row, column by column: a cell that is no integer or out of range fails with
//      "Ошибка: строка %d, %s" (rows counted from 1 after step 1, the column's message);
//   4. then the per-row hook, which may raise a message of its own (it gets the row number);
//   5. only when every row passed are the rows handed over (ParseInto: a temporary collection assigned to
//      the model's in one step), so the model's table is stored whole or left as it was.
// A row the user did not edit since FillGroupTable (TGridFrame::HoldRows) is neither checked nor handed to
// the hook: it comes back empty, and its item as held is the grid's HeldItems() of that row (ParseInto
// stores it so). A value the grid cannot show, or one the page would refuse, stays as the object held it
// until the user edits its row.
//
//   TGroupTableParser parser({{0, 255, kStartMessage, {}}, {1, 8, kCountMessage, {}}, {1, 16777207, kIec,
//   {}}}); parser.ParseInto(*GridTsGroup, pupu.TSGroups(), [](TKonusGroup& g, const TGroupRow& v) {
//       g.SetGrpNum(quint16(v[0] + 256 * v[1]));
//       g.SetIecAddr(quint32(v[2]));
//   });
using TGroupRow = std::vector<qint64>;

class TGroupTableParser
{
public:
    using RowHook = std::function<void(int rowNumber, const TGroupRow& values)>;

    explicit TGroupTableParser(std::vector<TGridColumnRule> columns) : m_columns(std::move(columns)) {}

    // Runs after each row's columns passed; a hook that refuses one cell of the row shows it
    // (ShowRefusedCell) before raising.
    void SetRowHook(RowHook hook) { m_rowHook = std::move(hook); }
    // Tables that a parameter file counts in one byte: more than limit rows fail, naming the table.
    void SetRowLimit(int limit, const QString& tableName)
    {
        m_rowLimit = limit;
        m_tableName = tableName;
    }

    std::vector<TGroupRow> Parse(TGridFrame& grid) const;

    template <class Collection, class Fill>
    void ParseInto(TGridFrame& grid, Collection& target, Fill fill) const
    {
        const std::vector<TGroupRow> rows = Parse(grid);
        const std::vector<const TCollectionItem*> held = grid.HeldItems();
        Collection parsed;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (held[row])
                parsed.Add()->Assign(*held[row]);
            else
                fill(*parsed.Add(), rows[row]);
        }
        target.Assign(parsed);
    }

private:
    std::vector<TGridColumnRule> m_columns;
    RowHook m_rowHook;
    int m_rowLimit = 0;
    QString m_tableName;
};

// What ParseInto reads back: the grid cleared, then a row per item of groups with the texts cells(item)
// gives, one per column; the rows are held (TGridFrame::HoldRows).
template <class Collection, class Cells>
void FillGroupTable(TGridFrame& grid, const Collection& groups, Cells cells)
{
    grid.Clear();
    if (groups.Count() > 0)
        grid.SetRowCount(groups.Count());
    for (int row = 0; row < groups.Count(); ++row) {
        const QStringList texts = cells(*groups.Items(row));
        for (int col = 0; col < texts.size(); ++col)
            grid.SetCell(col, row, texts[col]);
    }
    grid.HoldRows(groups);
}

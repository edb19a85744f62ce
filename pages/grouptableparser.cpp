/*
 * Checks a grid of integer cells row by row against per-column ranges, then against an optional
 * row hook, and returns the rows only when all of them pass. Any failure brings the offending cell
 * into view and raises a message naming the row.
 */
#include "pages/grouptableparser.h"

#include "editor/gridframe.h"
#include "editor/refusedcontrol.h"
#include "model/sysutils.h"
#include "pages/messages.h"

#include <QTableWidget>

namespace {

// The grid comes into sight (on whichever tab it lies) with the offending cell current, before the message.
void showCell(TGridFrame& grid, int row, int col)
{
    ShowRefusedCell(grid.Grid(), row, col);
}

} // namespace

std::vector<TGroupRow> TGroupTableParser::Parse(TGridFrame& grid) const
{
    // Empty rows go first, so the row limit and the row numbers in messages count only the rows
    // that remain.
    grid.DeleteEmptyRows();
    const int count = grid.GetRowCount();
    if (m_rowLimit > 0 && count > m_rowLimit) {
        // Row index m_rowLimit is the first row past the limit: with a limit of 255, the 256th row
        // (index 255) is the one shown.
        showCell(grid, m_rowLimit, 0);
        throw Exception(Format(kGridTooManyRows, m_tableName));
    }
    const std::vector<const TCollectionItem*> held = grid.HeldItems();
    std::vector<TGroupRow> rows;
    rows.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        TGroupRow values;
        // A held row yields an empty value list, so the result stays index-aligned with the grid
        // rows and with HeldItems.
        if (held[size_t(row)]) {
            rows.push_back(std::move(values));
            continue;
        }
        for (size_t col = 0; col < m_columns.size(); ++col) {
            const TGridColumnRule& rule = m_columns[col];
            const QString text = grid.GetCell(int(col), row);
            qint64 value = 0;
            // A non-number and an out-of-range number fail the same way, with the column's own
            // message.
            if (!TryStrToInt64(text, value) || value < rule.Min || value > rule.Max) {
                const QString message = rule.Header.isEmpty() ? Format(rule.Message, text)
                                                              : Format(rule.Message, rule.Header, text);
                showCell(grid, row, int(col));
                throw Exception(Format(kGridRowError, row + 1, message));
            }
            values.push_back(value);
        }
        if (m_rowHook) {
            try {
                m_rowHook(row + 1, values);
            } catch (...) {
                // A hook that refused a cell of its own has made it current; else the row is shown.
                if (grid.Grid()->currentIndex().row() == row)
                    ShowRefusedControl(grid.Grid());
                else
                    showCell(grid, row, 0);
                // The exception is rethrown as it is, so the hook's own message reaches the user.
                throw;
            }
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

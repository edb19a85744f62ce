#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QTableWidget;
class TCollection;
class TCollectionItem;
class TGridHooks;

// A table editor for pages that hold a list of records typed as rows: add a row, paste rows from the
// clipboard, copy all rows, delete the current row, delete all. The grid holds text only; the page fills
// it, parses it back and learns of every change through changed().
//
// Rows and columns are counted in data coordinates: the column titles are the grid's header, not a row.
// A grid whose only row is empty (every cell blank after trimming) counts as an empty table; the grid
// always shows at least one row.
class TGridFrame : public QWidget
{
    Q_OBJECT
public:
    // At most this many lines are taken from one paste; the rest is ignored.
    static constexpr int kMaxPastedRows = 1000;

    explicit TGridFrame(QWidget* parent = nullptr);
    ~TGridFrame() override;

    // The page sets the column count, the titles and the widths through the grid itself.
    QTableWidget* Grid() const { return m_grid; }
    // The grid's key, edit and current-cell handlers, which a page may take over.
    TGridHooks* Hooks() const { return m_hooks; }

    int GetRowCount() const;
    // n > 0: exactly n rows, added rows empty; n = 0: one empty row.
    void SetRowCount(int n);
    int GetColCount() const;
    QString GetCell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetColWidth(int col, int width);
    // Column titles in one header row, or in two when second is given: the header shows them as two lines,
    // each text as given (leading blanks included).
    void SetTitles(const QStringList& first, const QStringList& second = {});
    // The title of col in header row 0 or 1 (empty where it has none).
    QString GetTitle(int col, int row = 0) const;
    // A fixed column before the data that numbers the rows from 1 (off as the frame starts).
    void SetShowRowNumbers(bool show);
    int GetCurrentRow() const;
    void SetCurrentRow(int row);
    void SetCurrentCol(int col);
    void ClearRow(int row);
    bool RowIsEmpty(int row) const;
    // Moves the rows below up by one; the last row goes unless it is the only one left.
    void DeleteRow(int row);
    void DeleteEmptyRows();
    void Clear();
    void Change();

    // Inserts the clipboard's lines in front of the current row: one row per line, cells separated by TAB.
    void Paste();
    // Puts every row on the clipboard: trimmed cells separated by TAB, each row ended by CR.
    void Copy();

    // The rows as just filled from what an object holds: row r shows the item itemOfRow[r] of items (the
    // item r where not given). A copy of the items is kept: a row that still shows what it showed then is
    // one the user did not edit, wherever rows were deleted or added around it, and stores its item as
    // held, whatever the grid could show of it.
    void HoldRows(const TCollection& items, const std::vector<int>& itemOfRow = {});
    // For each row, the item it still shows as held, or null for a row the user typed, changed or added.
    std::vector<const TCollectionItem*> HeldItems() const;

signals:
    void changed();

private:
    // Down on a filled last row opens a new row below; the grid then moves into it by itself.
    bool appendOnDown();
    void addRow();
    void deleteAll();
    // The trimmed text of each cell of the row.
    QStringList rowTexts(int row) const;
    // The text of every row as the clipboard carries it.
    QString clipboardText() const;
    void insertLines(const std::vector<QStringList>& lines);

    QTableWidget* m_grid;
    TGridHooks* m_hooks;
    QPushButton* m_buttonAdd;
    QPushButton* m_buttonInsert;
    QPushButton* m_buttonCopy;
    QPushButton* m_buttonDelete;
    QPushButton* m_buttonDeleteAll;
    // The trimmed text of the cell whose editor opened last.
    QString m_editText;
    // What HoldRows took: the items, and each row's trimmed texts with the item it showed.
    std::unique_ptr<TCollection> m_heldItems;
    QList<QStringList> m_heldTexts;
    std::vector<int> m_heldItemOfRow;
};

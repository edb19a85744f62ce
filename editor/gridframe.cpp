/*
 * Implements a text table with a column of buttons for pages that edit lists of records. All row
 * work goes through GetCell and SetCell, which leave empty cells without items, and the row count
 * hides a single blank row. Edits signal changed() through Change, and the buttons run their
 * actions through runGuarded. HoldRows snapshots the trimmed row texts with their source items, so
 * that HeldItems can later hand back the original items for rows the user left untouched.
 */
#include "editor/gridframe.h"

#include "editor/application.h"
#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "editor/showntext.h"
#include "editor/unchangedrows.h"
#include "model/helpers.h"
#include "model/persistent.h"
#include "model/sysutils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDeleteAllQuestion = QStringLiteral("Вы действительно хотите удалить всё (%s)?");
const QString kClipboardError = QStringLiteral("Проблемы с буфером обмена: %s (error %d)");
const QString kClipboardUnavailable = QStringLiteral("clipboard is not available");

// Removes the trailing characters with codes 0 to 32.
QString trimRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].unicode() <= 32)
        --end;
    return s.left(end);
}

// The clipboard text as rows of cells: every line end (CR LF, CR or LF) ends a row; lines that hold
// nothing but blanks and control characters are dropped; at most kMaxPastedRows rows.
std::vector<QStringList> parseClipboard(const QString& text)
{
    std::vector<QStringList> rows;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd)) {
        const QString trimmed = trimRight(line);
        if (trimmed.isEmpty())
            continue;
        // E.g. the text a TAB b, two blanks, CR LF, CR LF, c gives rows [a, b] and [c]: the
        // trailing blanks are cut and the blank middle line is skipped.
        rows.push_back(trimmed.split(u'\t'));
        // Stops right after the limit-th row is stored, so later lines are never split.
        if (int(rows.size()) == TGridFrame::kMaxPastedRows)
            break;
    }
    return rows;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setMinimumWidth(75);
    // Without autoDefault the button does not become a dialog's default button when the frame sits
    // in a dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Starts with one row and three columns; the page sets the real column count later.
TGridFrame::TGridFrame(QWidget* parent) : QWidget(parent), m_grid(new QTableWidget(1, 3, this))
{
    setObjectName(QStringLiteral("GridFrame"));
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    m_grid->horizontalHeader()->setDefaultSectionSize(64);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The editor opens as soon as a cell becomes current, as if it were always shown.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    auto* delegate = new TCellDelegate(m_grid);
    m_grid->setItemDelegate(delegate);
    m_hooks = new TGridHooks(m_grid, delegate);
    // Remembers the trimmed text as the editor opens, the baseline that the edit handler compares
    // against.
    m_hooks->SetFrameOpenHandler(
        [this](const QModelIndex&, const QString& text) { m_editText = Trim(text); });
    m_hooks->SetFrameEditHandler([this](const QModelIndex&, const QString& text) {
        // Blanks typed or removed at either end are no change.
        if (Trim(text) != m_editText) {
            m_editText = text;
            Change();
        }
    });
    // The Down handler's result is appendOnDown's: true only when a row was added.
    m_hooks->SetFrameDownHandler([this](QKeyEvent*) { return appendOnDown(); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setMinimumWidth(80);
    m_buttonAdd = button(panel, "ButtonAdd", QStringLiteral("Добавить"), QString());
    m_buttonInsert =
        button(panel, "ButtonInsert", QStringLiteral("Вставить"), QStringLiteral("Вставить из буфера"));
    m_buttonCopy =
        button(panel, "ButtonCopy", QStringLiteral("Копировать"), QStringLiteral("Копировать в буфер"));
    m_buttonDelete =
        button(panel, "ButtonDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить строку"));
    m_buttonDeleteAll =
        button(panel, "ButtonDeleteAll", QStringLiteral("Удалить всё"), QStringLiteral("Удалить все строки"));
    auto* buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(3);
    for (QPushButton* b : {m_buttonAdd, m_buttonInsert, m_buttonCopy, m_buttonDelete, m_buttonDeleteAll})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(panel);
    resize(305, 130);

    connect(m_buttonAdd, &QPushButton::clicked, this, [this] { runGuarded([this] { addRow(); }); });
    connect(m_buttonInsert, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            // Change runs only when Paste returns; a Paste that throws signals no change.
            Paste();
            Change();
        });
    });
    connect(m_buttonCopy, &QPushButton::clicked, this, [this] { runGuarded([this] { Copy(); }); });
    connect(m_buttonDelete, &QPushButton::clicked, this,
            [this] { runGuarded([this] { DeleteRow(GetCurrentRow()); }); });
    connect(m_buttonDeleteAll, &QPushButton::clicked, this, [this] { runGuarded([this] { deleteAll(); }); });
}

TGridFrame::~TGridFrame() = default;

int TGridFrame::GetRowCount() const
{
    const int rows = m_grid->rowCount();
    // E.g. one row of blank cells counts as 0 rows, while two blank rows count as 2: only a lone
    // blank row is hidden.
    if (rows == 1 && RowIsEmpty(0))
        return 0;
    return rows;
}

void TGridFrame::SetRowCount(int n)
{
    // Zero or a negative n leaves one blank row rather than a grid without rows.
    if (n <= 0) {
        Clear();
        return;
    }
    m_grid->setRowCount(n);
}

int TGridFrame::GetColCount() const
{
    return m_grid->columnCount();
}

QString TGridFrame::GetCell(int col, int row) const
{
    const QTableWidgetItem* item = m_grid->item(row, col);
    return item ? CellText(*item) : QString();
}

void TGridFrame::SetCell(int col, int row, const QString& text)
{
    QTableWidgetItem* item = m_grid->item(row, col);
    // No item is created just to hold empty text, so an unset cell and a cleared one read the
    // same.
    if (!item && text.isEmpty())
        return;
    if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(row, col, item);
    }
    SetCellText(*item, text);
}

void TGridFrame::SetColWidth(int col, int width)
{
    m_grid->setColumnWidth(col, width);
}

void TGridFrame::SetTitles(const QStringList& first, const QStringList& second)
{
    m_grid->setColumnCount(int(first.size()));
    QStringList titles;
    // A missing second title adds an empty second line: first {A, B} with second {x} puts A over x
    // and B over an empty line.
    for (qsizetype i = 0; i < first.size(); ++i)
        titles << (second.isEmpty() ? first[i] : first[i] + u'\n' + second.value(i));
    m_grid->setHorizontalHeaderLabels(titles);
    if (!second.isEmpty())
        m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString TGridFrame::GetTitle(int col, int row) const
{
    const QTableWidgetItem* item = m_grid->horizontalHeaderItem(col);
    // A header row beyond the title's lines gives an empty string through value().
    return item ? item->text().split(u'\n').value(row) : QString();
}

void TGridFrame::SetShowRowNumbers(bool show)
{
    m_grid->verticalHeader()->setVisible(show);
}

int TGridFrame::GetCurrentRow() const
{
    return m_grid->currentRow();
}

void TGridFrame::SetCurrentRow(int row)
{
    // Keeps the current column, or column 0 when none is current (-1).
    m_grid->setCurrentCell(row, std::max(0, m_grid->currentColumn()));
}

void TGridFrame::SetCurrentCol(int col)
{
    m_grid->setCurrentCell(std::max(0, m_grid->currentRow()), std::max(0, col));
}

void TGridFrame::ClearRow(int row)
{
    for (int col = 0; col < GetColCount(); ++col)
        SetCell(col, row, QString());
}

bool TGridFrame::RowIsEmpty(int row) const
{
    for (int col = 0; col < GetColCount(); ++col) {
        if (!Trim(GetCell(col, row)).isEmpty())
            return false;
    }
    return true;
}

void TGridFrame::DeleteRow(int row)
{
    // E.g. with three rows, deleting row 0 copies row 1 into 0 and row 2 into 1, clears row 2 and
    // drops it; a single row is only cleared, since the count then reads 0 and the row stays.
    if (GetRowCount() == 0 || row < 0)
        return;
    const int last = m_grid->rowCount() - 1;
    for (int r = row; r < last; ++r) {
        for (int col = 0; col < GetColCount(); ++col)
            SetCell(col, r, GetCell(col, r + 1));
    }
    ClearRow(last);
    if (GetRowCount() > 0)
        m_grid->setRowCount(m_grid->rowCount() - 1);
    Change();
}

void TGridFrame::DeleteEmptyRows()
{
    // Runs bottom-up so that the rows DeleteRow shifts up have already been checked; each deletion
    // emits changed().
    for (int row = m_grid->rowCount() - 1; row >= 0; --row) {
        if (RowIsEmpty(row))
            DeleteRow(row);
    }
}

void TGridFrame::Clear()
{
    // Emits nothing; callers that need changed() call Change themselves.
    m_grid->setRowCount(1);
    ClearRow(0);
}

void TGridFrame::Change()
{
    emit changed();
}

void TGridFrame::addRow()
{
    m_grid->setRowCount(m_grid->rowCount() + 1);
    SetCurrentRow(m_grid->rowCount() - 1);
    m_grid->setFocus();
    Change();
}

void TGridFrame::deleteAll()
{
    const int count = GetRowCount();
    if (count == 0)
        return;
    // FormatPlural picks the wording that matches count for the confirmation question.
    const QString rows = FormatPlural(count, QStringLiteral("%d строк"), QStringLiteral("%d строку"),
                                      QStringLiteral("%d строки"));
    // Anything but Ok leaves the rows as they are.
    if (Application().MessageBox(Format(kDeleteAllQuestion, rows), Application().Title(),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Question) != QMessageBox::Ok)
        return;
    Clear();
    Change();
}

QString TGridFrame::clipboardText() const
{
    QString text;
    // Rows [a, b] and [c, blank] give a TAB b CR c TAB CR; an empty table gives an empty string.
    for (int row = 0; row < GetRowCount(); ++row)
        text += rowTexts(row).join(u'\t') + u'\r';
    return text;
}

void TGridFrame::Copy()
{
    QGuiApplication::clipboard()->setText(clipboardText());
}

void TGridFrame::HoldRows(const TCollection& items, const std::vector<int>& itemOfRow)
{
    // The items are assigned into a collection this frame owns, replacing any earlier hold.
    m_heldItems = std::make_unique<TCollection>(items.ItemClass());
    m_heldItems->Assign(items);
    m_heldTexts.clear();
    m_heldItemOfRow.clear();
    for (int row = 0; row < GetRowCount(); ++row) {
        m_heldTexts.append(rowTexts(row));
        // Rows past the end of itemOfRow default to their own index, e.g. an empty itemOfRow maps
        // row r to item r.
        m_heldItemOfRow.push_back(size_t(row) < itemOfRow.size() ? itemOfRow[size_t(row)] : row);
    }
}

std::vector<const TCollectionItem*> TGridFrame::HeldItems() const
{
    QList<QStringList> texts;
    for (int row = 0; row < GetRowCount(); ++row)
        texts.append(rowTexts(row));
    std::vector<const TCollectionItem*> items(size_t(texts.size()), nullptr);
    // UnchangedRows pairs each current row with the held row whose texts it still shows, or gives
    // a negative value; only paired rows look up their held item.
    const std::vector<int> rows = UnchangedRows(m_heldTexts, texts);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] < 0)
            continue;
        const int item = m_heldItemOfRow[size_t(rows[row])];
        // An item index outside the held collection leaves the row null.
        if (item >= 0 && item < m_heldItems->Count())
            items[row] = m_heldItems->Items(item);
    }
    return items;
}

QStringList TGridFrame::rowTexts(int row) const
{
    QStringList texts;
    for (int col = 0; col < GetColCount(); ++col)
        texts << Trim(GetCell(col, row));
    return texts;
}

void TGridFrame::Paste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // No clipboard, or a clipboard without data, raises the clipboard error with code 0.
    if (!data)
        throw Exception(Format(kClipboardError, kClipboardUnavailable, 0));
    insertLines(parseClipboard(data->text()));
}

void TGridFrame::insertLines(const std::vector<QStringList>& lines)
{
    const int n = int(lines.size());
    if (n == 0)
        return;
    const int count = GetRowCount();
    // An empty table is replaced by the pasted rows.
    const int at = count == 0 ? 0 : std::clamp(GetCurrentRow(), 0, count - 1);
    // E.g. three rows, row 1 current and two lines: the grid grows to 5, rows 2 and 1 move to 4
    // and 3, and the lines fill rows 1 and 2. On an empty table count is 0 while one blank row
    // exists, so it is kept and the first line overwrites it.
    m_grid->setRowCount(count + n);
    // Copies bottom-up so that no row is overwritten before it has moved.
    for (int row = count - 1; row >= at; --row) {
        for (int col = 0; col < GetColCount(); ++col)
            SetCell(col, row + n, GetCell(col, row));
    }
    for (int i = 0; i < n; ++i) {
        const QStringList& cells = lines[size_t(i)];
        // Cells past the column count are dropped and missing ones cleared; insertLines itself
        // does not emit changed().
        for (int col = 0; col < GetColCount(); ++col)
            SetCell(col, at + i, col < cells.size() ? Trim(cells[col]) : QString());
    }
}

bool TGridFrame::appendOnDown()
{
    const int last = m_grid->rowCount() - 1;
    // Nothing is added unless the current row is the last one and holds text.
    if (m_grid->currentRow() != last || RowIsEmpty(last))
        return false;
    m_grid->setRowCount(last + 2);
    SetCurrentRow(last + 1);
    return true;
}

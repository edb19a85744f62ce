/*
 * Keeps an address map as rows of three texts in TAddrMapModel and edits them in a QTableView
 * inside TAddrMapFrame. LoadMap writes each map item as decimal texts. SaveMap parses every cell
 * back with StrToInt and rebuilds the map only after all rows parsed. The model never has fewer
 * than one row, so the frame treats a lone all-empty row as no entries. Buttons, the Down key and
 * every keystroke in a cell editor reach the frame, which changes rows through the model and
 * reports with the changed signal.
 */
#include "editor/addrmapframe.h"

#include "editor/application.h"
#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/addressmap.h"
#include "model/sysutils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// --- TAddrMapModel

TAddrMapModel::TAddrMapModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_rows(1), m_titles{QStringLiteral("Исходный"), QStringLiteral("Конечный"), QStringLiteral("Кол-во")}
{
}

int TAddrMapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TAddrMapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// Display and tool tip are derived from the stored text through ShownText and TooLongToEditTip,
// while the edit role hands the editor the stored text unchanged.
QVariant TAddrMapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return QVariant();
    const QString& cell = m_rows[size_t(index.row())][size_t(index.column())];
    if (role == Qt::DisplayRole)
        return ShownText(cell);
    if (role == Qt::EditRole)
        return cell;
    if (role == Qt::ToolTipRole)
        return TooLongToEditTip(cell);
    return QVariant();
}

// Goes through SetCell, so writing a text equal to the cell's emits no dataChanged.
bool TAddrMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return false;
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags TAddrMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QVariant TAddrMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return m_titles[size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// column must be 0 to 2: it indexes the title array unchecked.
void TAddrMapModel::SetTitle(int column, const QString& title)
{
    m_titles[size_t(column)] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// row and column are not checked. Only a real change emits dataChanged, so an equal text leaves
// views and listeners untouched.
void TAddrMapModel::SetCell(int row, int column, const QString& text)
{
    QString& cell = m_rows[size_t(row)][size_t(column)];
    if (cell == text)
        return;
    cell = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}

// An empty vector becomes one empty row, keeping the model's one-row minimum; deleteAll relies on
// this.
void TAddrMapModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    if (m_rows.empty())
        m_rows.resize(1);
    endResetModel();
}

void TAddrMapModel::AppendRow()
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.emplace_back();
    endInsertRows();
}

// The last remaining row is never removed; deleteRow clears it instead.
void TAddrMapModel::RemoveLastRow()
{
    if (m_rows.size() <= 1)
        return;
    const int row = rowCount() - 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.pop_back();
    endRemoveRows();
}

// --- TAddrMapFrame

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(75);
    // Not auto-default, so a button never becomes the default one that Return in a cell would
    // press.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TAddrMapFrame::TAddrMapFrame(QWidget* parent)
    : QWidget(parent), m_model(new TAddrMapModel(this)), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("AddrMapFrame"));
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    // Rows are as tall as the in-place editor, so an opening editor fits its row.
    m_grid->verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    // Three columns share the width, so none is out of sight without a horizontal scroll bar.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The editor opens as soon as a cell becomes current, as if it were always shown.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new TCellDelegate(m_grid);
    m_grid->setItemDelegate(delegate);
    m_hooks = new TGridHooks(m_grid, delegate);
    // Every keystroke counts as a change.
    m_hooks->SetFrameEditHandler([this](const QModelIndex&, const QString&) { Change(); });
    // Down on the grid is routed to appendOnDown, which returns whether it appended a row.
    m_hooks->SetFrameDownHandler([this](QKeyEvent*) { return appendOnDown(); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setMinimumWidth(80);
    m_button1 = button(panel, "Button1", QStringLiteral("Добавить"));
    m_button2 = button(panel, "Button2", QStringLiteral("Удалить"));
    m_button3 = button(panel, "Button3", QStringLiteral("Удалить все"));
    auto* buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(3);
    for (QPushButton* b : {m_button1, m_button2, m_button3})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(panel);
    resize(305, 130);

    // Each click runs through runGuarded, so an exception from a row operation reaches the
    // application's handler instead of Qt's event dispatch.
    connect(m_button1, &QPushButton::clicked, this, [this] { runGuarded([this] { addRow(); }); });
    connect(m_button2, &QPushButton::clicked, this, [this] { runGuarded([this] { deleteRow(); }); });
    connect(m_button3, &QPushButton::clicked, this, [this] { runGuarded([this] { deleteAll(); }); });
}

void TAddrMapFrame::SetColumnTitle(int column, const QString& title)
{
    m_model->SetTitle(column, title);
}

// Example: a map of two items gives two rows of decimal texts, while an empty map gives an empty
// vector that SetRows turns into one empty row.
void TAddrMapFrame::LoadMap(const TAddressMap& map)
{
    std::vector<TAddrMapModel::Row> rows;
    for (int i = 0; i < map.Count(); ++i) {
        const TAddressMapItem* item = map.Items(i);
        rows.push_back({QString::number(item->SourceAddress()), QString::number(item->LocalAddress()),
                        QString::number(item->Count())});
    }
    m_model->SetRows(std::move(rows));
}

// Parses into local entries first. Example: if row 0 parses but row 1 holds "abc" in column 2,
// ShowRefusedCell marks that cell, the exception is rethrown and map.Clear is never reached. A
// lone empty row counts as zero rows, so the map is cleared to empty.
void TAddrMapFrame::SaveMap(TAddressMap& map) const
{
    struct Entry
    {
        qint32 source;
        qint32 local;
        qint32 count;
    };
    std::vector<Entry> entries;
    for (int row = 0; row < GetRowCount(); ++row) {
        const TAddrMapModel::Row& cells = m_model->RowAt(row);
        Entry entry{};
        qint32* const fields[] = {&entry.source, &entry.local, &entry.count};
        for (int col = 0; col < TAddrMapModel::kColumns; ++col) {
            try {
                *fields[col] = StrToInt(cells[size_t(col)]);
            } catch (...) {
                ShowRefusedCell(m_grid, row, col);
                throw;
            }
        }
        entries.push_back(entry);
    }
    map.Clear();
    for (const Entry& e : entries) {
        TAddressMapItem* item = map.Add();
        item->SetSourceAddress(e.source);
        item->SetLocalAddress(e.local);
        item->SetCount(e.count);
    }
}

// Example: one row with three empty cells gives 0, one row holding "5" gives 1, and two rows give
// 2 even when both are empty.
int TAddrMapFrame::GetRowCount() const
{
    const int rows = m_model->rowCount();
    return rows == 1 && RowIsEmpty(0) ? 0 : rows;
}

void TAddrMapFrame::ClearRow(int row)
{
    for (int col = 0; col < TAddrMapModel::kColumns; ++col)
        m_model->SetCell(row, col, QString());
}

bool TAddrMapFrame::RowIsEmpty(int row) const
{
    const TAddrMapModel::Row& cells = m_model->RowAt(row);
    // Blanks count as text here.
    return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
}

QString TAddrMapFrame::GetCell(int column, int row) const
{
    return m_model->RowAt(row)[size_t(column)];
}

void TAddrMapFrame::SetCell(int column, int row, const QString& text)
{
    m_model->SetCell(row, column, text);
}

void TAddrMapFrame::Change()
{
    emit changed();
}

int TAddrMapFrame::currentRow() const
{
    // Falls back to row 0 when no cell is current.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
}

void TAddrMapFrame::setCurrentRow(int row)
{
    // Keeps the current column, or column 0 when there is none.
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    m_grid->setCurrentIndex(m_model->index(row, column));
}

// Appends even when the last row is still empty. Focus returns to the grid from the clicked
// button.
void TAddrMapFrame::addRow()
{
    m_model->AppendRow();
    setCurrentRow(m_model->rowCount() - 1);
    m_grid->setFocus();
    Change();
}

// The early return means a lone empty row reports no change.
void TAddrMapFrame::deleteRow()
{
    if (GetRowCount() == 0)
        return;
    const int rows = m_model->rowCount();
    // Shifts the texts below the current row up one place. Example: rows A, B, C with row 0
    // current become B, C, C, and then the last row is dropped, leaving B, C.
    for (int row = currentRow(); row < rows - 1; ++row) {
        for (int col = 0; col < TAddrMapModel::kColumns; ++col)
            m_model->SetCell(row, col, m_model->RowAt(row + 1)[size_t(col)]);
    }
    if (rows > 1)
        m_model->RemoveLastRow();
    else
        ClearRow(0);
    Change();
}

void TAddrMapFrame::deleteAll()
{
    if (GetRowCount() == 0)
        return;
    // The model turns the empty vector into one empty row.
    m_model->SetRows({});
    Change();
}

// Appends only when the current cell is on the last row and that row has some text. Example: with
// 3 rows and row 2 current and filled, row 3 is added and made current. Unlike addRow, it reports
// no change.
bool TAddrMapFrame::appendOnDown()
{
    const int last = m_model->rowCount() - 1;
    if (!m_grid->currentIndex().isValid() || m_grid->currentIndex().row() != last || RowIsEmpty(last))
        return false;
    m_model->AppendRow();
    setCurrentRow(last + 1);
    return true;
}

/*
 * Edits two per-device tables and two flags in a modal dialog. LoadDevice fills an inversion grid
 * and a TU-link grid from a TKompasDevice, the user toggles or types cells, Confirm checks every
 * link before accepting, and StoreDevice writes everything back. A marked inversion cell has
 * non-empty text and stands for a zero-based TS index. A link cell holds a one-based TS number,
 * with 0 meaning none, shown as a plain number or as "group.bit" depending on FShowGroups.
 * m_tsObjects, set by LoadDevice, bounds every parsed link, and m_moving lets the dialog move the
 * TU grid's current cell without the cell being checked on the way.
 */
#include "pages/kompasdeviceadditionaldialog.h"

#include "editor/application.h"
#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "model/kompas.h"
#include "model/sysutils.h"
#include "pages/intfield.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Channels per group: each grid has this many columns, and cell (row, col) stands for object row *
// kBits + col.
constexpr int kBits = 8;
// Any non-empty text marks an inverted object; StoreDevice tests only for emptiness, so the spaces
// are just for display.
const QString kMarked = QStringLiteral("  *  ");
const QString kGroupRow = QStringLiteral("Г %d");
const QString kLinkFormat = QStringLiteral("%d.%d");
const QString kBadGroup = QStringLiteral("Неверный номер группы %d");
const QString kBadChannel = QStringLiteral("Неверный номер канала %d");
const QString kTuLinkField = QStringLiteral("Связь объектов ТУ с ТС");

// Builds a grid of one row and kBits fixed-width columns titled 1 to kBits; the vertical scroll
// bar is always on and the horizontal one off, which fittingWidth counts on when it sizes the
// grid.
QTableWidget* newGrid(QWidget* parent, const char* name, int columnWidth)
{
    auto* grid = new QTableWidget(1, kBits, parent);
    grid->setObjectName(QString::fromLatin1(name));
    QStringList titles;
    for (int bit = 1; bit <= kBits; ++bit)
        titles << QString::number(bit);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setMinimumSectionSize(columnWidth);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return grid;
}

// The grid's rows labelled "Г 1", "Г 2", ... with every cell empty.
void setGroupRows(QTableWidget* grid, int rows)
{
    // Rebuilds from nothing, so a grid with 0 rows is empty; each cell gets its own item, which
    // lets the loops elsewhere call item(row, col) without a null check.
    grid->clearContents();
    grid->setRowCount(rows);
    QStringList labels;
    for (int row = 1; row <= rows; ++row)
        labels << Format(kGroupRow, row);
    grid->setVerticalHeaderLabels(labels);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < kBits; ++col)
            grid->setItem(row, col, new QTableWidgetItem);
}

int fittingWidth(const QTableWidget* grid)
{
    // Adds the row header, all columns, the permanent scroll bar and both frame edges; with
    // columns of 25 the columns alone take 200.
    return grid->verticalHeader()->sizeHint().width() +
           kBits * grid->horizontalHeader()->defaultSectionSize() +
           grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth();
}

} // namespace

TKompasDeviceAdditionalDialog::TKompasDeviceAdditionalDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KompasDeviceAdditionalDialog"));
    setWindowTitle(QStringLiteral("Устройство КОМПАС ТМ 1.1 - Дополнительные параметры"));
    TsInversionGrid = newGrid(this, "TsInversionGrid", 25);
    // Inversion cells are never typed into: a double click or the Space key (see eventFilter)
    // flips them.
    TsInversionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TsInversionGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    TuGrid = newGrid(this, "TuGrid", 30);
    TuGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TuGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new TCellDelegate(TuGrid);
    TuGrid->setItemDelegate(delegate);
    // The hook's select-cell callback gets TuGridSelectCell's answer, which is false when the
    // current cell holds text that is no valid link.
    auto* hooks = new TGridHooks(TuGrid, delegate);
    hooks->SetDownAppends(false);
    hooks->SetOnSelectCell([this](const QModelIndex&) { return TuGridSelectCell(); });

    ShowGroupsCheck = new QCheckBox(QStringLiteral("Показывать группы"), this);
    ShowGroupsCheck->setObjectName(QStringLiteral("ShowGroupsCheck"));
    auto* compat = new QGroupBox(QStringLiteral("Режимы совместимости"), this);
    NoTsArrayCheck =
        new QCheckBox(QStringLiteral("Не использовать запрос массива ТС (запрашивать по группам)"), compat);
    NoTsArrayCheck->setObjectName(QStringLiteral("NoTsArrayCheck"));
    PunuCheck = new QCheckBox(QStringLiteral("Запрос массива с явным номером (ПУ-НУ)"), compat);
    PunuCheck->setObjectName(QStringLiteral("PunuCheck"));
    auto* compatLayout = new QVBoxLayout(compat);
    compatLayout->addWidget(NoTsArrayCheck);
    compatLayout->addWidget(PunuCheck);
    Button1 = new QPushButton(QStringLiteral("ОК"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* inversions = new QVBoxLayout;
    inversions->addWidget(new QLabel(QStringLiteral("Инверсия объектов ТС:"), this));
    inversions->addWidget(TsInversionGrid, 1);
    auto* links = new QVBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("Связь объектов ТУ с ТС:"), this));
    links->addWidget(TuGrid, 1);
    links->addWidget(ShowGroupsCheck);
    auto* grids = new QHBoxLayout;
    grids->addLayout(inversions);
    grids->addSpacing(12);
    grids->addLayout(links);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addWidget(compat);
    layout->addLayout(buttons);
    TsInversionGrid->setFixedWidth(fittingWidth(TsInversionGrid) + 16);
    TuGrid->setFixedWidth(fittingWidth(TuGrid) + 16);
    resize(sizeHint().width(), 420);

    TsInversionGrid->installEventFilter(this);
    // Handlers that can throw run through runGuarded; NoTsArrayCheckClick only switches PunuCheck
    // and is connected directly.
    connect(TsInversionGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { runGuarded([this] { TsInversionGridDblClick(); }); });
    connect(ShowGroupsCheck, &QCheckBox::clicked, this,
            [this] { runGuarded([this] { ShowGroupsCheckClick(); }); });
    connect(NoTsArrayCheck, &QCheckBox::clicked, this, [this] { NoTsArrayCheckClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Confirm(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TKompasDeviceAdditionalDialog::FormatTuLink(qint32 value) const
{
    // Example: with groups shown, 11 gives group (10 / 8) + 1 = 2 and bit 10 % 8 + 1 = 3, so
    // "2.3"; without them it gives "11"; 0 is an unlinked channel and shows empty.
    if (value == 0)
        return {};
    if (FShowGroups)
        return Format(kLinkFormat, (value - 1) / kBits + 1, (value - 1) % kBits + 1);
    return QString::number(value);
}

qint32 TKompasDeviceAdditionalDialog::ParseTuLink(const QString& text) const
{
    if (Trim(text).isEmpty())
        return 0;
    // The point is searched for in the untrimmed text; each side then goes through StrToInt on its
    // own.
    const qsizetype point = text.indexOf(u'.');
    qint64 link = 0;
    if (point < 0) {
        link = StrToInt(text);
    } else {
        const qint32 group = StrToInt(text.left(point));
        const qint32 bit = StrToInt(text.mid(point + 1));
        // Only group 0 is refused here; a negative group gives a negative link, which the range
        // check below refuses.
        if (group == 0)
            throw Exception(Format(kBadGroup, group));
        if (bit < 1 || bit > kBits)
            throw Exception(Format(kBadChannel, bit));
        // The sum is 64-bit so that a large group cannot overflow; "2.3" gives (2 - 1) * 8 + 3 =
        // 11. The range message below gives the upper limit in the shown notation, so 32 objects
        // appear as "4.8". With no objects it gives the limit as a plain number, since
        // FormatTuLink would turn 0 into empty text.
        link = (qint64(group) - 1) * kBits + bit;
    }
    // The controller's file links only the device's own TS objects.
    if (link < 0 || link > m_tsObjects)
        throw Exception(BadFieldValueMessage(kTuLinkField, text, QStringLiteral("0"),
                                             FShowGroups && m_tsObjects > 0
                                                 ? FormatTuLink(qint32(m_tsObjects))
                                                 : QString::number(m_tsObjects)));
    return qint32(link);
}

void TKompasDeviceAdditionalDialog::LoadDevice(const TKompasDevice& device)
{
    // Links may name TS objects 1 to groups * 8, so a device with 4 TS groups allows links up to
    // 32.
    m_tsObjects = qint64(device.NumGroupTS()) * kBits;
    setGroupRows(TsInversionGrid, device.NumGroupTS());
    // At least one TU row is kept so the grid always has cells, disabled when the device has no TU
    // groups; StoreDevice then still writes that row's eight entries.
    setGroupRows(TuGrid, std::max<int>(device.NumGroupsTu(), 1));
    TuGrid->setEnabled(device.NumGroupsTu() != 0);
    // While this is set, TuGridSelectCell accepts without parsing, so current-cell changes during
    // the fill are not checked.
    const QScopedValueRollback moving(m_moving, true);
    int k = 0;
    // Channel k is cell k of the flattened grid; links past the end of Controls show as empty.
    for (int row = 0; row < TuGrid->rowCount(); ++row)
        for (int col = 0; col < kBits; ++col, ++k)
            TuGrid->item(row, col)->setText(
                FormatTuLink(k < device.Controls().Count() ? device.Controls().Items(k) : 0));
    k = 0;
    for (int row = 0; row < TsInversionGrid->rowCount(); ++row)
        for (int col = 0; col < kBits; ++col, ++k)
            TsInversionGrid->item(row, col)->setText(device.TSInversions().IndexOf(k) >= 0 ? kMarked
                                                                                           : QString());
    NoTsArrayCheck->setChecked(device.HasFlag(KompasFlagNoTsArray));
    PunuCheck->setChecked(device.HasFlag(KompasFlagPunu));
    // setChecked does not emit clicked, so PunuCheck's enabled state is brought in line here.
    NoTsArrayCheckClick();
}

void TKompasDeviceAdditionalDialog::StoreDevice(TKompasDevice& device) const
{
    // Every link first, so that a bad one leaves the device as it was.
    std::vector<qint32> controls;
    // Collects one entry per TU cell, rows * 8 in all, whatever the length of Controls was before.
    for (int row = 0; row < TuGrid->rowCount(); ++row)
        for (int col = 0; col < kBits; ++col)
            controls.push_back(ParseTuLink(tuText(row, col)));
    // The device is cleared only after every link has parsed; none of the remaining steps parse
    // text.
    TIntegerList& inversions = device.TSInversions();
    inversions.Clear();
    int k = 0;
    for (int row = 0; row < TsInversionGrid->rowCount(); ++row)
        for (int col = 0; col < kBits; ++col, ++k)
            if (!TsInversionGrid->item(row, col)->text().isEmpty())
                inversions.Add(k);
    device.Controls().SetValues(controls);
    TKompasFlags flags = device.Flags();
    const auto setFlag = [&flags](TKompasFlag flag, bool on) {
        // Each flag is a bit position: on sets bit 1 << flag, off clears it, and the other bits of
        // the held flags stay as they were.
        flags = on ? TKompasFlags(flags | (1u << flag)) : TKompasFlags(flags & ~(1u << flag));
    };
    setFlag(KompasFlagNoTsArray, NoTsArrayCheck->isChecked());
    setFlag(KompasFlagPunu, PunuCheck->isChecked());
    device.SetFlags(flags);
}

QString TKompasDeviceAdditionalDialog::tuText(int row, int col) const
{
    const QTableWidgetItem* item = TuGrid->item(row, col);
    // A missing item reads as empty text, which ParseTuLink takes as 0.
    return item ? item->text() : QString();
}

void TKompasDeviceAdditionalDialog::rewriteTuCell(int row, int col)
{
    if (QTableWidgetItem* item = TuGrid->item(row, col))
        item->setText(FormatTuLink(ParseTuLink(item->text())));
}

bool TKompasDeviceAdditionalDialog::TuGridSelectCell()
{
    // Moves the dialog makes itself, while loading or when Confirm points at a bad cell, are let
    // through unchecked.
    if (m_moving)
        return true;
    const QModelIndex current = TuGrid->currentIndex();
    if (!current.isValid())
        return true;
    try {
        rewriteTuCell(current.row(), current.column());
    } catch (const std::exception& e) {
        // The error is passed to Application().HandleException here and false is returned, so the
        // exception goes no further.
        Application().HandleException(e);
        return false;
    }
    return true;
}

void TKompasDeviceAdditionalDialog::TsInversionGridDblClick()
{
    if (QTableWidgetItem* item = TsInversionGrid->currentItem())
        item->setText(item->text().isEmpty() ? kMarked : QString());
}

void TKompasDeviceAdditionalDialog::toggleSelectedInversions()
{
    // Each selected cell flips on its own, so a selection mixing marked and empty cells stays
    // mixed, inverted cell by cell.
    for (QTableWidgetItem* item : TsInversionGrid->selectedItems())
        item->setText(item->text().isEmpty() ? kMarked : QString());
}

bool TKompasDeviceAdditionalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TsInversionGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        runGuarded([this] { toggleSelectedInversions(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TKompasDeviceAdditionalDialog::ShowGroupsCheckClick()
{
    // Every cell must read in the old notation before any is written in the new one.
    std::vector<qint32> values;
    try {
        // ParseTuLink takes both plain and "g.n" text; reading every cell before writing any means
        // a bad cell leaves the whole grid unchanged.
        for (int row = 0; row < TuGrid->rowCount(); ++row)
            for (int col = 0; col < kBits; ++col)
                values.push_back(ParseTuLink(tuText(row, col)));
    } catch (...) {
        // The box has already toggled by the time clicked fires, so it is set back to the notation
        // still in force before the error goes on to runGuarded.
        ShowGroupsCheck->setChecked(FShowGroups);
        throw;
    }
    // From here FormatTuLink writes the new notation; values holds exactly one entry per cell, in
    // the same order as the loops.
    FShowGroups = ShowGroupsCheck->isChecked();
    size_t k = 0;
    for (int row = 0; row < TuGrid->rowCount(); ++row)
        for (int col = 0; col < kBits; ++col)
            TuGrid->item(row, col)->setText(FormatTuLink(values[k++]));
}

void TKompasDeviceAdditionalDialog::NoTsArrayCheckClick()
{
    PunuCheck->setEnabled(!NoTsArrayCheck->isChecked());
}

void TKompasDeviceAdditionalDialog::Confirm()
{
    // An open cell editor has written every keystroke into its cell already.
    for (int row = 0; row < TuGrid->rowCount(); ++row) {
        for (int col = 0; col < kBits; ++col) {
            try {
                // Only checks the text; cells stay as typed, and the first failing cell stops the
                // scan.
                ParseTuLink(tuText(row, col));
            } catch (...) {
                {
                    // Making the bad cell current with m_moving set keeps TuGridSelectCell from
                    // parsing cells on the way, and the rollback ends before the rethrow.
                    const QScopedValueRollback moving(m_moving, true);
                    TuGrid->setCurrentCell(row, col);
                }
                // The same exception goes on to runGuarded; accept is not reached, so the dialog
                // stays open.
                throw;
            }
        }
    }
    // Reached only when every TU cell parses, so StoreDevice will not throw on the links
    // afterwards.
    accept();
}

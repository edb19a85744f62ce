#include "pages/svcgrid.h"

#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "editor/refusedcontrol.h"
#include "model/files/fieldlimits.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"

#include <QHeaderView>

#include <limits>

TSvcGrid::TSvcGrid(QWidget* parent) : QTableWidget(kRows, 2, parent)
{
    setObjectName(QStringLiteral("SvcGrid"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* delegate = new TCellDelegate(this);
    setItemDelegate(delegate);
    m_hooks = new TGridHooks(this, delegate);
    m_hooks->SetFrameEditHandler(
        [this](const QModelIndex& cell, const QString& text) { emit cellEdited(cell.row(), text); });
    // The channel names are the fixed column: never current, never edited.
    m_hooks->SetOnSelectCell([](const QModelIndex& cell) { return cell.column() == 1; });
    SetHeaders(QStringLiteral("Канал"), QStringLiteral("ВАК"));
    SetRowNames({QStringLiteral("Состояние связи"), QStringLiteral("Счетчик посылок"),
                 QStringLiteral("Счетчик ошибок")});
    for (int row = 0; row < kRows; ++row)
        setItem(row, 1, new QTableWidgetItem);
    SetColumnWidths(128, 80);
    // Entering the grid lands on the first address.
    setCurrentCell(0, 1);
}

void TSvcGrid::SetHeaders(const QString& channel, const QString& address)
{
    setHorizontalHeaderLabels({channel, address});
}

void TSvcGrid::SetRowNames(const QStringList& names)
{
    for (int row = 0; row < kRows && row < names.size(); ++row) {
        // Not enabled, so moving through the grid skips the names; drawn like a fixed column.
        auto* item = new QTableWidgetItem(names[row]);
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(palette().button());
        item->setForeground(palette().windowText());
        setItem(row, 0, item);
    }
    resizeColumnToContents(0);
}

void TSvcGrid::SetColumnWidths(int channel, int address)
{
    // The names are never cut: the column is at least as wide as they are.
    const int names = sizeHintForColumn(0) + 8;
    setColumnWidth(0, std::max(channel, names));
    // And the address column shows "не назначен" whole, as the program writes it or as typed in capitals,
    // and the largest address.
    int texts = 0;
    for (const QString& text : {IecAddrToStr(0), IecAddrToStr(0).toUpper(), QStringLiteral("16777215")})
        texts = std::max(texts, fontMetrics().horizontalAdvance(text));
    setColumnWidth(1, std::max(address, texts + 12));
    updateGeometry();
}

QString TSvcGrid::CellText(int row) const
{
    const QTableWidgetItem* cell = item(row, 1);
    return cell ? cell->text() : QString();
}

void TSvcGrid::SetCellText(int row, const QString& text)
{
    item(row, 1)->setText(text);
}

void TSvcGrid::LoadAddresses(const std::array<quint32, kRows>& addresses)
{
    for (int row = 0; row < kRows; ++row) {
        const quint32 address = addresses[size_t(row)];
        SetCellText(row, m_mode == Mode::IecText ? IecAddrToStr(address) : QString::number(address));
    }
}

quint32 TSvcGrid::ReadAddress(int row) const
{
    const QString text = CellText(row);
    try {
        // The address fields are 32 bits wide in the model and in the controller's files: a number beyond
        // them is refused naming the channel, in either mode.
        qint64 wide = 0;
        const bool number = TryStrToInt64(text, wide);
        if (number && wide > kDWordRange.Max)
            throw Exception(
                BadFieldValueMessage(item(row, 0)->text(), text, kDWordRange.Min, kDWordRange.Max));
        if (m_mode == Mode::PlainNumber)
            return StrToUInt32(text);
        // The text helper reads only up to 31 bits, so a larger address read back from a controller is
        // taken here.
        if (number && wide > std::numeric_limits<qint32>::max())
            return quint32(wide);
        return StrToIecAddr(text);
    } catch (...) {
        ShowRefusedCell(const_cast<TSvcGrid*>(this), row, 1);
        throw;
    }
}

QSize TSvcGrid::sizeHint() const
{
    const int width = columnWidth(0) + columnWidth(1) + 2 * frameWidth();
    const int height = horizontalHeader()->sizeHint().height() + kRows * rowHeight(0) + 2 * frameWidth();
    return QSize(width, height);
}

QSize TSvcGrid::minimumSizeHint() const
{
    return sizeHint();
}

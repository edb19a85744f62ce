/*
 * Edits an ICP device on two tabs: time-outs and the link-state channel, then the TIT start
 * address with a fixed grid of per-channel scale and aperture cells. SetFolder copies the bound
 * device into the controls, and ApplyChanges reads them back in the same order. Each field read
 * can raise on a refused value, and the settings stored before it stay stored. Cells are written
 * through FloatToCell and read through CellToFloat. A cell that still shows the held value keeps
 * the exact held number. Any edit marks the page modified, and Enter applies.
 */
#include "pages/icpdevframe.h"

#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "model/helpers.h"
#include "model/icp.h"
#include "model/sysutils.h"
#include "pages/enterapplies.h"
#include "pages/floattext.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The cell text for a zero value. CellToFloat reads it back, in any letter case, as no value,
// which ApplyChanges stores as 0.
const QString kNone = QStringLiteral("нет");
// Column 0 holds the channel addresses, so the editable columns start at 1.
constexpr int kScaleColumn = 1;
constexpr int kApertureColumn = 2;

QLabel* italicLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

TIcpDevFrame::TIcpDevFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("IcpDevFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet4, QStringLiteral("Основные параметры"));
    Pages->addTab(TabSheet1, QStringLiteral("Каналы ТИТ"));

    // The receive time-out is in milliseconds and steps by 100.
    SpinEditTimeout = NewSpinEdit(TabSheet4, "SpinEditTimeout", 1, 2147483647, 1000);
    // The label reads seconds, while the value is loaded and read with a factor of 1000.
    SpinEditLinkTimeout = NewSpinEdit(TabSheet4, "SpinEditLinkTimeout", 1, 2147483647, 5);
    CheckBoxLinkChannel =
        NewCheckBox(TabSheet4, "CheckBoxLinkChannel", QStringLiteral("Адрес МЭК канала связи:"));
    SpinEditLinkTsAddr = NewSpinEdit(TabSheet4, "SpinEditLinkTsAddr", 0, 16777215, 0);
    auto* main = new QGridLayout(TabSheet4);
    main->addWidget(NewCaption(QStringLiteral("Таймаут приёма:"), SpinEditTimeout, TabSheet4), 0, 0);
    main->addWidget(SpinEditTimeout, 0, 1);
    main->addWidget(new QLabel(QStringLiteral("мсек."), TabSheet4), 0, 2);
    main->addWidget(NewCaption(QStringLiteral("Таймаут связи:"), SpinEditLinkTimeout, TabSheet4), 1, 0);
    main->addWidget(SpinEditLinkTimeout, 1, 1);
    main->addWidget(new QLabel(QStringLiteral("сек."), TabSheet4), 1, 2);
    main->addWidget(CheckBoxLinkChannel, 2, 0);
    main->addWidget(SpinEditLinkTsAddr, 2, 1);
    main->setColumnMinimumWidth(1, 120);
    main->setColumnStretch(3, 1);
    main->setRowStretch(3, 1);
    SpinEditTimeout->SetIncrement(100);

    SpinEditTitAddr = NewSpinEdit(TabSheet1, "SpinEditTitAddr", 0, 16777207, 0);
    // One row per channel and three columns: address, scale and aperture.
    TitGrid = new QTableWidget(TIcpDevice::kChannelCount, 3, TabSheet1);
    TitGrid->setObjectName(QStringLiteral("TitGrid"));
    TitGrid->verticalHeader()->hide();
    // Rows are exactly one cell editor tall, so the fixed height computed below fits every row
    // with both scroll bars off.
    TitGrid->verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    TitGrid->horizontalHeader()->setSectionsClickable(false);
    TitGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TitGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every trigger, typing in the current cell opens its editor at once.
    TitGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    TitGrid->setHorizontalHeaderLabels(
        {QStringLiteral("ВАК"), QStringLiteral("Коэф. масштабирования"), QStringLiteral("    Апертура")});
    for (int row = 0; row < TIcpDevice::kChannelCount; ++row) {
        // The addresses are the fixed column: drawn like a header, never current, never edited.
        auto* address = new QTableWidgetItem;
        address->setFlags(Qt::NoItemFlags);
        address->setBackground(palette().button());
        address->setForeground(palette().windowText());
        TitGrid->setItem(row, 0, address);
        TitGrid->setItem(row, kScaleColumn, new QTableWidgetItem);
        TitGrid->setItem(row, kApertureColumn, new QTableWidgetItem);
    }
    // Wide enough for the largest address and for the header texts.
    const QFontMetrics metrics = TitGrid->fontMetrics();
    const QFontMetrics header = TitGrid->horizontalHeader()->fontMetrics();
    // The widest address is the spin's maximum 16777207 plus the last row's offset 7, that is
    // 16777214. It gets 12 pixels of margin, with 40 pixels as the floor.
    TitGrid->setColumnWidth(0, std::max(40, metrics.horizontalAdvance(QStringLiteral("16777214")) + 12));
    TitGrid->setColumnWidth(
        kScaleColumn, std::max(128, header.horizontalAdvance(QStringLiteral("Коэф. масштабирования")) + 16));
    TitGrid->setColumnWidth(kApertureColumn,
                            std::max(80, header.horizontalAdvance(QStringLiteral("    Апертура")) + 16));
    // Fixed size: the frame on both sides plus the three columns across, and the header plus one
    // editor-height row per channel down. Nothing can scroll.
    int width = 2 * TitGrid->frameWidth();
    for (int col = 0; col < 3; ++col)
        width += TitGrid->columnWidth(col);
    TitGrid->setFixedSize(width, TitGrid->horizontalHeader()->sizeHint().height() +
                                     TIcpDevice::kChannelCount * CellEditorHeight() +
                                     2 * TitGrid->frameWidth());
    auto* delegate = new TCellDelegate(TitGrid);
    TitGrid->setItemDelegate(delegate);
    auto* hooks = new TGridHooks(TitGrid, delegate);
    // Returning false for column 0 keeps the address cells from becoming current.
    hooks->SetOnSelectCell([](const QModelIndex& cell) { return cell.column() != 0; });
    // The trimmed text is remembered when an editor opens, so that the edit handler marks the page
    // modified only when the trimmed text really differs. Opening a cell and leaving it unchanged
    // marks nothing.
    hooks->SetFrameOpenHandler([this](const QModelIndex&, const QString& text) { m_editText = Trim(text); });
    hooks->SetFrameEditHandler([this](const QModelIndex&, const QString& text) {
        const QString trimmed = Trim(text);
        if (trimmed != m_editText) {
            m_editText = trimmed;
            SetModified(true);
        }
    });
    // The first scale cell starts current, since the address cells can never be current.
    TitGrid->setCurrentCell(0, kScaleColumn);

    auto* channels = new QGridLayout(TabSheet1);
    channels->addWidget(NewCaption(QStringLiteral("Начальный адрес ТИТ:"), SpinEditTitAddr, TabSheet1), 0, 0);
    channels->addWidget(SpinEditTitAddr, 0, 1);
    channels->addWidget(TitGrid, 1, 0, 1, 3);
    channels->addWidget(italicLabel(QStringLiteral("ВАК - внутренний адрес канала"), TabSheet1), 2, 0, 1, 3);
    channels->setColumnMinimumWidth(1, 120);
    channels->setColumnStretch(2, 1);
    channels->setRowStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройство ICPCON I-7017"), this));
    content->addWidget(Pages);
    SetStandardLayout(content);

    for (VclSpinEdit* spin : {SpinEditTimeout, SpinEditLinkTimeout, SpinEditLinkTsAddr})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    // The TIT address spin has its own handler, which also renumbers the address column and
    // enables or greys the grid.
    connect(SpinEditTitAddr, &VclSpinEdit::changed, this, [this] { OnTitAddrSet(); });
    connect(CheckBoxLinkChannel, &QCheckBox::clicked, this, [this] { CheckBoxLinkChannelClick(); });
    // Enter in any of these fields, or in the grid, applies the page straight away.
    TEnterApplies::Install(
        this, TEnterApplies::Mode::Always,
        {SpinEditTimeout, SpinEditLinkTimeout, SpinEditLinkTsAddr, SpinEditTitAddr, TitGrid});
    m_tabs = new TTabChangeApply(Pages, this);

    // The table follows the first address only when it changes: start from the address the spin shows.
    SetControlEnabled(TitGrid, SpinEditTitAddr->Value() != 0);
    // Greys the link-state address spin to match the unchecked box.
    CheckBoxLinkChannelClick();
}

TIcpDevice* TIcpDevFrame::device() const
{
    // Every caller treats a null result as no device and returns without touching the controls.
    return FolderObject<TIcpDevice>();
}

QString TIcpDevFrame::FloatToCell(double value)
{
    // Examples: 0 gives "нет", and 2.5 gives 2.500 with the user's separator.
    if (value == 0)
        return kNone;
    return FloatToStrExact(value, 3);
}

std::optional<double> TIcpDevFrame::CellToFloat(const QString& text)
{
    const QString trimmed = Trim(text);
    // A blank cell or "нет" yields no value; ApplyChanges turns that into 0, which FloatToCell
    // shows as "нет" again.
    if (trimmed.isEmpty() || SameText(trimmed, kNone))
        return std::nullopt;
    double value = 0;
    // A parse failure also yields no value, so a cell of letters is stored as 0, not refused.
    if (!TryStrToFloatAnySep(text, value))
        return std::nullopt;
    return value;
}

void TIcpDevFrame::SetFolder(TCustomFolder* folder)
{
    // The base class takes the folder first, and device() then looks the device up from it.
    TPropertyFrame::SetFolder(folder);
    TIcpDevice* const d = device();
    if (!d)
        return;
    LoadIntField(SpinEditTimeout, d->RecvTimeout());
    LoadIntField(SpinEditLinkTimeout, d->LinkTimeout(), 1000);
    // setChecked emits no clicked signal, so the handler is called by hand to match the spin's
    // enabling to the loaded flag.
    CheckBoxLinkChannel->setChecked(d->LinkStateIecAddrIsSet());
    CheckBoxLinkChannelClick();
    LoadIntField(SpinEditLinkTsAddr, d->LinkStateIecAddr());
    LoadIntField(SpinEditTitAddr, d->TitIecAddr());
    // The device numbers channels from 1, and the grid rows count from 0.
    for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel) {
        TitGrid->item(channel - 1, kScaleColumn)->setText(FloatToCell(d->GetTitScale(channel)));
        TitGrid->item(channel - 1, kApertureColumn)->setText(FloatToCell(d->GetTitAp(channel)));
    }
}

void TIcpDevFrame::ApplyChanges()
{
    // A refused field raises out of this method. The settings already set stay on the device, and
    // the base apply further down is skipped.
    TIcpDevice* const d = device();
    if (!d)
        return;
    // icp.dat holds the receive time-out in 16 bits.
    d->SetRecvTimeout(
        quint32(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут приёма"), kRecvTimeoutRange)));
    d->SetLinkTimeout(ReadIntFieldOf<quint32>(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), 1000));
    // The flag and the address are stored separately: an unchecked box still saves whatever the
    // greyed spin holds.
    d->SetLinkStateIecAddrIsSet(CheckBoxLinkChannel->isChecked());
    d->SetLinkStateIecAddr(
        ReadIntFieldOf<quint32>(SpinEditLinkTsAddr, QStringLiteral("Адрес МЭК канала связи")));
    d->SetTitIecAddr(ReadIntFieldOf<quint32>(SpinEditTitAddr, QStringLiteral("Начальный адрес ТИТ")));
    // A cell that shows the number the device holds keeps that number, digits beyond the shown ones
    // included: retyped as shown, it is no edit.
    const auto cellValue = [this](int channel, int column, double held) {
        // An empty, "нет" or non-numeric cell counts as 0 before it is compared with the held
        // value through FloatToCell.
        return TypedOrHeld(CellToFloat(TitGrid->item(channel - 1, column)->text()).value_or(0), held,
                           FloatToCell);
    };
    for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel) {
        d->SetTitScale(channel, cellValue(channel, kScaleColumn, d->GetTitScale(channel)));
        d->SetTitAp(channel, cellValue(channel, kApertureColumn, d->GetTitAp(channel)));
    }
    // The base apply runs only after every field and cell has been read without a refusal.
    TPropertyFrame::ApplyChanges();
}

void TIcpDevFrame::OnModify()
{
    SetModified(true);
}

void TIcpDevFrame::CheckBoxLinkChannelClick()
{
    // The address spin is enabled only while the box is checked. Its value is stored either way.
    SetControlEnabled(SpinEditLinkTsAddr, CheckBoxLinkChannel->isChecked());
    SetModified(true);
}

void TIcpDevFrame::OnTitAddrSet()
{
    // An address of 0 greys the grid and leaves the address column as it was.
    const int first = SpinEditTitAddr->Value();
    SetControlEnabled(TitGrid, first != 0);
    // Row r shows first + r: a first address of 100 numbers the eight channels 100 to 107.
    if (first != 0) {
        for (int row = 0; row < TIcpDevice::kChannelCount; ++row)
            TitGrid->item(row, 0)->setText(QString::number(qint64(first) + row));
    }
    SetModified(true);
}

/*
 * Edits one TM800A device bound to the page's folder: the protocol time-outs and send period, the
 * TS and TIT subcycles it receives and sends, the service channel addresses and the reserve role
 * with its start pause. Each direction has its own tab with a TS grid and a TIT grid.
 * FillCycleGrids splits that direction's single subcycle collection between the two grids and
 * makes each row hold the collection item it shows. ParseCycleGrids later rebuilds the collection
 * from the held items and the typed rows. SetFolder loads and ApplyChanges stores, and the modem
 * and reserve rules run after loading to set which fields are enabled.
 */
#include "pages/tm800adevframe.h"

#include "editor/gridframe.h"
#include "editor/gridhooks.h"
#include "model/sysutils.h"
#include "model/tm800a.h"
#include "pages/enterapplies.h"
#include "pages/grouptableparser.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/reserverolebox.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const QString kRecvCaption = QStringLiteral("Приём");
const QString kRecvCaptionWithCount = QStringLiteral("Приём (%d)");
const QString kSendCaption = QStringLiteral("Передача");
const QString kSendCaptionWithCount = QStringLiteral("Передача (%d)");
// Shown when a subcycle number cell fails its check; the %s receives the cell's text.
const QString kBadSCNumber =
    QStringLiteral("некорректно заполнено поле \"№ подцикла\": \"%s\"\r\nУкажите число от 0 до 63");
const QString kBadIecAddr =
    QStringLiteral("некорректно заполнено поле \"Адрес МЭК\": \"%s\"\r\nУкажите число от 1 до 16777151");
const QString kChannelAddressNote = QStringLiteral("ВАК - внутренний адрес канала");

TGridFrame* newCycleGrid(QWidget* parent, const char* name)
{
    auto* frame = new TGridFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    QTableWidget* grid = frame->Grid();
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QStringLiteral("№ подцикла"), QStringLiteral("ВАК")});
    // Column 0 is at least 80 pixels wide, or wider when the header text plus a 16-pixel margin
    // needs more room.
    frame->SetColWidth(0, std::max(80, grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                                           QStringLiteral("№ подцикла")) +
                                           16));
    frame->SetColWidth(1, 40);
    frame->SetShowRowNumbers(true);
    frame->setMinimumHeight(150);
    return frame;
}

// One direction's tab: the TS grid above the TIT grid and the two notes.
void layOutCycleTab(QWidget* tab, TGridFrame* tsGrid, TGridFrame* titGrid)
{
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("1 подцикл = 64 ТС или 8 ТИТ"), tab));
    layout->addWidget(NewCaption(QStringLiteral("Подциклы ТС:"), tsGrid->Grid(), tab));
    layout->addWidget(tsGrid, 1);
    layout->addWidget(NewCaption(QStringLiteral("Подциклы ТИТ:"), titGrid->Grid(), tab));
    layout->addWidget(titGrid, 1);
    layout->addWidget(new QLabel(kChannelAddressNote, tab));
}

// Count 0 gives the plain caption, and count 5 gives the caption with "(5)".
QString countedCaption(int count, const QString& withCount, const QString& without)
{
    return count >= 1 ? Format(withCount, count) : without;
}

} // namespace

TTM800ADevFrame::TTM800ADevFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("TM800ADevFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheetTsGroups = new QWidget;
    TabSheetTsGroups->setObjectName(QStringLiteral("TabSheetTsGroups"));
    TabSheetTitGroups = new QWidget;
    TabSheetTitGroups->setObjectName(QStringLiteral("TabSheetTitGroups"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    Pages->addTab(TabSheet4, QStringLiteral("Протокол TM800A"));
    Pages->addTab(TabSheetTsGroups, kRecvCaption);
    Pages->addTab(TabSheetTitGroups, kSendCaption);
    Pages->addTab(TabSheet3, QStringLiteral("Дополнительно"));

    auto* basics = new QGroupBox(QStringLiteral("Основные параметры"), TabSheet4);
    basics->setObjectName(QStringLiteral("GroupBox1"));
    SpinEditTimeout = NewSpinEdit(basics, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditLinkTimeout = NewSpinEdit(basics, "SpinEditLinkTimeout", 5, 2147483647, 300);
    CheckBoxNoModemProto =
        NewCheckBox(basics, "CheckBoxNoModemProto", QStringLiteral("Не использовать модемный протокол"));
    SpinEditSendPeriod = NewSpinEdit(basics, "SpinEditSendPeriod", 100, 2147483647, 5000);
    // Kept as a member so OnModemProtoClick can enable the caption together with its field.
    Label18 = NewCaption(QStringLiteral("Период отправки пакетов:"), SpinEditSendPeriod, basics);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label19 = new QLabel(QStringLiteral("мсек."), basics);
    Label19->setObjectName(QStringLiteral("Label19"));
    auto* fields = new QGridLayout(basics);
    fields->addWidget(NewCaption(QStringLiteral("Таймаут приёма:"), SpinEditTimeout, basics), 0, 0);
    fields->addWidget(SpinEditTimeout, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("мсек."), basics), 0, 2);
    fields->addWidget(NewCaption(QStringLiteral("Таймаут связи:"), SpinEditLinkTimeout, basics), 1, 0);
    fields->addWidget(SpinEditLinkTimeout, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("сек."), basics), 1, 2);
    fields->addWidget(CheckBoxNoModemProto, 2, 0, 1, 3);
    fields->addWidget(Label18, 3, 0);
    fields->addWidget(SpinEditSendPeriod, 3, 1);
    fields->addWidget(Label19, 3, 2);
    fields->setColumnMinimumWidth(1, 120);
    fields->setColumnStretch(3, 1);
    // The arrows step the time-outs and the period by round amounts: 0.1 s, a minute, 0.1 s.
    SpinEditTimeout->SetIncrement(100);
    SpinEditLinkTimeout->SetIncrement(60);
    SpinEditSendPeriod->SetIncrement(100);
    auto* protocol = new QVBoxLayout(TabSheet4);
    protocol->addWidget(basics);
    protocol->addStretch(1);

    // The receive grids go on the tab captioned for receiving and the send grids on the tab
    // captioned for sending, whatever the tab members are named.
    GridTsRecvSubcycle = newCycleGrid(TabSheetTsGroups, "GridTsRecvSubcycle");
    GridTitRecvSubcycle = newCycleGrid(TabSheetTsGroups, "GridTitRecvSubcycle");
    GridTsSendSubcycle = newCycleGrid(TabSheetTitGroups, "GridTsSendSubcycle");
    GridTitSendSubcycle = newCycleGrid(TabSheetTitGroups, "GridTitSendSubcycle");
    layOutCycleTab(TabSheetTsGroups, GridTsRecvSubcycle, GridTitRecvSubcycle);
    layOutCycleTab(TabSheetTitGroups, GridTsSendSubcycle, GridTitSendSubcycle);

    SvcGrid = new TSvcGrid(TabSheet3);
    ReserveBox = new TReserveRoleBox(TabSheet3);
    RadioButtonReserveDisabled = ReserveBox->RadioButtonReserveDisabled();
    RadioButtonReserveMaster = ReserveBox->RadioButtonReserveMaster();
    RadioButtonReserveSlave = ReserveBox->RadioButtonReserveSlave();
    // The pause spin is a child of the reserve box and is appended to its layout below.
    SpinEditReserveEnablePause = NewSpinEdit(ReserveBox, "SpinEditReserveEnablePause", 0, 120, 5);
    auto* pause = new QHBoxLayout;
    pause->addWidget(
        NewCaption(QStringLiteral("Пауза перед началом обмена"), SpinEditReserveEnablePause, ReserveBox));
    pause->addWidget(SpinEditReserveEnablePause);
    pause->addWidget(new QLabel(QStringLiteral("с"), ReserveBox));
    pause->addStretch(1);
    // The pause row is added only when the box's layout is a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(ReserveBox->layout()))
        box->addLayout(pause);
    auto* extra = new QGridLayout(TabSheet3);
    extra->addWidget(new QLabel(QStringLiteral("Адреса сервисных каналов:"), TabSheet3), 0, 0);
    extra->addWidget(SvcGrid, 1, 0, Qt::AlignTop);
    extra->addWidget(ReserveBox, 1, 1, Qt::AlignTop);
    extra->addWidget(new QLabel(kChannelAddressNote, TabSheet3), 2, 0, 1, 2);
    extra->setColumnStretch(2, 1);
    extra->setRowStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройство TM800A"), this));
    content->addWidget(Pages);
    SetStandardLayout(content);

    for (VclSpinEdit* spin :
         {SpinEditTimeout, SpinEditLinkTimeout, SpinEditSendPeriod, SpinEditReserveEnablePause})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    // Merely entering the pause field also marks the page modified, even with no change made.
    connect(SpinEditReserveEnablePause, &VclSpinEdit::focusEntered, this, [this] { OnModify(); });
    for (TGridFrame* grid :
         {GridTsRecvSubcycle, GridTitRecvSubcycle, GridTsSendSubcycle, GridTitSendSubcycle})
        connect(grid, &TGridFrame::changed, this, [this] { OnModify(); });
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    connect(CheckBoxNoModemProto, &QCheckBox::clicked, this, [this] { OnModemProtoClick(); });
    // Any change of reserve role re-runs the rule that enables the pause field.
    connect(ReserveBox, &TReserveRoleBox::clicked, this, [this] { OnReserveChange(); });
    // The TS grids take the page's handlers: Enter applies, Down on the last row adds none, every
    // keystroke in a cell counts as an edit. The TIT grids keep the frame's own, and Enter there stays in
    // the grid.
    for (TGridFrame* grid : {GridTsRecvSubcycle, GridTsSendSubcycle}) {
        grid->Hooks()->SetDownAppends(false);
        grid->Hooks()->SetOnSetEditText([this](const QModelIndex&, const QString&) { SetModified(true); });
    }
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditTimeout, SpinEditLinkTimeout, SpinEditSendPeriod, SvcGrid,
                            GridTsRecvSubcycle->Grid(), GridTsSendSubcycle->Grid()});
    TEnterApplies::Install(this, TEnterApplies::Mode::Nothing,
                           {GridTitRecvSubcycle->Grid(), GridTitSendSubcycle->Grid()});
    m_tabs = new TTabChangeApply(Pages, this);
}

TTM800ADevice* TTM800ADevFrame::device() const
{
    return FolderObject<TTM800ADevice>();
}

void TTM800ADevFrame::SetFolder(TCustomFolder* folder)
{
    // The base call comes first, so the lookup below sees the folder just set.
    TPropertyFrame::SetFolder(folder);
    TTM800ADevice* const d = device();
    if (!d)
        return;
    LoadIntField(SpinEditTimeout, d->PacketRecvTimeout());
    LoadIntField(SpinEditLinkTimeout, d->LinkTimeout());
    CheckBoxNoModemProto->setChecked(d->NoModemProto());
    LoadIntField(SpinEditSendPeriod, d->PacketSendPeriod());
    OnModemProtoClick();
    SvcGrid->LoadAddresses({d->LinkStateIecAddr(), d->DgmCounterIecAddr(), d->ErrCounterIecAddr()});
    // The caption counts every subcycle of the direction, TS and TIT together.
    Pages->setTabText(Pages->indexOf(TabSheetTsGroups),
                      countedCaption(d->RecvSCycles().Count(), kRecvCaptionWithCount, kRecvCaption));
    FillCycleGrids(d->RecvSCycles(), GridTsRecvSubcycle, GridTitRecvSubcycle);
    Pages->setTabText(Pages->indexOf(TabSheetTitGroups),
                      countedCaption(d->SendSCycles().Count(), kSendCaptionWithCount, kSendCaption));
    FillCycleGrids(d->SendSCycles(), GridTsSendSubcycle, GridTitSendSubcycle);
    ReserveBox->Load(d->ReserveMaster(), d->ReserveSlave());
    LoadIntField(SpinEditReserveEnablePause, d->ReserveEnablePause(), 1000);
    // Runs after the reserve role is loaded, so the pause field's enabled state matches that role.
    OnReserveChange();
}

void TTM800ADevFrame::ApplyChanges()
{
    TTM800ADevice* const d = device();
    if (!d)
        return;
    // tm800a.dat holds the receive time-out and the send period in 16 bits, the link time-out in ms.
    d->SetPacketRecvTimeout(
        quint32(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут приёма"), kRecvTimeoutRange)));
    d->SetLinkTimeout(
        quint32(ReadIntField(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), kSecondsAsMsRange)));
    d->SetNoModemProto(CheckBoxNoModemProto->isChecked());
    d->SetPacketSendPeriod(quint32(
        ReadIntField(SpinEditSendPeriod, QStringLiteral("Период отправки пакетов"), kPacketSendPeriodRange)));
    d->SetLinkStateIecAddr(SvcGrid->ReadAddress(0));
    d->SetDgmCounterIecAddr(SvcGrid->ReadAddress(1));
    d->SetErrCounterIecAddr(SvcGrid->ReadAddress(2));
    ParseCycleGrids(d->RecvSCycles(), GridTsRecvSubcycle, GridTitRecvSubcycle);
    ParseCycleGrids(d->SendSCycles(), GridTsSendSubcycle, GridTitSendSubcycle);
    ReserveBox->Store(*d);
    // The same factor of 1000 is used when loading, so the field's scale matches both ways.
    d->SetReserveEnablePause(ReadIntFieldOf<quint32>(SpinEditReserveEnablePause,
                                                     QStringLiteral("Пауза перед началом обмена"), 1000));
    TPropertyFrame::ApplyChanges();
}

void TTM800ADevFrame::FillCycleGrids(const TTM800ASCycles& cycles, TGridFrame* tsGrid, TGridFrame* titGrid)
{
    // The grids are cleared and sized before filling, because the loop writes rows by index.
    tsGrid->Clear();
    titGrid->Clear();
    tsGrid->SetRowCount(cycles.CountTS());
    titGrid->SetRowCount(cycles.CountTIT());
    // The subcycle each row shows, by its place in the collection.
    std::vector<int> tsItems;
    std::vector<int> titItems;
    for (int i = 0; i < cycles.Count(); ++i) {
        const TTM800ASCycle* cycle = cycles.Items(i);
        TGridFrame* grid = cycle->TsType() ? tsGrid : titGrid;
        std::vector<int>& items = cycle->TsType() ? tsItems : titItems;
        // A row's index is the number of subcycles of that kind placed so far. Example: the
        // collection [TS, TIT, TS] puts items 0 and 2 in TS rows 0 and 1, and item 1 in TIT row 0.
        const int row = int(items.size());
        grid->SetCell(0, row, QString::number(cycle->SCNumber()));
        grid->SetCell(1, row, QString::number(cycle->IecAddr()));
        items.push_back(i);
    }
    // The held items are read back by ParseCycleGrids through HeldItems, one per row.
    tsGrid->HoldRows(cycles, tsItems);
    titGrid->HoldRows(cycles, titItems);
}

void TTM800ADevFrame::ParseCycleGrids(TTM800ASCycles& cycles, TGridFrame* tsGrid, TGridFrame* titGrid)
{
    // Each grid column is checked against its own limit and reported with its own message.
    const TGroupTableParser parser({{0, 63, kBadSCNumber, {}}, {1, 16777151, kBadIecAddr, {}}});
    const std::vector<TGroupRow> ts = parser.Parse(*tsGrid);
    const std::vector<TGroupRow> tit = parser.Parse(*titGrid);
    const std::vector<const TCollectionItem*> heldTs = tsGrid->HeldItems();
    const std::vector<const TCollectionItem*> heldTit = titGrid->HeldItems();
    TTM800ASCycles parsed;
    // Rows left as shown keep the order the subcycles were held in, interleaved or not; once a row is
    // typed, the TS subcycles are stored first.
    std::vector<const TCollectionItem*> held = heldTs;
    held.insert(held.end(), heldTit.begin(), heldTit.end());
    // A null held item marks a row with no kept subcycle. When there is none, sorting by
    // collection index restores the original order. In the example above, held [0, 2, 1] sorts
    // back to [0, 1, 2]. Empty grids also take this branch and leave the collection empty.
    if (std::find(held.begin(), held.end(), nullptr) == held.end()) {
        std::stable_sort(held.begin(), held.end(), [](const TCollectionItem* a, const TCollectionItem* b) {
            return a->Index() < b->Index();
        });
        for (const TCollectionItem* cycle : held)
            parsed.Add()->Assign(*cycle);
        // The old collection is replaced in one Assign, only after the new one is fully built.
        cycles.Assign(parsed);
        return;
    }
    // TS rows are stored first, then TIT rows, each in grid order.
    for (const auto& [rows, rowsHeld, tsType] :
         {std::tuple{&ts, &heldTs, true}, std::tuple{&tit, &heldTit, false}}) {
        for (size_t row = 0; row < rows->size(); ++row) {
            TTM800ASCycle* cycle = parsed.Add();
            // A row that still holds its subcycle copies it unchanged, and that row's parsed cells
            // go unused.
            if (const TCollectionItem* kept = (*rowsHeld)[row]) {
                cycle->Assign(*kept);
                continue;
            }
            // A row without a held subcycle is built from its parsed cells, with its kind taken
            // from the grid it sits in.
            cycle->SetTsType(tsType);
            cycle->SetSCNumber(quint8((*rows)[row][0]));
            cycle->SetIecAddr(quint32((*rows)[row][1]));
        }
    }
    cycles.Assign(parsed);
}

void TTM800ADevFrame::OnModify()
{
    SetModified(true);
}

void TTM800ADevFrame::OnModemProtoClick()
{
    // The send period is enabled only while the modem protocol is turned off.
    const bool e = CheckBoxNoModemProto->isChecked();
    SetControlEnabled(SpinEditSendPeriod, e);
    Label18->setEnabled(e);
    Label19->setEnabled(e);
    SetModified(true);
}

void TTM800ADevFrame::OnReserveChange()
{
    // The pause applies only when a reserve role is chosen, so choosing no reserve greys it out.
    SetControlEnabled(SpinEditReserveEnablePause, !RadioButtonReserveDisabled->isChecked());
    SetModified(true);
}

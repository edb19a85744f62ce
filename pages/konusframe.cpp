/*
 * Edits one Konus device on five tabs: protocol parameters, three tables of TS, TIT and TU blocks
 * with their channel addresses, and three service channel addresses. SetFolder loads the spins,
 * sets the modem-protocol box according to the collection's radio channel, and fills the tables,
 * showing their counts in the tab captions. ApplyChanges first parses all three tables into a
 * throwaway object, then parses them into the device, then reads the spins and the service
 * addresses, and ends in the base class. ParseGroupGrid holds the column ranges and row limit
 * shared by the tables and adds a rule for TU blocks only.
 */
#include "pages/konusframe.h"

#include "editor/gridframe.h"
#include "model/konus.h"
#include "pages/enterapplies.h"
#include "pages/gridtakeover.h"
#include "pages/grouptableparser.h"
#include "pages/grouptabs.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagelayout.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Messages for refused cells, with %s taking the cell's text. The ranges match the columns given
// to the parser in ParseGroupGrid, and the TU lower bound is checked by the row hook there.
const QString kBlockMessage =
    QStringLiteral("некорректно заполнено поле \"№ блока\": \"%s\"\r\nУкажите число от 0 до 255");
const QString kIecMessage =
    QStringLiteral("некорректно заполнено поле \"Адрес МЭК\": \"%s\"\r\nУкажите число от 0 до 16777199");
const QString kTuBlockMessage =
    QStringLiteral("некорректно заполнено поле \"№ блока ТУ\": \"%s\"\r\nУкажите число от 20 до 255");

// Each pair holds a caption with %d for the table's count and a plain one. The plain one is the
// initial tab text and names the table for the row limit.
const TCountedCaption kTsTab{QStringLiteral("Блоки ТС (%d)"), QStringLiteral("Блоки ТС")};
const TCountedCaption kTitTab{QStringLiteral("Блоки ТИТ (%d)"), QStringLiteral("Блоки ТИТ")};
const TCountedCaption kTuTab{QStringLiteral("Телеуправление (%d)"), QStringLiteral("Телеуправление")};

} // namespace

TKonusFrame::TKonusFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("KonusFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* mainBox = new QGroupBox(QStringLiteral("Основные параметры"), TabSheet4);
    SpinEditKpAddr = NewSpinEdit(mainBox, "SpinEditKpAddr", 1, 63, 1);
    SpinEditTimeout = NewSpinEdit(mainBox, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditTimeout->SetIncrement(100);
    SpinEditLinkTimeout = NewSpinEdit(mainBox, "SpinEditLinkTimeout", 5, 2147483647, 300);
    SpinEditLinkTimeout->SetIncrement(60);
    SpinEditDataTopicalTime = NewSpinEdit(mainBox, "SpinEditDataTopicalTime", 5, 2147483647, 300);
    SpinEditDataTopicalTime->SetIncrement(60);
    CheckBoxNoModemProto = new QCheckBox(QStringLiteral("Не использовать модемный протокол"), mainBox);
    CheckBoxNoModemProto->setObjectName(QStringLiteral("CheckBoxNoModemProto"));
    // Shown by SetFolder only while the collection uses the radio channel, beside the disabled
    // modem box.
    LabelModemOfByRadio = new QLabel(QStringLiteral("(отключено из-за радиоканала)"), mainBox);
    LabelModemOfByRadio->setObjectName(QStringLiteral("LabelModemOfByRadio"));
    LabelModemOfByRadio->hide();
    auto* box = new QGridLayout(mainBox);
    // Caption, spin and optional unit for each grid row. A null unit leaves column 2 of that row
    // empty.
    const std::tuple<const char16_t*, VclSpinEdit*, const char16_t*> rows[] = {
        {u"Адрес КП:", SpinEditKpAddr, nullptr},
        {u"Таймаут ответа:", SpinEditTimeout, u"мсек."},
        {u"Таймаут связи:", SpinEditLinkTimeout, u"сек."},
        {u"Период деградации данных:", SpinEditDataTopicalTime, u"сек."},
    };
    int row = 0;
    for (const auto& [caption, spin, unit] : rows) {
        box->addWidget(NewCaption(QString::fromUtf16(caption), spin, mainBox), row, 0);
        box->addWidget(spin, row, 1);
        if (unit)
            box->addWidget(new QLabel(QString::fromUtf16(unit), mainBox), row, 2);
        ++row;
    }
    // The modem box and its radio note share the row after the spins.
    box->addWidget(CheckBoxNoModemProto, row, 0, 1, 2);
    box->addWidget(LabelModemOfByRadio, row, 2, 1, 2);
    box->setColumnStretch(3, 1);
    auto* protoLayout = new QVBoxLayout(TabSheet4);
    protoLayout->addWidget(mainBox);
    protoLayout->addStretch(1);

    GridTsGroup = NewGroupGrid("GridTsGroup", {QStringLiteral("№ блока ТС"), QStringLiteral("ВАК")});
    GridTitGroup = NewGroupGrid("GridTitGroup", {QStringLiteral("№ блока ТИТ"), QStringLiteral("ВАК")});
    GridFrameTu = NewGroupGrid("GridFrameTu", {QStringLiteral("№ блока ТУ"), QStringLiteral("ВАК")});
    GridFrameTu->Grid()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    GridFrameTu->Grid()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TabSheetTsGroups = NewTableTab("TabSheetTsGroups", GridTsGroup, {}, {kLabelIah});
    TabSheetTitGroups = NewTableTab("TabSheetTitGroups", GridTitGroup, {}, {kLabelIah});
    TabSheetTuGroups = NewTableTab(
        "TabSheetTuGroups", GridFrameTu,
        {new QLabel(QStringLiteral("Внимание: номера блоков должны начинаться с 20"))}, {kLabelIah});

    // The service grid holds LinkStateIecAddr, DgmCounterIecAddr and ErrCounterIecAddr at indices
    // 0, 1 and 2. SetFolder loads them in that order and ApplyChanges reads them back by the same
    // indices.
    SvcGrid = new TSvcGrid;
    SvcGrid->SetColumnWidths(128, 80);
    TabSheet3 = NewServiceTab(SvcGrid, {});

    Pages->addTab(TabSheet4, QStringLiteral("Протокол Конус"));
    Pages->addTab(TabSheetTsGroups, kTsTab.Plain);
    Pages->addTab(TabSheetTitGroups, kTitTab.Plain);
    Pages->addTab(TabSheetTuGroups, kTuTab.Plain);
    Pages->addTab(TabSheet3, QStringLiteral("Дополнительно"));

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройства Конус (I7000)"), this));
    content->addWidget(Pages, 1);
    SetStandardLayout(content);
    m_tabs = new TTabChangeApply(Pages, this);

    for (VclSpinEdit* spin : {SpinEditKpAddr, SpinEditTimeout, SpinEditLinkTimeout, SpinEditDataTopicalTime})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    connect(CheckBoxNoModemProto, &QCheckBox::clicked, this, [this] { OnModify(); });
    // Each table gets the same width for its block column, and any change to it marks the page
    // modified.
    for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTu}) {
        SetColumnWidth(grid, 0, 100);
        connect(grid, &TGridFrame::changed, this, [this] { OnModify(); });
        TakeOverGrid(this, grid->Grid(), grid->Hooks());
    }
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    TEnterApplies::Install(
        this, TEnterApplies::Mode::Always,
        {SpinEditKpAddr, SpinEditTimeout, SpinEditLinkTimeout, SpinEditDataTopicalTime, SvcGrid});
}

TKonus* TKonusFrame::konus() const
{
    return FolderObject<TKonus>();
}

void TKonusFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TKonus* const k = konus();
    if (!k)
        return;
    // The radio channel of the collection is taken now; a change on the common page shows next time.
    const auto* devices = dynamic_cast<const TKonusDevices*>(k->Collection());
    m_modemOptionByRadio = devices && devices->UseRadio();
    // Under the radio channel the box shows off rather than the device's value, and the flag stops
    // ApplyChanges from storing that shown value.
    if (m_modemOptionByRadio) {
        LabelModemOfByRadio->show();
        CheckBoxNoModemProto->setEnabled(false);
        CheckBoxNoModemProto->setChecked(false);
    } else {
        LabelModemOfByRadio->hide();
        CheckBoxNoModemProto->setEnabled(true);
        CheckBoxNoModemProto->setChecked(k->DisableModemProto());
    }
    LoadIntField(SpinEditTimeout, k->ReceiveTimeout());
    LoadIntField(SpinEditLinkTimeout, k->LinkTimeout());
    LoadIntField(SpinEditKpAddr, k->KpAddr());
    LoadIntField(SpinEditDataTopicalTime, k->DataTopicalTime());
    const std::tuple<const TKonusGroups*, TGridFrame*, QWidget*, const TCountedCaption*> tables[] = {
        {&k->TSGroups(), GridTsGroup, TabSheetTsGroups, &kTsTab},
        {&k->TITGroups(), GridTitGroup, TabSheetTitGroups, &kTitTab},
        {&k->TUGroups(), GridFrameTu, TabSheetTuGroups, &kTuTab},
    };
    for (const auto& [groups, grid, tab, texts] : tables) {
        // The tab caption is built through For from the table's block count.
        Pages->setTabText(Pages->indexOf(tab), texts->For(groups->Count()));
        FillGroupGrid(*groups, grid);
    }
    SvcGrid->LoadAddresses({k->LinkStateIecAddr(), k->DgmCounterIecAddr(), k->ErrCounterIecAddr()});
}

void TKonusFrame::ApplyChanges()
{
    TKonus* const k = konus();
    if (!k)
        return;
    // A trial run over every table first: a bad cell in any of them stops the apply before anything
    // of the page is stored.
    {
        // Only the parsing errors matter here; the trial object is discarded at the end of the
        // block.
        TKonusGroups trial;
        for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTu})
            ParseGroupGrid(trial, grid);
    }
    // Parsed again, this time into the device's own tables, once the trial has accepted every
    // cell.
    ParseGroupGrid(k->TSGroups(), GridTsGroup);
    ParseGroupGrid(k->TITGroups(), GridTitGroup);
    ParseGroupGrid(k->TUGroups(), GridFrameTu);
    // While the radio channel disables the box it shows the option off, and the device keeps what it
    // holds: switching the channel on turned the option off, and one read back stays as the controller
    // holds it.
    if (!m_modemOptionByRadio)
        k->SetDisableModemProto(CheckBoxNoModemProto->isChecked());
    // The read ranges match the target widths, so the casts to quint16 and quint8 cannot wrap,
    // even though the spins offer narrower ranges.
    k->SetReceiveTimeout(quint16(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут ответа"), 0, 65535)));
    k->SetLinkTimeout(quint16(ReadIntField(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), 0, 65535)));
    k->SetKpAddr(quint8(ReadIntField(SpinEditKpAddr, QStringLiteral("Адрес КП"), 0, 255)));
    // konus.dat writes the period in milliseconds, 32 bits.
    k->SetDataTopicalTime(quint32(ReadIntField(
        SpinEditDataTopicalTime, QStringLiteral("Период деградации данных"), kSecondsAsMsRange)));
    // Indices 0, 1 and 2 follow the order used by LoadAddresses in SetFolder.
    k->SetLinkStateIecAddr(SvcGrid->ReadAddress(0));
    k->SetDgmCounterIecAddr(SvcGrid->ReadAddress(1));
    k->SetErrCounterIecAddr(SvcGrid->ReadAddress(2));
    TPropertyFrame::ApplyChanges();
}

void TKonusFrame::OnModify()
{
    SetModified(true);
}

void TKonusFrame::FillGroupGrid(const TKonusGroups& groups, TGridFrame* grid)
{
    // Each group becomes a row of two decimal cells, its number and its address, the reverse of
    // the ParseGroupGrid callback.
    FillGroupTable(*grid, groups, [](const TKonusGroup& g) {
        return QStringList{QString::number(g.GrpNum()), QString::number(g.IecAddr())};
    });
}

void TKonusFrame::ParseGroupGrid(TKonusGroups& groups, TGridFrame* grid)
{
    // Two columns: block number 0 to 255 and channel address 0 to 16777199, each with its own
    // message.
    TGroupTableParser parser({{0, 255, kBlockMessage, {}}, {0, 16777199, kIecMessage, {}}});
    // konus.dat counts the blocks of a table in one byte.
    const QString name = grid == GridTsGroup    ? kTsTab.Plain
                         : grid == GridTitGroup ? kTitTab.Plain
                                                : kTuTab.Plain;
    parser.SetRowLimit(255, name);
    // Only the TU table adds a row check, which refuses block numbers below 20.
    if (grid == GridFrameTu) {
        parser.SetRowHook([grid](int rowNumber, const TGroupRow& v) {
            // Example: TU row 3 holding 15 raises an error naming row 3 and the text of cell (0,
            // 2). rowNumber counts from 1, while GetCell takes a zero-based row.
            if (v[0] < 20)
                throw Exception(Format(kGridRowError, rowNumber,
                                       Format(kTuBlockMessage, grid->GetCell(0, rowNumber - 1))));
        });
    }
    // Each accepted row fills one group, with column 0 as its number and column 1 as its address.
    parser.ParseInto(*grid, groups, [](TKonusGroup& g, const TGroupRow& v) {
        g.SetGrpNum(quint16(v[0]));
        g.SetIecAddr(quint32(v[1]));
    });
}

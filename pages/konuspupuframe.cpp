/*
 * Edits one Konus PU-PU device on four tabs: response and link time-outs with polling started by
 * server commands, TS and TIT group tables, and three service channel addresses. Each table row
 * describes a group by its start word, its number of words and its channel address. ParseGroupGrid
 * packs the first two into one 16-bit group number, start in the low byte and count in the high
 * byte, and FillGroupGrid unpacks it. ApplyChanges parses both tables into a trial object before
 * storing anything, then stores the tables, the spins and the addresses.
 */
#include "pages/konuspupuframe.h"

#include "editor/gridframe.h"
#include "model/helpers.h"
#include "model/konus.h"
#include "pages/enterapplies.h"
#include "pages/gridtakeover.h"
#include "pages/grouptableparser.h"
#include "pages/grouptabs.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Messages for refused cells, with %s taking the cell's text. The ranges match the columns given
// to the parser in ParseGroupGrid.
const QString kStartMessage =
    QStringLiteral("некорректно заполнено поле \"Старт\": \"%s\"\r\nУкажите число от 0 до 255");
const QString kCountMessage =
    QStringLiteral("некорректно заполнено поле \"Кол-во\": \"%s\"\r\nУкажите число от 1 до 8");
const QString kIecMessage =
    QStringLiteral("некорректно заполнено поле \"Адрес МЭК\": \"%s\"\r\nУкажите число от 1 до 16777207");

const TCountedCaption kTsTab{QStringLiteral("Группы ТС (%d)"), QStringLiteral("Группы ТС")};
const TCountedCaption kTitTab{QStringLiteral("Группы ТИТ (%d)"), QStringLiteral("Группы ТИТ")};

} // namespace

TKonusPuPuFrame::TKonusPuPuFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("KonusPuPuFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* mainBox = new QGroupBox(QStringLiteral("Основные параметры"), TabSheet4);
    SpinEditTimeout = NewSpinEdit(mainBox, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditTimeout->SetIncrement(100);
    SpinEditLinkTimeout = NewSpinEdit(mainBox, "SpinEditLinkTimeout", 5, 2147483647, 300);
    SpinEditLinkTimeout->SetIncrement(60);
    CheckBoxListenOnIec104 =
        new QCheckBox(QStringLiteral("Запуск/останов опроса КП по командам Сервера"), mainBox);
    CheckBoxListenOnIec104->setObjectName(QStringLiteral("CheckBoxListenOnIec104"));
    auto* box = new QGridLayout(mainBox);
    box->addWidget(NewCaption(QStringLiteral("Таймаут ответа:"), SpinEditTimeout, mainBox), 0, 0);
    box->addWidget(SpinEditTimeout, 0, 1);
    box->addWidget(new QLabel(QStringLiteral("мсек."), mainBox), 0, 2);
    box->addWidget(NewCaption(QStringLiteral("Таймаут связи:"), SpinEditLinkTimeout, mainBox), 1, 0);
    box->addWidget(SpinEditLinkTimeout, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("сек."), mainBox), 1, 2);
    box->addWidget(CheckBoxListenOnIec104, 2, 0, 1, 4);
    box->setColumnStretch(3, 1);
    auto* protoLayout = new QVBoxLayout(TabSheet4);
    protoLayout->addWidget(mainBox);
    protoLayout->addStretch(1);

    // Both tables share these three columns, and so the same parser setup.
    const QStringList headers{QStringLiteral("Старт"), QStringLiteral("Кол-во слов"), QStringLiteral("ВАК")};
    GridTsGroup = NewGroupGrid("GridTsGroup", headers);
    GridTitGroup = NewGroupGrid("GridTitGroup", headers);
    // The hint under each table says how many signals one word holds, 8 TS or 1 TIT.
    TabSheetTsGroups = NewTableTab("TabSheetTsGroups", GridTsGroup,
                                   {new QLabel(QStringLiteral("1 слово = 8 ТС"))}, {kLabelIah});
    TabSheetTitGroups = NewTableTab("TabSheetTitGroups", GridTitGroup,
                                    {new QLabel(QStringLiteral("1 слово = 1 ТИТ"))}, {kLabelIah});

    SvcGrid = new TSvcGrid;
    SvcGrid->SetColumnWidths(128, 80);
    TabSheet3 = NewServiceTab(SvcGrid, {});

    Pages->addTab(TabSheet4, QStringLiteral("Протокол Конус"));
    Pages->addTab(TabSheetTsGroups, kTsTab.Plain);
    Pages->addTab(TabSheetTitGroups, kTitTab.Plain);
    Pages->addTab(TabSheet3, QStringLiteral("Дополнительно"));

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройства Конус ПУ-ПУ"), this));
    content->addWidget(Pages, 1);
    SetStandardLayout(content);
    m_tabs = new TTabChangeApply(Pages, this);

    for (VclSpinEdit* spin : {SpinEditTimeout, SpinEditLinkTimeout})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    connect(CheckBoxListenOnIec104, &QCheckBox::clicked, this, [this] { OnModify(); });
    for (TGridFrame* grid : {GridTsGroup, GridTitGroup}) {
        // Column 1 holds the word count.
        SetColumnWidth(grid, 1, 80);
        connect(grid, &TGridFrame::changed, this, [this] { OnModify(); });
        TakeOverGrid(this, grid->Grid(), grid->Hooks());
    }
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditTimeout, SpinEditLinkTimeout, SvcGrid});
}

TKonusPuPu* TKonusPuPuFrame::pupu() const
{
    return FolderObject<TKonusPuPu>();
}

void TKonusPuPuFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TKonusPuPu* const p = pupu();
    if (!p)
        return;
    LoadIntField(SpinEditTimeout, p->ReceiveTimeout());
    LoadIntField(SpinEditLinkTimeout, p->LinkTimeout());
    CheckBoxListenOnIec104->setChecked(p->ListenOnIec104());
    // Each tab caption is built through For from its table's group count.
    Pages->setTabText(Pages->indexOf(TabSheetTsGroups), kTsTab.For(p->TSGroups().Count()));
    FillGroupGrid(p->TSGroups(), GridTsGroup);
    Pages->setTabText(Pages->indexOf(TabSheetTitGroups), kTitTab.For(p->TITGroups().Count()));
    FillGroupGrid(p->TITGroups(), GridTitGroup);
    SvcGrid->LoadAddresses({p->LinkStateIecAddr(), p->DgmCounterIecAddr(), p->ErrCounterIecAddr()});
}

void TKonusPuPuFrame::ApplyChanges()
{
    TKonusPuPu* const p = pupu();
    if (!p)
        return;
    // A trial run over both tables first: a bad cell in either stops the apply before anything is stored.
    {
        // Both tables are parsed into one throwaway object; only the errors matter, and it is
        // discarded at the end of the block.
        TKonusPuPuGrp trial;
        ParseGroupGrid(trial, GridTsGroup);
        ParseGroupGrid(trial, GridTitGroup);
    }
    ParseGroupGrid(p->TSGroups(), GridTsGroup);
    ParseGroupGrid(p->TITGroups(), GridTitGroup);
    // The ranges match quint16, so the casts cannot wrap.
    p->SetReceiveTimeout(quint16(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут ответа"), 0, 65535)));
    p->SetLinkTimeout(quint16(ReadIntField(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), 0, 65535)));
    p->SetListenOnIec104(CheckBoxListenOnIec104->isChecked());
    // Indices 0, 1 and 2 follow the order used by LoadAddresses in SetFolder.
    p->SetLinkStateIecAddr(SvcGrid->ReadAddress(0));
    p->SetDgmCounterIecAddr(SvcGrid->ReadAddress(1));
    p->SetErrCounterIecAddr(SvcGrid->ReadAddress(2));
    TPropertyFrame::ApplyChanges();
}

void TKonusPuPuFrame::OnModify()
{
    SetModified(true);
}

void TKonusPuPuFrame::FillGroupGrid(const TKonusPuPuGrp& groups, TGridFrame* grid)
{
    // An empty collection leaves the grid cleared, with no row count set.
    grid->Clear();
    if (groups.Count() == 0)
        return;
    grid->SetRowCount(groups.Count());
    for (int row = 0; row < groups.Count(); ++row) {
        const TKonusGroup& g = *groups[row];
        // Example: group number 773 (0x0305) shows start 5 and count 3.
        grid->SetCell(0, row, QString::number(g.GrpNum() & 0xFF));
        grid->SetCell(1, row, QString::number(g.GrpNum() >> 8));
        grid->SetCell(2, row, IecAddrToStr(g.IecAddr()));
    }
}

void TKonusPuPuFrame::ParseGroupGrid(TKonusPuPuGrp& groups, TGridFrame* grid)
{
    // Start word 0 to 255, word count 1 to 8, channel address 1 to 16777207.
    TGroupTableParser parser(
        {{0, 255, kStartMessage, {}}, {1, 8, kCountMessage, {}}, {1, 16777207, kIecMessage, {}}});
    // konpu.dat counts the groups of a table in one byte.
    parser.SetRowLimit(255, grid == GridTsGroup ? kTsTab.Plain : kTitTab.Plain);
    parser.ParseInto(*grid, groups, [](TKonusGroup& g, const TGroupRow& v) {
        // The first word in the low byte, the number of words in the high byte.
        g.SetGrpNum(quint16(v[0] + 256 * v[1]));
        g.SetIecAddr(quint32(v[2]));
    });
}

/*
 * A property page editing one Granit client over three tabs: protocol, work mode and poll periods;
 * start addresses; TU options and two grids that map AFBs to groups for TS and TIT. SetFolder
 * fills the controls from the bound device and clears the flags that tell whether the user chose a
 * protocol, work mode or TU type. ApplyChanges stores back, keeping held values for the protocol,
 * work mode, TU type, sporadic option and AFB maps wherever their controls were left as shown. The
 * TIT grid shows group 17 as "*", and one floating label shows the addresses of the current grid
 * cell's group.
 */
#include "pages/granitclientframe.h"

#include "editor/addrmapframe.h"
#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "editor/refusedcontrol.h"
#include "model/files/fieldlimits.h"
#include "model/granit.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/enterapplies.h"
#include "pages/granitcontrols.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"
#include "pages/periodeditor.h"
#include "pages/radiogroup.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Passed to CheckHexField, one per hex field, each with a %s for the text that was typed.
const QString kBadMeandrIn =
    QStringLiteral("Указан неверный входящий меандр '%s'. Введите число в формате Hex (пример: 0AAA)");
const QString kBadMeandrOut =
    QStringLiteral("Указан неверный исходящий меандр '%s'. Введите число в формате Hex (пример: 0AAA)");
const QString kBadPreamble =
    QStringLiteral("Указана неверная преамбула '%s'. Введите число в формате Hex (пример: 0AAA)");
const QString kWorkModeCaption = QStringLiteral("Режим работы");
const QString kPollCaption = QStringLiteral("Периоды запросов на обновление данных");
const QString kDisabledPollInfo = QStringLiteral("*некоторые настройки отключены, т.к. включена\n"
                                                 "  опция \"общий опрос для всех устройств\"");
// Hint templates: a TS group's address span, a TIT input group's hex code, and a TIT output
// group's span followed by the same span moved to the TIT start address.
const QString kTsGroupHint = QStringLiteral("%d - %d");
const QString kTitInputHint = QStringLiteral("Код 0x6%s");
const QString kTitOutputHint = QStringLiteral("%d - %d (%d - %d)");

// The protocol of the sporadic option.
constexpr int kGranitProto = 3;
// AFB 0 to 15: the TS grid's columns and the number of items in the stored TS map.
constexpr int kAfbCount = 16;
// TS of one group, TIT of one output group.
constexpr int kTsPerGroup = 64;
// Each TIT output group covers 16 addresses, as the output hint's spans show.
constexpr int kTitPerGroup = 16;
// Input group 17 means any group; the TIT grid shows it as "*" and stores it as 17.
constexpr int kAnyInputGroup = 17;
const QString kAnyInputGroupText = QStringLiteral("*");

// The TIT grid's columns.
enum { kColAfb = 0, kColInput = 1, kColOutput = 2 };

template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// NewSpinEdit with a step other than 1, which the response timeout uses to step by 100.
VclSpinEdit* newSpin(QWidget* parent, const char* name, int min, int max, int value, int increment = 1)
{
    VclSpinEdit* spin = NewSpinEdit(parent, name, min, max, value);
    spin->SetIncrement(increment);
    return spin;
}

// Non-raising conversion with 0 for anything that is no integer.
// The largest AFB TS group the grid shows.
constexpr int kMaxShownTsGroup = 16;

// Empty text also gives 0, so callers treat empty and 0 alike; a negative number comes back
// unchanged.
int cellNumber(const QString& text)
{
    qint32 value = 0;
    return TryStrToInt(text, value) ? value : 0;
}

// The same pairs in the same order, by what the TIT grid shows of them.
bool sameAfbPairs(const TAddressMap& a, const TAddressMap& b)
{
    // Pairs are compared by position on source address, local address and count, so a reordered
    // map counts as different.
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TAddressMapItem& x = *a.Items(i);
        const TAddressMapItem& y = *b.Items(i);
        if (x.SourceAddress() != y.SourceAddress() || x.LocalAddress() != y.LocalAddress() ||
            x.Count() != y.Count())
            return false;
    }
    return true;
}

} // namespace

TGranitClientFrame::TGranitClientFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("GranitClientFrame"));
    Pages = named(new QTabWidget(this), "Pages");
    TabSheet4 = named(new QWidget, "TabSheet4");
    TabSheet2 = named(new QWidget, "TabSheet2");
    TabSheet1 = named(new QWidget, "TabSheet1");
    Pages->addTab(TabSheet4, QStringLiteral("Протокол Гранит"));
    Pages->addTab(TabSheet2, QStringLiteral("Адреса"));
    Pages->addTab(TabSheet1, QStringLiteral("Дополнительно"));
    buildProtocolTab();
    buildAddressTab();
    buildExtraTab();

    // A tooltip-coloured label parented to the page rather than to a grid, so it can sit over any
    // part of the page; showHintAt moves it and shows it.
    FGroupHint = named(new QLabel(this), "FGroupHint");
    FGroupHint->setFrameShape(QFrame::Box);
    FGroupHint->setMargin(2);
    FGroupHint->setAutoFillBackground(true);
    FGroupHint->setBackgroundRole(QPalette::ToolTipBase);
    FGroupHint->setForegroundRole(QPalette::ToolTipText);
    FGroupHint->hide();

    auto* content = new QVBoxLayout;
    content->addWidget(Pages);
    SetStandardLayout(content);

    // The last tab starts as the first one, although the form opens on the last one: a first tab change
    // that fails goes back to "Протокол Гранит".
    m_tabs = new TTabChangeApply(Pages, this);
    {
        // The blocker keeps Pages from emitting currentChanged for this switch, so it is not taken
        // for a user's tab change.
        const QSignalBlocker quiet(Pages);
        Pages->setCurrentWidget(TabSheet1);
    }
    // Focus leaving both grids clears the TS selection and hides the hint; the connection is
    // dropped when the page is destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { gridFocusChanged(now); });
}

void TGranitClientFrame::buildProtocolTab()
{
    auto* main = named(new QGroupBox(QStringLiteral("Основные параметры"), TabSheet4), "GroupBoxMain");
    ComboBoxProto = named(new QComboBox(main), "ComboBoxProto");
    // One item for each protocol from 0 up to the retranslation one; loading and storing go by the
    // item's name, not its index.
    for (int proto = 0; proto <= TGranitClient::kRetranslationProto; ++proto)
        ComboBoxProto->addItem(GranitProtoName(proto));
    // Range, then start value: the link timeout counts seconds from 5, and the response timeout
    // counts milliseconds from 100 in steps of 100.
    SpinEditLinkTimeout = newSpin(main, "SpinEditLinkTimeout", 5, 2147483647, 300);
    SpinEditAddr = newSpin(main, "SpinEditAddr", 0, 0, 1);
    SpinEditTimeout = newSpin(main, "SpinEditTimeout", 100, 2147483647, 5000, 100);
    SpinEditRetries = newSpin(main, "SpinEditRetries", 0, 100, 0);
    EditMeandrIn = NewHexEdit(main, "EditMeandrIn");
    EditMeandrOut = NewHexEdit(main, "EditMeandrOut");
    EditPreamble = NewHexEdit(main, "EditPreamble");
    CheckBoxNoModemProto =
        NewCheckBox(main, "CheckBoxNoModemProto", QStringLiteral("Не использовать модемный протокол"));
    CheckBoxBytesRevers = NewCheckBox(main, "CheckBoxBytesRevers", QStringLiteral("Реверс байт"));
    CheckBoxSporadicGranit =
        NewCheckBox(main, "CheckBoxSporadicGranit",
                    QStringLiteral("Не ожидать ответ на запрос (только для протокола Гранит)"));

    auto* fields = new QGridLayout(main);
    // Caption in column 0, control in column 1, and the unit in column 2 when there is one; the
    // check boxes below span all three columns.
    const auto addRow = [&](int row, const QString& caption, QWidget* control, const QString& unit) {
        fields->addWidget(NewCaption(caption, control, main), row, 0);
        fields->addWidget(control, row, 1);
        if (!unit.isEmpty())
            fields->addWidget(new QLabel(unit, main), row, 2);
    };
    addRow(0, QStringLiteral("Протокол:"), ComboBoxProto, {});
    addRow(1, QStringLiteral("Адрес устройства:"), SpinEditAddr, {});
    addRow(2, QStringLiteral("Таймаут ответа:"), SpinEditTimeout, QStringLiteral("мсек."));
    addRow(3, QStringLiteral("Повторы:"), SpinEditRetries, {});
    addRow(4, kGranitLinkTimeoutLabel + u':', SpinEditLinkTimeout, QStringLiteral("сек."));
    addRow(5, kGranitMeandrInLabel + u':', EditMeandrIn, {});
    addRow(6, kGranitMeandrOutLabel + u':', EditMeandrOut, {});
    addRow(7, kGranitPreambleLabel + u':', EditPreamble, {});
    fields->addWidget(CheckBoxNoModemProto, 8, 0, 1, 3);
    fields->addWidget(CheckBoxBytesRevers, 9, 0, 1, 3);
    fields->addWidget(CheckBoxSporadicGranit, 10, 0, 1, 3);

    GroupBoxWorkMode = named(new QGroupBox(kWorkModeCaption, TabSheet4), "GroupBoxWorkMode");
    RadioButtonQueryState =
        named(new QRadioButton(QStringLiteral("Запрос статуса"), GroupBoxWorkMode), "RadioButtonQueryState");
    RadioButtonQueryMeandr =
        named(new QRadioButton(QStringLiteral("Меандр"), GroupBoxWorkMode), "RadioButtonQueryMeandr");
    RadioButtonDisableQuery =
        named(new QRadioButton(QStringLiteral("Без опроса"), GroupBoxWorkMode), "RadioButtonDisableQuery");
    RadioButtonListen =
        named(new QRadioButton(QStringLiteral("Прослушка"), GroupBoxWorkMode), "RadioButtonListen");
    auto* modes = new QVBoxLayout(GroupBoxWorkMode);
    for (QRadioButton* radio :
         {RadioButtonQueryState, RadioButtonQueryMeandr, RadioButtonDisableQuery, RadioButtonListen})
        modes->addWidget(radio);

    GroupBoxPoll = named(new QGroupBox(kPollCaption, TabSheet4), "GroupBoxPoll");
    CheckBoxEnablePoll = NewCheckBox(GroupBoxPoll, "CheckBoxEnablePoll", QStringLiteral("Запрос данных ТС:"));
    SpinEditPollTime = newSpin(GroupBoxPoll, "SpinEditPollTime", 1, 60000, 5);
    ComboBoxTimeDiv = named(new QComboBox(GroupBoxPoll), "ComboBoxTimeDiv");
    CheckBoxEnableTitPoll =
        NewCheckBox(GroupBoxPoll, "CheckBoxEnableTitPoll", QStringLiteral("Запрос данных ТИТ:"));
    SpinEditTitPollTime = newSpin(GroupBoxPoll, "SpinEditTitPollTime", 1, 60000, 5);
    ComboBoxTitTimeDiv = named(new QComboBox(GroupBoxPoll), "ComboBoxTitTimeDiv");
    auto* poll = new QGridLayout(GroupBoxPoll);
    poll->addWidget(CheckBoxEnablePoll, 0, 0);
    poll->addWidget(SpinEditPollTime, 0, 1);
    poll->addWidget(ComboBoxTimeDiv, 0, 2);
    poll->addWidget(CheckBoxEnableTitPoll, 1, 0);
    poll->addWidget(SpinEditTitPollTime, 1, 1);
    poll->addWidget(ComboBoxTitTimeDiv, 1, 2);
    poll->setColumnStretch(3, 1);
    // Each editor ties together a check box, a spin edit and a unit combo, and LoadPollPeriods and
    // StorePollPeriods work through these editors.
    m_tsPeriod = new TPeriodEditor(CheckBoxEnablePoll, SpinEditPollTime, ComboBoxTimeDiv,
                                   TPeriodEditor::Variant::Granit, this);
    m_titPeriod = new TPeriodEditor(CheckBoxEnableTitPoll, SpinEditTitPollTime, ComboBoxTitTimeDiv,
                                    TPeriodEditor::Variant::Granit, this);
    // Both spins start disabled; UpdateControls enables each one once its period is checked and
    // polling is allowed.
    for (VclSpinEdit* spin : {SpinEditPollTime, SpinEditTitPollTime})
        SetControlEnabled(spin, false);

    // Shown by showCommonPollIndication, together with the starred captions.
    LabelDisabledPollInfo = named(new QLabel(kDisabledPollInfo, TabSheet4), "LabelDisabledPollInfo");
    LabelDisabledPollInfo->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(main);
    top->addWidget(GroupBoxWorkMode, 0, Qt::AlignTop);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBoxPoll);
    bottom->addStretch(1);
    auto* tab = new QVBoxLayout(TabSheet4);
    tab->addLayout(top);
    tab->addLayout(bottom);
    tab->addWidget(LabelDisabledPollInfo);
    tab->addStretch(1);

    // activated comes only from a user's choice, not from setCurrentIndex in SetFolder, so
    // m_protoChosen marks a real choice.
    connect(ComboBoxProto, &QComboBox::activated, this, [this] {
        m_protoChosen = true;
        OnProtoChange();
    });
    // clicked, unlike toggled, comes only from the user, so the setChecked calls in loadWorkMode
    // leave m_workModeChosen false.
    for (QRadioButton* radio :
         {RadioButtonQueryState, RadioButtonQueryMeandr, RadioButtonDisableQuery, RadioButtonListen})
        connect(radio, &QRadioButton::clicked, this, [this] {
            m_workModeChosen = true;
            OnModeSelect();
        });
    // Checking a period changes which controls are enabled, and any change to a period marks the
    // page modified.
    for (TPeriodEditor* period : {m_tsPeriod, m_titPeriod}) {
        connect(period, &TPeriodEditor::checkClicked, this, [this] { UpdateControls(); });
        connect(period, &TPeriodEditor::modified, this, [this] { SetModified(true); });
    }
    for (QLineEdit* edit : {EditMeandrIn, EditMeandrOut, EditPreamble})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
    // These spins mark the page modified through their own changed signal, while the two period
    // spins report through their TPeriodEditor.
    for (VclSpinEdit* spin : {SpinEditLinkTimeout, SpinEditAddr, SpinEditTimeout, SpinEditRetries})
        connect(spin, &VclSpinEdit::changed, this, [this] { SetModified(true); });
    for (QCheckBox* check : {CheckBoxNoModemProto, CheckBoxBytesRevers, CheckBoxSporadicGranit})
        connect(check, &QCheckBox::clicked, this, [this] { SetModified(true); });
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditLinkTimeout, SpinEditAddr, SpinEditTimeout, SpinEditRetries,
                            SpinEditPollTime, SpinEditTitPollTime, EditMeandrIn, EditMeandrOut,
                            EditPreamble});
}

void TGranitClientFrame::buildAddressTab()
{
    CheckBoxOnlineAddr = NewCheckBox(TabSheet2, "CheckBoxOnlineAddr", QStringLiteral("Канал наличия связи"));
    SpinEditOnlineAddr = newSpin(TabSheet2, "SpinEditOnlineAddr", 0, 0, kFreshOnlineAddress);
    CheckBoxTsAddr = NewCheckBox(TabSheet2, "CheckBoxTsAddr", QStringLiteral("Адреса ТС начиная с"));
    SpinEditTsAddr = newSpin(TabSheet2, "SpinEditTsAddr", 0, 0, kFreshStartAddress);
    CheckBoxTitAddr = NewCheckBox(TabSheet2, "CheckBoxTitAddr", QStringLiteral("Адреса ТИТ начиная с"));
    SpinEditTitAddr = newSpin(TabSheet2, "SpinEditTitAddr", 0, 0, kFreshStartAddress);
    CheckBoxTuAddr = NewCheckBox(TabSheet2, "CheckBoxTuAddr", QStringLiteral("Адреса ТУ начиная с"));
    SpinEditTuAddr = newSpin(TabSheet2, "SpinEditTuAddr", 0, 0, kFreshStartAddress);

    auto* grid = new QGridLayout(TabSheet2);
    int row = 0;
    for (const auto& [check, spin] :
         {std::pair{CheckBoxOnlineAddr, SpinEditOnlineAddr}, std::pair{CheckBoxTsAddr, SpinEditTsAddr},
          std::pair{CheckBoxTitAddr, SpinEditTitAddr}, std::pair{CheckBoxTuAddr, SpinEditTuAddr}}) {
        grid->addWidget(check, row, 0);
        grid->addWidget(spin, row, 1);
        ++row;
    }
    // The same pairs that LoadStartAddresses and StoreStartAddresses take, from startAddresses().
    ConnectStartAddresses(startAddresses(), this);
    grid->setColumnStretch(2, 1);
    // The row after the last pair takes the spare height, which keeps the pairs at the top of the
    // tab.
    grid->setRowStretch(row, 1);
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditOnlineAddr, SpinEditTsAddr, SpinEditTitAddr, SpinEditTuAddr});
}

void TGranitClientFrame::buildExtraTab()
{
    // Item 0 is one-stage, 1 is two-stage and 2 is code 0x91; SetFolder and ApplyChanges map the
    // indexes to the TU bits in this order.
    RadioGroupTuType = new RadioGroup(QStringLiteral("Тип телеуправления"),
                                      {QStringLiteral("ТУ одноступенчатая (код 0x11-0x14)"),
                                       QStringLiteral("ТУ двуступенчатая (код 0x11-0x14)"),
                                       QStringLiteral("ТУ одноступенчатая (код 0x91-0x94)")},
                                      TabSheet1);
    RadioGroupTuType->setObjectName(QStringLiteral("RadioGroupTuType"));
    CheckBoxAllowOfflineTU = NewCheckBox(TabSheet1, "CheckBoxAllowOfflineTU",
                                         QStringLiteral("Разрешить выдачу ТУ при отсутствии связи с КП"));

    CBAfbTS = NewCheckBox(TabSheet1, "CBAfbTS", QStringLiteral("Переназначение АФБ в группы для ТС"));
    // Row 0 holds the AFB numbers and the cell under AFB 0 is fixed: only AFB 1 to 15 take a group.
    GridAfbTS = named(new QTableWidget(2, kAfbCount, TabSheet1), "GridAfbTS");
    GridAfbTS->horizontalHeader()->hide();
    GridAfbTS->setVerticalHeaderLabels({QStringLiteral("АФБ"), QStringLiteral("Группа")});
    GridAfbTS->verticalHeader()->setSectionsClickable(false);
    GridAfbTS->verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    GridAfbTS->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridAfbTS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A contiguous selection lets Delete clear a span of columns at once through
    // clearSelectedTsCells.
    GridAfbTS->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridAfbTS->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // Wide enough for two digits plus a margin, and never less than 21 pixels.
    const int columnWidth =
        std::max(21, GridAfbTS->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 8);
    // The hidden header would still keep every column at the style's least width, wider than the grid.
    GridAfbTS->horizontalHeader()->setMinimumSectionSize(columnWidth);
    for (int column = 0; column < kAfbCount; ++column) {
        auto* number = new QTableWidgetItem(QString::number(column));
        // Cells in row 0 get no flags, so the AFB numbers can be neither selected nor edited.
        number->setFlags(Qt::NoItemFlags);
        number->setTextAlignment(Qt::AlignCenter);
        number->setBackground(palette().button());
        number->setForeground(palette().windowText());
        GridAfbTS->setItem(0, column, number);
        auto* group = new QTableWidgetItem;
        group->setTextAlignment(Qt::AlignCenter);
        // The group cell of AFB 0 is locked and painted like a button; sanitiseTsCells also blanks
        // any text in it.
        if (column == 0) {
            group->setFlags(Qt::NoItemFlags);
            group->setBackground(palette().button());
        }
        GridAfbTS->setItem(1, column, group);
        GridAfbTS->setColumnWidth(column, columnWidth);
    }
    // The row captions get a width of their own, so the grid's size is known before it is first shown.
    const int captions = GridAfbTS->fontMetrics().horizontalAdvance(QStringLiteral("Группа")) + 12;
    GridAfbTS->verticalHeader()->setFixedWidth(captions);
    // The size is fixed: across, the captions, all 16 columns and both frame edges; down, two rows
    // and both frame edges. The scroll bars are off, so no room is left for them.
    GridAfbTS->setFixedSize(captions + GridAfbTS->horizontalHeader()->length() + 2 * GridAfbTS->frameWidth(),
                            2 * GridAfbTS->verticalHeader()->defaultSectionSize() +
                                2 * GridAfbTS->frameWidth());
    // The delegate and hooks route selection, editing and key presses in the TS grid to the
    // handlers set below.
    auto* tsDelegate = new TCellDelegate(GridAfbTS);
    GridAfbTS->setItemDelegate(tsDelegate);
    auto* tsHooks = new TGridHooks(GridAfbTS, tsDelegate);
    // Only cells of the group row get a hint; a cell in row 0 passes -1, which only hides the
    // hint.
    tsHooks->SetOnSelectCell([this](const QModelIndex& cell) {
        ShowTsGroupHint(cell.row() == 1 ? cell.column() : -1);
        return true;
    });
    tsHooks->SetOnSetEditText([this](const QModelIndex& cell, const QString&) {
        SetModified(true);
        ShowTsGroupHint(cell.column());
    });
    // Only Delete is taken here, and it empties the whole selected span of columns.
    tsHooks->SetOnKeyDown([this](QKeyEvent* key) {
        if (key->key() != Qt::Key_Delete)
            return false;
        clearSelectedTsCells();
        return true;
    });
    // When an editor closes, typed text outside 1..16 is blanked, as it is on load.
    connect(tsDelegate, &QAbstractItemDelegate::closeEditor, this, [this] { sanitiseTsCells(); });
    // itemChanged also fires while SetFolder loads, hence the guard. A cell counts as edited only
    // while its text differs from what showed after the load: shown "3", typed "5" and then "3"
    // again counts as unedited.
    connect(GridAfbTS, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loadingTsGroups && item->row() == 1)
            // Typed back to what it showed, the cell is as shown again.
            m_tsGroupEdited[size_t(item->column())] = item->text() != m_shownTsGroups[size_t(item->column())];
    });
    // No current cell at the start, so no hint shows before the user picks a cell.
    GridAfbTS->setCurrentIndex(QModelIndex());

    CBAfbTIT = NewCheckBox(TabSheet1, "CBAfbTIT", QStringLiteral("Переназначение АФБ в группы для ТИТ"));
    GridAfbTIT = named(new TAddrMapFrame(TabSheet1), "GridAfbTIT");
    GridAfbTIT->SetColumnTitle(kColAfb, QStringLiteral("АФБ"));
    GridAfbTIT->SetColumnTitle(kColInput, QStringLiteral("Вх. группа"));
    GridAfbTIT->SetColumnTitle(kColOutput, QStringLiteral("Вых. группа"));
    GridAfbTIT->setMinimumHeight(130);
    TGridHooks* titHooks = GridAfbTIT->Hooks();
    titHooks->SetOnSelectCell([this](const QModelIndex& cell) {
        ShowTitGroupHint(cell);
        return true;
    });
    titHooks->SetOnSetEditText([this](const QModelIndex& cell, const QString&) {
        SetModified(true);
        ShowTitGroupHint(cell);
    });
    // The page's key handler: Delete empties the current cell; no Down-arrow append on this grid.
    titHooks->SetOnKeyDown([this](QKeyEvent* key) {
        if (key->key() != Qt::Key_Delete)
            return false;
        // Only the current cell is emptied, not the selection, and no row is removed.
        const QModelIndex cell = GridAfbTIT->Grid()->currentIndex();
        if (cell.isValid()) {
            GridAfbTIT->SetCell(cell.column(), cell.row(), QString());
            SetModified(true);
        }
        return true;
    });
    // When an editor closes, group cells outside 1..17 are blanked, and "*" is left as it is.
    connect(GridAfbTIT->Grid()->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { sanitiseTitCells(); });
    // Any change the frame signals marks the page modified.
    connect(GridAfbTIT, &TAddrMapFrame::changed, this, [this] { SetModified(true); });
    auto* note = new QLabel(QStringLiteral("* - любая Вх. группа"), TabSheet1);

    auto* tsRow = new QHBoxLayout;
    tsRow->addWidget(GridAfbTS);
    tsRow->addStretch(1);
    auto* tab = new QVBoxLayout(TabSheet1);
    tab->addWidget(RadioGroupTuType);
    tab->addWidget(CheckBoxAllowOfflineTU);
    tab->addWidget(CBAfbTS);
    tab->addLayout(tsRow);
    tab->addWidget(CBAfbTIT);
    tab->addWidget(GridAfbTIT, 1);
    tab->addWidget(note);

    // m_tuTypeChosen lets ApplyChanges leave both TU bits as held until an item is clicked.
    connect(RadioGroupTuType, &RadioGroup::clicked, this, [this] {
        m_tuTypeChosen = true;
        SetModified(true);
    });
    connect(CheckBoxAllowOfflineTU, &QCheckBox::clicked, this, [this] { SetModified(true); });
    // Each grid follows its check box at once, but ApplyChanges stores both maps whether or not
    // they are enabled.
    connect(CBAfbTS, &QCheckBox::clicked, this, [this] {
        SetControlEnabled(GridAfbTS, CBAfbTS->isChecked());
        SetModified(true);
    });
    connect(CBAfbTIT, &QCheckBox::clicked, this, [this] {
        GridAfbTIT->setEnabled(CBAfbTIT->isChecked());
        SetControlEnabled(GridAfbTIT->Grid(), CBAfbTIT->isChecked());
        SetModified(true);
    });
}

TGranitClient* TGranitClientFrame::client() const
{
    // Null while no client is bound. loadWorkMode, loadAfbMapTI and the two store helpers use it
    // unchecked; they are called only after SetFolder or ApplyChanges has found it non-null.
    return FolderObject<TGranitClient>();
}

TGranitClients* TGranitClientFrame::clients() const
{
    const TGranitClient* client = this->client();
    // The owning collection as TGranitClients, or null when there is none or it is of another
    // type; both poll checks below then read false.
    return client ? dynamic_cast<TGranitClients*>(client->Collection()) : nullptr;
}

TGranitStartAddresses TGranitClientFrame::startAddresses() const
{
    // The pairs run TS, TIT, TU, online, which is not the order of the rows on the tab (online,
    // TS, TIT, TU).
    return {{CheckBoxTsAddr, SpinEditTsAddr},
            {CheckBoxTitAddr, SpinEditTitAddr},
            {CheckBoxTuAddr, SpinEditTuAddr},
            {CheckBoxOnlineAddr, SpinEditOnlineAddr}};
}

bool TGranitClientFrame::pollDisabledForAll() const
{
    const TGranitClients* clients = this->clients();
    return clients && clients->MasterEmptyCommonPoll();
}

bool TGranitClientFrame::commonPollInForce() const
{
    const TGranitClients* clients = this->clients();
    return clients && clients->UsesCommonPoll();
}

int TGranitClientFrame::protoToStore() const
{
    const TGranitClient* client = this->client();
    // The combo's protocol is used only after a user choice or when no client is bound. Otherwise
    // the device's own number is used, so a held protocol the combo cannot name is not replaced by
    // what it shows.
    return m_protoChosen || !client ? GranitProtoFromName(ComboBoxProto->currentText()) : client->Proto();
}

void TGranitClientFrame::SetFolder(TCustomFolder* folder)
{
    // The base binds the folder first, so client() below sees the new device; the previous
    // device's hint is hidden.
    TPropertyFrame::SetFolder(folder);
    hideGroupHint();
    TGranitClient* const client = this->client();
    if (!client)
        return;
    // Cleared before loading, so ApplyChanges keeps the held protocol, mode bits and TU bits until
    // the user touches them.
    m_protoChosen = false;
    m_workModeChosen = false;
    m_tuTypeChosen = false;
    LoadHexField(EditMeandrIn, client->MeandrIn(), client->MeandrInEmpty());
    LoadHexField(EditMeandrOut, client->MeandrOut(), client->MeandrOutEmpty());
    LoadHexField(EditPreamble, client->MessPreamble(), client->MessPreambleEmpty());
    LoadIntField(SpinEditAddr, client->Address());
    LoadIntField(SpinEditTimeout, client->ResponseTimeout());
    LoadIntField(SpinEditRetries, client->RetryCount());
    LoadPollPeriods(*m_tsPeriod, *m_titPeriod, *client);
    // Matched by name; a name not in the list gives -1, which leaves the combo with no current
    // item.
    ComboBoxProto->setCurrentIndex(ComboBoxProto->findText(GranitProtoName(client->Proto())));
    OnProtoChange();
    CheckBoxNoModemProto->setChecked(client->GetNoModemProto());
    CheckBoxBytesRevers->setChecked(client->GetBytesRevers());
    // The option shows checked only for protocol 3; for any other protocol it loads unchecked,
    // whatever the bit holds.
    CheckBoxSporadicGranit->setChecked(client->Proto() == kGranitProto && client->GetSporadicGranit());
    loadWorkMode();
    LoadStartAddresses(startAddresses(), *client);
    LoadIntField(SpinEditLinkTimeout, client->LinkTimeout());
    showCommonPollIndication();

    // Code 0x91 wins over two-stage, and a device with neither bit shows one-stage.
    RadioGroupTuType->SetItemIndex(client->IsTuCode91() ? 2 : client->IsTuTwoStage() ? 1 : 0);
    CBAfbTS->setChecked(client->GetAfbMapTSEnabled());
    SetControlEnabled(GridAfbTS, CBAfbTS->isChecked());
    const TIntCollection& ts = client->AfbMapTS();
    {
        // While loading, itemChanged must not mark columns edited; each column keeps its held
        // group, or 0 past the end of the device's list.
        m_loadingTsGroups = true;
        for (int column = 0; column < kAfbCount; ++column) {
            m_heldTsGroups[size_t(column)] = column < ts.Count() ? ts.Items(column)->Value() : 0;
            m_tsGroupEdited[size_t(column)] = false;
            // Past the end of the device's list the cell shows empty.
            GridAfbTS->item(1, column)->setText(
                column < ts.Count() ? QString::number(ts.Items(column)->Value()) : QString());
        }
        // Groups the grid cannot show (under AFB 0, or outside 1..16) are blanked before the shown
        // texts are taken, so a blanked cell counts as unedited and keeps its held value.
        sanitiseTsCells();
        for (int column = 0; column < kAfbCount; ++column)
            m_shownTsGroups[size_t(column)] = GridAfbTS->item(1, column)->text();
        m_loadingTsGroups = false;
    }
    CBAfbTIT->setChecked(client->GetAfbMapTIEnabled());
    GridAfbTIT->setEnabled(CBAfbTIT->isChecked());
    SetControlEnabled(GridAfbTIT->Grid(), CBAfbTIT->isChecked());
    loadAfbMapTI();
    CheckBoxAllowOfflineTU->setChecked(client->AllowOfflineTU());
    // What the sporadic box shows after the load, so ApplyChanges can tell a user's click from the
    // loaded state.
    m_shownSporadic = CheckBoxSporadicGranit->isChecked();
}

void TGranitClientFrame::loadWorkMode()
{
    const TGranitClient* client = this->client();
    // Cleared first; each branch below then leaves exactly one button checked.
    RadioGroup::uncheckAll(
        {RadioButtonQueryState, RadioButtonQueryMeandr, RadioButtonDisableQuery, RadioButtonListen});
    // Records whether the buttons reflect the device's bits. A forced "no query" does not, so if
    // that force is gone at apply, ApplyChanges writes the buttons even when untouched.
    m_workModeShownFromBits = false;
    // The retranslation protocol or a poll disabled for the whole collection forces "no query",
    // whatever the bits hold.
    if (client->Proto() == TGranitClient::kRetranslationProto || pollDisabledForAll()) {
        RadioButtonDisableQuery->setChecked(true);
        return;
    }
    m_workModeShownFromBits = true;
    // Each check unchecks the others: listening wins over the meander, which wins over no query.
    if (!client->GetDisableQuery())
        RadioButtonQueryState->setChecked(true);
    if (client->GetDisableQuery())
        RadioButtonDisableQuery->setChecked(true);
    if (client->GetQueryMeandr())
        RadioButtonQueryMeandr->setChecked(true);
    // With DisableQuery and Listen both set, only Listen shows; if the buttons are left untouched,
    // ApplyChanges keeps both bits.
    if (client->GetListen())
        RadioButtonListen->setChecked(true);
}

void TGranitClientFrame::showCommonPollIndication()
{
    // Disabled-for-all implies forced. Then both captions get a star and the note shows, while a
    // common poll alone stars only the poll box.
    const bool disabled = pollDisabledForAll();
    const bool forced = disabled || commonPollInForce();
    LabelDisabledPollInfo->setVisible(forced);
    GroupBoxPoll->setTitle(forced ? kPollCaption + u'*' : kPollCaption);
    GroupBoxWorkMode->setTitle(disabled ? kWorkModeCaption + u'*' : kWorkModeCaption);
    UpdateControls();
}

void TGranitClientFrame::UpdateControls()
{
    // Listening, a common poll or disabled-for-all turns polling off; each period's spin and unit
    // follow its check box only while polling is on.
    const bool pollOn = !RadioButtonListen->isChecked() && !commonPollInForce() && !pollDisabledForAll();
    CheckBoxEnablePoll->setEnabled(pollOn);
    CheckBoxEnableTitPoll->setEnabled(pollOn);
    SetControlEnabled(SpinEditPollTime, pollOn && CheckBoxEnablePoll->isChecked());
    SetControlEnabled(ComboBoxTimeDiv, pollOn && CheckBoxEnablePoll->isChecked());
    SetControlEnabled(SpinEditTitPollTime, pollOn && CheckBoxEnableTitPoll->isChecked());
    SetControlEnabled(ComboBoxTitTimeDiv, pollOn && CheckBoxEnableTitPoll->isChecked());
    const QString proto = ComboBoxProto->currentText();
    // Compared by name: with the retranslation protocol chosen, or polling disabled for all, only
    // "no query" stays selectable.
    const bool modes = proto != GranitProtoName(TGranitClient::kRetranslationProto) && !pollDisabledForAll();
    for (QRadioButton* radio : {RadioButtonQueryState, RadioButtonQueryMeandr, RadioButtonListen})
        radio->setEnabled(modes);
    // "No query" stays enabled in every case, since it is the mode both forced cases show.
    RadioButtonDisableQuery->setEnabled(true);
    // Only a device whose protocol is Гранит itself keeps the option in the controller file: a number
    // beyond the list shows as Гранит too, but does not take it.
    CheckBoxSporadicGranit->setEnabled(protoToStore() == kGranitProto);
}

void TGranitClientFrame::CheckHexFields() const
{
    CheckHexField(EditMeandrIn, kBadMeandrIn, kGranitMeandrInLabel);
    CheckHexField(EditMeandrOut, kBadMeandrOut, kGranitMeandrOutLabel);
    CheckHexField(EditPreamble, kBadPreamble, kGranitPreambleLabel);
}

void TGranitClientFrame::ApplyChanges()
{
    TGranitClient* const client = this->client();
    if (!client)
        return;
    CheckHexFields();
    StoreHexFields(*client, EditMeandrIn, EditMeandrOut, EditPreamble);
    client->SetAddress(ReadIntFieldOf<quint8>(SpinEditAddr, QStringLiteral("Адрес устройства")));
    client->SetResponseTimeout(ReadIntFieldOf<quint32>(SpinEditTimeout, QStringLiteral("Таймаут ответа")));
    client->SetRetryCount(ReadIntFieldOf<quint8>(SpinEditRetries, QStringLiteral("Повторы")));
    StorePollPeriods(*m_tsPeriod, *m_titPeriod, *client);
    // A protocol left as shown stays as held, with the retranslation bit beside it: the list shows a
    // number beyond it as Гранит.
    if (m_protoChosen)
        client->SetProto(quint8(protoToStore()));

    // The mode is forced by the protocol just stored or by the collection. Radio buttons left as loaded
    // keep the device's bits, also those the one checked button cannot show.
    if (client->Proto() == TGranitClient::kRetranslationProto || pollDisabledForAll()) {
        client->SetQueryMeandr(false);
        client->SetListen(false);
        client->SetDisableQuery(true);
    } else if (m_workModeChosen || !m_workModeShownFromBits) {
        client->SetQueryMeandr(RadioButtonQueryMeandr->isChecked());
        client->SetDisableQuery(RadioButtonDisableQuery->isChecked());
        client->SetListen(RadioButtonListen->isChecked());
    }
    client->SetNoModemProto(CheckBoxNoModemProto->isChecked());
    client->SetBytesRevers(CheckBoxBytesRevers->isChecked());
    // Shown only for Гранит itself: left as shown with the protocol, the option stays as held.
    if (m_protoChosen || CheckBoxSporadicGranit->isChecked() != m_shownSporadic)
        client->SetSporadicGranit(CheckBoxSporadicGranit->isChecked() &&
                                  !CheckBoxSporadicGranit->testAttribute(Qt::WA_Disabled));
    StoreStartAddresses(startAddresses(), *client);
    // Seconds here; the controller file holds them as milliseconds in 32 bits.
    client->SetLinkTimeout(
        quint32(ReadIntField(SpinEditLinkTimeout, kGranitLinkTimeoutLabel, kSecondsAsMsRange)));

    // Both TU bits show as the first item; left alone, they stay as held.
    if (m_tuTypeChosen) {
        switch (RadioGroupTuType->ItemIndex()) {
        case 2:
            client->SetTuCode91();
            break;
        case 1:
            client->SetTuTwoStage();
            break;
        default:
            client->SetTuOneStage();
            break;
        }
    }
    // Each enabled flag is stored apart from its map, so a disabled grid's groups are still kept.
    client->SetAfbMapTSEnabled(CBAfbTS->isChecked());
    storeAfbMapTS();
    client->SetAfbMapTIEnabled(CBAfbTIT->isChecked());
    storeAfbMapTI();
    client->SetAllowOfflineTU(CheckBoxAllowOfflineTU->isChecked());
    // The shown state now matches what was stored, so the next apply writes the option only after
    // another click or a protocol choice; a disabled box stores false even when checked.
    m_shownSporadic = CheckBoxSporadicGranit->isChecked();
    TPropertyFrame::ApplyChanges();
}

void TGranitClientFrame::storeAfbMapTS()
{
    // One item per AFB, also while the grid is disabled; the controller file holds each in one byte.
    TIntCollection map;
    for (int column = 0; column < kAfbCount; ++column) {
        // A cell not edited keeps what the device held, also where the grid shows it empty (under AFB 0,
        // or a group beyond 16 read back from the controller): showing it changes nothing.
        qint32 group = m_heldTsGroups[size_t(column)];
        if (m_tsGroupEdited[size_t(column)]) {
            const QString text = GridAfbTS->item(1, column)->text();
            // An emptied cell reads 0, which the range 0..16 lets through, so it stores 0.
            group = cellNumber(text);
            // The file holds a byte, but the grid shows only groups 1 to 16: a larger one typed would be
            // blanked when the page shows the device again.
            CheckIntRange(group, text, GranitAfbTSGroupLabel(column), 0, kMaxShownTsGroup);
        }
        // One item per column, so the built map always has 16 items.
        map.Add()->SetValue(group);
    }
    // The groups the device holds leave its list as it is, an empty one included.
    const TIntCollection& held = client()->AfbMapTS();
    // The map is set only when some value differs from the held one, reading missing held items as
    // 0: a held list of 3 items, with the other 13 stored as 0, keeps its 3 items.
    for (int column = 0; column < kAfbCount; ++column)
        if (map.Items(column)->Value() != (column < held.Count() ? held.Items(column)->Value() : 0)) {
            client()->SetAfbMapTS(map);
            return;
        }
}

void TGranitClientFrame::loadAfbMapTI()
{
    // The loaded cells are cleaned the way an edit would be, and then the remaining 17s (with
    // spaces trimmed) show as "*".
    GridAfbTIT->LoadMap(client()->AfbMapTI());
    sanitiseTitCells();
    for (int row = 0; row < GridAfbTIT->Model()->rowCount(); ++row) {
        if (Trim(GridAfbTIT->GetCell(kColInput, row)) == QString::number(kAnyInputGroup))
            GridAfbTIT->SetCell(kColInput, row, kAnyInputGroupText);
    }
}

void TGranitClientFrame::storeAfbMapTI()
{
    const int rows = GridAfbTIT->Model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Stars go back to 17 before the range check and SaveMap, which read numbers only.
        if (Trim(GridAfbTIT->GetCell(kColInput, row)) == kAnyInputGroupText)
            GridAfbTIT->SetCell(kColInput, row, QString::number(kAnyInputGroup));
    }
    // The stars come back whether the map was taken or not.
    const auto restoreStars = [this, rows] {
        for (int row = 0; row < rows; ++row) {
            // Compared untrimmed, because the cells were just written as plain "17"; a "17" the
            // user typed also turns into a star.
            if (GridAfbTIT->GetCell(kColInput, row) == QString::number(kAnyInputGroup))
                GridAfbTIT->SetCell(kColInput, row, kAnyInputGroupText);
        }
    };
    try {
        // Every cell holds what the controller file can: AFB 0 to 15, input groups 1 to 17 (any), output
        // groups 1 to 16. A cell blanked while painted is refused naming its row and column.
        const struct
        {
            QString Title;
            TFieldRange Range;
        } columns[] = {{QStringLiteral("АФБ"), kGranitAfbRange},
                       {QStringLiteral("Вх. группа"), kGranitAfbLocalAddressRange},
                       {QStringLiteral("Вых. группа"), kGranitAfbCountRange}};
        // The first cell that fails to parse or falls outside its range is marked with
        // ShowRefusedCell and reported with a 1-based row, so row index 2 reads as row 3.
        for (int row = 0; row < GridAfbTIT->GetRowCount(); ++row) {
            for (int column = 0; column < TAddrMapModel::kColumns; ++column) {
                const QString text = GridAfbTIT->GetCell(column, row);
                // columns is indexed by grid column, so it needs one entry for each of
                // TAddrMapModel::kColumns.
                const TFieldRange range = columns[column].Range;
                qint64 value = 0;
                if (!TryStrToInt64(text, value) || !range.Contains(value)) {
                    ShowRefusedCell(GridAfbTIT->Grid(), row, column);
                    throw Exception(
                        Format(kGridRowError, row + 1,
                               BadFieldValueMessage(columns[column].Title, text, range.Min, range.Max)));
                }
            }
        }
        TAddressMap map;
        GridAfbTIT->SaveMap(map);
        // Pairs as held leave the map as held, with what the grid does not show of an item.
        if (!sameAfbPairs(map, client()->AfbMapTI()))
            client()->SetAfbMapTI(map);
    } catch (...) {
        // Any failure, whether from the range check, SaveMap or SetAfbMapTI, puts the stars back
        // before it propagates.
        restoreStars();
        throw;
    }
    restoreStars();
}

void TGranitClientFrame::OnModeSelect()
{
    UpdateControls();
    SetModified(true);
}

void TGranitClientFrame::OnProtoChange()
{
    UpdateControls();
    SetModified(true);
}

void TGranitClientFrame::sanitiseTsCells()
{
    // The cell under AFB 0 stays empty; the others hold a group from 1 to 16 or nothing.
    for (int column = 0; column < kAfbCount; ++column) {
        QTableWidgetItem* cell = GridAfbTS->item(1, column);
        const int group = cellNumber(cell->text());
        // Empty cells are left alone. Non-numbers read 0 and are blanked, as are groups outside
        // 1..16 and any text under AFB 0: "20" in column 5 is blanked, "7" stays.
        if (!cell->text().isEmpty() && (column == 0 || group < 1 || group > kMaxShownTsGroup))
            cell->setText(QString());
    }
}

void TGranitClientFrame::sanitiseTitCells()
{
    // The AFB column keeps what it holds, AFB 0 included: the apply refuses an AFB beyond 15 by its name.
    // The group columns show groups 1 to 17 only.
    for (int row = 0; row < GridAfbTIT->Model()->rowCount(); ++row) {
        for (int column = kColInput; column < TAddrMapModel::kColumns; ++column) {
            const QString text = GridAfbTIT->GetCell(column, row);
            if (text.isEmpty() || Trim(text) == kAnyInputGroupText)
                continue;
            // Non-numbers read 0 and are blanked, so "0", "18" and "x" all go, while "17" stays.
            const int value = cellNumber(text);
            if (value < 1 || value > kAnyInputGroup)
                GridAfbTIT->SetCell(column, row, QString());
        }
    }
}

void TGranitClientFrame::clearSelectedTsCells()
{
    const QModelIndexList selected = GridAfbTS->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Every column from the leftmost to the rightmost selected one is cleared, starting at AFB 1:
    // a selection over columns 0..3 clears the groups of 1, 2 and 3.
    int left = kAfbCount;
    int right = -1;
    for (const QModelIndex& cell : selected) {
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    // The edited mark is set after setText, so it holds whatever itemChanged decided for the new
    // text.
    for (int column = std::max(left, 1); column <= right; ++column) {
        GridAfbTS->item(1, column)->setText(QString());
        // Emptied, also where it showed nothing of a group it held.
        m_tsGroupEdited[size_t(column)] = true;
    }
    SetModified(true);
}

void TGranitClientFrame::ShowTsGroupHint(int column)
{
    hideGroupHint();
    // Only the group cells of AFB 1..15 get a hint; the -1 passed for row 0 also ends here.
    if (column < 1 || column >= kAfbCount)
        return;
    // Wide enough for the numbers of any group typed, before painting drops one the grid does not take.
    const qint64 group = cellNumber(GridAfbTS->item(1, column)->text());
    if (group <= 0)
        return;
    const QRect cell = GridAfbTS->visualRect(GridAfbTS->model()->index(1, column));
    // Anchored at the middle of the cell's lower edge, in page coordinates, since the hint is a
    // child of the page.
    const QPoint anchor = GridAfbTS->viewport()->mapTo(this, QPoint(cell.center().x(), cell.bottom() + 1));
    // Group g spans TS (g-1)*64+1 to g*64, so group 3 shows "129 - 192".
    showHintAt(Format(kTsGroupHint, (group - 1) * kTsPerGroup + 1, group * kTsPerGroup), anchor, true);
}

void TGranitClientFrame::ShowTitGroupHint(const QModelIndex& cell)
{
    hideGroupHint();
    if (!cell.isValid() || (cell.column() != kColInput && cell.column() != kColOutput))
        return;
    const qint64 value = cellNumber(GridAfbTIT->GetCell(cell.column(), cell.row()));
    // "*" and empty cells read 0, so they show no hint.
    if (value <= 0)
        return;
    QString text;
    if (cell.column() == kColInput) {
        // Input group g shows g-1 in upper-case hex after the template's prefix: group 11 gives
        // "A".
        text = Format(kTitInputHint, QString::number(value - 1, 16).toUpper());
    } else {
        // The second span is moved by the TIT start address when that is checked: group 2 with
        // start 100 shows "17 - 32 (116 - 131)".
        const qint64 base = CheckBoxTitAddr->isChecked() ? SpinEditTitAddr->Value() : 0;
        text = Format(kTitOutputHint, (value - 1) * kTitPerGroup + 1, value * kTitPerGroup,
                      (value - 1) * kTitPerGroup + base, value * kTitPerGroup - 1 + base);
    }
    QTableView* grid = GridAfbTIT->Grid();
    // Both kinds of hint anchor at the row's output cell, whichever group column is current.
    const QRect output = grid->visualRect(grid->model()->index(cell.row(), kColOutput));
    showHintAt(text, grid->viewport()->mapTo(this, output.topLeft()), false);
}

void TGranitClientFrame::showHintAt(const QString& text, const QPoint& anchor, bool belowCentred)
{
    FGroupHint->setText(text);
    // adjustSize comes first, so the width used for placing the label is that of the new text.
    FGroupHint->adjustSize();
    // Below the TS cell and centred on it; for a TIT row, level with the row and ending 5 pixels left of
    // the output group's cell.
    const QPoint topLeft = belowCentred ? QPoint(anchor.x() - FGroupHint->width() / 2, anchor.y() + 2)
                                        : QPoint(anchor.x() - 5 - FGroupHint->width(), anchor.y());
    FGroupHint->move(topLeft);
    // raise puts the label above its sibling widgets on the page.
    FGroupHint->raise();
    FGroupHint->show();
}

void TGranitClientFrame::hideGroupHint()
{
    FGroupHint->hide();
}

void TGranitClientFrame::gridFocusChanged(QWidget* now)
{
    const auto inside = [now](QWidget* grid) { return now && (now == grid || grid->isAncestorOf(now)); };
    // Focus moving within either grid, including into a cell editor, leaves the selection and the
    // hint alone.
    if (inside(GridAfbTS) || inside(GridAfbTIT->Grid()))
        return;
    // Leaving the TS grid drops its selection and current cell, so no stale cell stays marked.
    if (GridAfbTS->currentIndex().isValid() || !GridAfbTS->selectedItems().isEmpty()) {
        GridAfbTS->clearSelection();
        GridAfbTS->setCurrentIndex(QModelIndex());
    }
    hideGroupHint();
}

void TGranitClientFrame::hideEvent(QHideEvent* event)
{
    // The hint is the page's own child and would otherwise outlive the page being hidden.
    hideGroupHint();
    TPropertyFrame::hideEvent(event);
}

void TGranitClientFrame::changeEvent(QEvent* event)
{
    // Switching to another window hides the hint, and coming back does not show it again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hideGroupHint();
    TPropertyFrame::changeEvent(event);
}

/*
 * Edits one TM512 device bound to the page's folder, on two tabs: the working mode with its
 * time-outs, modem options, send period and stop conditions, and the TS and TIT group ranges, plus
 * the three service channel addresses. SetFolder copies the device's values into the controls and
 * then runs the enable rules, so each control's enabled state matches the loaded flags. The rules
 * chain: the mode rule enables or disables the transmit checkboxes and then calls their own rules,
 * which read both the check and that checkbox's own enabled flag. ApplyChanges writes every
 * control back to the device and refreshes the group tab caption from the values just stored.
 */
#include "pages/tm512devframe.h"

#include "model/sysutils.h"
#include "model/tm512.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

const QString kGroupsCaption = QStringLiteral("Группы ТС, ТИТ");
// The first number is the TS group count and the second the TIT group count, both filled by
// UpdateGroupsCaption.
const QString kGroupsCaptionWithCounts = QStringLiteral("Группы ТС, ТИТ (%d, %d)");
const QString kLastAddress = QStringLiteral("-- %d");

QLabel* newLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// "Checked and enabled" asks the control's own flag, whatever its parents are.
bool checkedAndEnabled(const QCheckBox* check)
{
    // WA_Disabled is set only when setEnabled(false) is called on this widget itself. isEnabled()
    // would also turn false under any disabled parent. OnModeChange disables the transmit
    // checkboxes directly, so their dependent fields follow the checkbox and the mode, not the
    // page around them.
    return check->isChecked() && !check->testAttribute(Qt::WA_Disabled);
}

// The list takes QWidget, so a checkbox can be switched along with the labels, as OnModeChange
// does with the receive modem checkbox.
void enableLabels(bool enabled, std::initializer_list<QWidget*> labels)
{
    for (QWidget* label : labels)
        label->setEnabled(enabled);
}

// The last address of count groups of 8 from start, shown as "-- n"; nothing without groups.
void showLastAddress(QLabel* label, const VclSpinEdit* count, const VclSpinEdit* start)
{
    // Count 3 from start 100 covers addresses 100 to 123, giving "-- 123". The start spin's
    // minimum is 1, so any non-zero count gives a non-zero last address. The sum is widened to 64
    // bits before the multiply.
    qint64 last = 0;
    if (count->Value() != 0)
        last = qint64(start->Value()) + qint64(count->Value()) * 8 - 1;
    label->setText(last != 0 ? Format(kLastAddress, last) : QString());
}

} // namespace

TTM512DevFrame::TTM512DevFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("TM512DevFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheetGroups = new QWidget;
    TabSheetGroups->setObjectName(QStringLiteral("TabSheetGroups"));
    Pages->addTab(TabSheet4, QStringLiteral("Протокол TM512"));
    Pages->addTab(TabSheetGroups, kGroupsCaption);

    GroupBox1 = new QGroupBox(QStringLiteral("Режим работы"), TabSheet4);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QWidget* box = GroupBox1;
    RadioButtonRxMode = new QRadioButton(QStringLiteral("Приём данных"), box);
    RadioButtonRxMode->setObjectName(QStringLiteral("RadioButtonRxMode"));
    SpinEditTimeout = NewSpinEdit(box, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditLinkTimeout = NewSpinEdit(box, "SpinEditLinkTimeout", 5, 2147483647, 300);
    CheckBoxNoModemProtoRx =
        NewCheckBox(box, "CheckBoxNoModemProtoRx", QStringLiteral("Не использовать модемный протокол"));
    RadioButtonTxMode = new QRadioButton(QStringLiteral("Передача данных"), box);
    RadioButtonTxMode->setObjectName(QStringLiteral("RadioButtonTxMode"));
    CheckBoxNoModemProtoTx =
        NewCheckBox(box, "CheckBoxNoModemProtoTx", QStringLiteral("Не использовать модемный протокол"));
    SpinEditSendPeriod = NewSpinEdit(box, "SpinEditSendPeriod", 100, 65535, 5000);
    CheckBoxStopOnPu =
        NewCheckBox(box, "CheckBoxStopOnPu", QStringLiteral("Останов при отсутствии связи МЭК-104 ПУ более"));
    SpinEditIecWait = NewSpinEdit(box, "SpinEditIecWait", 0, 86400, 10);
    CheckBoxStopOnTs = NewCheckBox(box, "CheckBoxStopOnTs", QStringLiteral("Останов по условию ТС адрес"));
    SpinEditTsCondAddress = NewSpinEdit(box, "SpinEditTsCondAddress", 0, 16777215, 1);
    SpinEditTsCondValue = NewSpinEdit(box, "SpinEditTsCondValue", 0, 1, 0);
    Label10 = newLabel("Label10", QStringLiteral("Таймаут приёма:"), box);
    Label15 = newLabel("Label15", QStringLiteral("мсек."), box);
    Label7 = newLabel("Label7", QStringLiteral("Таймаут связи:"), box);
    Label8 = newLabel("Label8", QStringLiteral("сек."), box);
    Label12 = newLabel("Label12", QStringLiteral("Передавать с периодом"), box);
    Label11 = newLabel("Label11", QStringLiteral("мсек."), box);
    Label9 = newLabel("Label9", QStringLiteral("сек."), box);
    Label14 = newLabel("Label14", QStringLiteral("значение"), box);

    // Column 0 is a fixed 20-pixel indent: the radio buttons span it, and the options that belong
    // to a mode start at column 1.
    auto* mode = new QGridLayout(GroupBox1);
    mode->setColumnMinimumWidth(0, 20);
    mode->addWidget(RadioButtonRxMode, 0, 0, 1, 5);
    mode->addWidget(Label10, 1, 1);
    mode->addWidget(SpinEditTimeout, 1, 2);
    mode->addWidget(Label15, 1, 3);
    mode->addWidget(Label7, 2, 1);
    mode->addWidget(SpinEditLinkTimeout, 2, 2);
    mode->addWidget(Label8, 2, 3);
    mode->addWidget(CheckBoxNoModemProtoRx, 3, 1, 1, 4);
    mode->addWidget(RadioButtonTxMode, 4, 0, 1, 5);
    mode->addWidget(CheckBoxNoModemProtoTx, 5, 1, 1, 4);
    mode->addWidget(Label12, 6, 1);
    mode->addWidget(SpinEditSendPeriod, 6, 2);
    mode->addWidget(Label11, 6, 3);
    mode->addWidget(CheckBoxStopOnPu, 7, 1);
    mode->addWidget(SpinEditIecWait, 7, 2);
    mode->addWidget(Label9, 7, 3);
    mode->addWidget(CheckBoxStopOnTs, 8, 1);
    mode->addWidget(SpinEditTsCondAddress, 8, 2);
    mode->addWidget(Label14, 9, 1, Qt::AlignRight);
    mode->addWidget(SpinEditTsCondValue, 9, 2);
    mode->setColumnMinimumWidth(2, 110);
    mode->setColumnStretch(4, 1);
    // The arrows step the time-outs and the period by round amounts: 0.1 s, a minute, 0.1 s.
    SpinEditTimeout->SetIncrement(100);
    SpinEditLinkTimeout->SetIncrement(60);
    SpinEditSendPeriod->SetIncrement(100);

    // The order of the row names fixes the row indices 0 to 2 that SetFolder loads and
    // ApplyChanges reads back.
    SvcGrid = new TSvcGrid(TabSheet4);
    SvcGrid->SetRowNames({QStringLiteral("Состояние связи"), QStringLiteral("Счетчик отправленных посылок"),
                          QStringLiteral("Счетчик ошибок")});
    SvcGrid->SetColumnWidths(185, 80);
    auto* protocol = new QGridLayout(TabSheet4);
    protocol->addWidget(GroupBox1, 0, 0, 1, 2);
    protocol->addWidget(newLabel("Label13", QStringLiteral("Адреса сервисных каналов:"), TabSheet4), 1, 0);
    protocol->addWidget(SvcGrid, 2, 0);
    protocol->addWidget(new QLabel(QStringLiteral("ВАК - внутренний адрес канала"), TabSheet4), 3, 0);
    protocol->setColumnStretch(1, 1);
    protocol->setRowStretch(4, 1);

    QWidget* groups = TabSheetGroups;
    CheckBoxTsEnable = NewCheckBox(groups, "CheckBoxTsEnable", QStringLiteral("Группы ТС:"));
    SpinEditTsGrpCount = NewSpinEdit(groups, "SpinEditTsGrpCount", 0, 60, 0);
    SpinEditTsStartAddr = NewSpinEdit(groups, "SpinEditTsStartAddr", 1, 16777215, 1);
    LabelTsLastAddr = newLabel("LabelTsLastAddr", QString(), groups);
    CheckBoxTitEnable = NewCheckBox(groups, "CheckBoxTitEnable", QStringLiteral("Группы ТИТ:"));
    SpinEditTitGrpCount = NewSpinEdit(groups, "SpinEditTitGrpCount", 0, 8, 0);
    SpinEditTitStartAddr = NewSpinEdit(groups, "SpinEditTitStartAddr", 1, 16777215, 1);
    LabelTitLastAddr = newLabel("LabelTitLastAddr", QString(), groups);
    Label2 = newLabel("Label2", QStringLiteral("Количество групп:"), groups);
    Label1 = newLabel("Label1", QStringLiteral("Начальный адрес (ВАК):"), groups);
    Label4 = newLabel("Label4", QStringLiteral("Количество групп:"), groups);
    Label5 = newLabel("Label5", QStringLiteral("Начальный адрес (ВАК):"), groups);
    // Same indent scheme as the mode box: the enable checkboxes span column 0, and their count and
    // start fields sit under them.
    auto* ranges = new QGridLayout(groups);
    ranges->setColumnMinimumWidth(0, 20);
    ranges->addWidget(CheckBoxTsEnable, 0, 0, 1, 4);
    ranges->addWidget(Label2, 1, 1);
    ranges->addWidget(SpinEditTsGrpCount, 1, 2);
    ranges->addWidget(Label1, 2, 1);
    ranges->addWidget(SpinEditTsStartAddr, 2, 2);
    ranges->addWidget(LabelTsLastAddr, 2, 3);
    ranges->addWidget(CheckBoxTitEnable, 3, 0, 1, 4);
    ranges->addWidget(Label4, 4, 1);
    ranges->addWidget(SpinEditTitGrpCount, 4, 2);
    ranges->addWidget(Label5, 5, 1);
    ranges->addWidget(SpinEditTitStartAddr, 5, 2);
    ranges->addWidget(LabelTitLastAddr, 5, 3);
    ranges->setColumnMinimumWidth(2, 110);
    ranges->setColumnMinimumWidth(3, 90);
    ranges->setColumnStretch(4, 1);
    ranges->setRowStretch(6, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройство TM512"), this));
    content->addWidget(Pages);
    SetStandardLayout(content);

    // Editing these fields only marks the page modified, because no other control's enabled state
    // depends on them.
    for (VclSpinEdit* spin : {SpinEditTimeout, SpinEditLinkTimeout, SpinEditSendPeriod, SpinEditIecWait,
                              SpinEditTsCondAddress, SpinEditTsCondValue})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    // The receive modem checkbox has no dependent controls, unlike the transmit one, so a click
    // only marks the page modified.
    connect(CheckBoxNoModemProtoRx, &QCheckBox::clicked, this, [this] { OnModify(); });
    // Both radios run the same rule, which reads only the transmit radio.
    for (QRadioButton* radio : {RadioButtonRxMode, RadioButtonTxMode})
        connect(radio, &QRadioButton::clicked, this, [this] { OnModeChange(); });
    connect(CheckBoxNoModemProtoTx, &QCheckBox::clicked, this, [this] { OnModemProtoClick(); });
    connect(CheckBoxStopOnPu, &QCheckBox::clicked, this, [this] { OnIecStopEnable(); });
    connect(CheckBoxStopOnTs, &QCheckBox::clicked, this, [this] { CheckBoxStopOnTsClick(); });
    connect(CheckBoxTsEnable, &QCheckBox::clicked, this, [this] { CheckBoxTsEnableClick(); });
    connect(CheckBoxTitEnable, &QCheckBox::clicked, this, [this] { CheckBoxTitEnableClick(); });
    // Changing a count or a start address recomputes the range's last address label.
    for (VclSpinEdit* spin : {SpinEditTsGrpCount, SpinEditTsStartAddr})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnTsGrpChange(); });
    for (VclSpinEdit* spin : {SpinEditTitGrpCount, SpinEditTitStartAddr})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnTitGrpChange(); });
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    // The group tab's count and start spins are not in this list.
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditTimeout, SpinEditLinkTimeout, SpinEditSendPeriod, SpinEditIecWait,
                            SpinEditTsCondAddress, SpinEditTsCondValue, SvcGrid});
    m_tabs = new TTabChangeApply(Pages, this);
}

TTM512Device* TTM512DevFrame::device() const
{
    return FolderObject<TTM512Device>();
}

void TTM512DevFrame::SetFolder(TCustomFolder* folder)
{
    // The base call comes first, so the lookup below sees the folder just set.
    TPropertyFrame::SetFolder(folder);
    TTM512Device* const d = device();
    // With no TM512 device behind the folder, the controls keep whatever they showed before.
    if (!d)
        return;
    LoadIntField(SpinEditTimeout, d->PacketRecvTimeout());
    LoadIntField(SpinEditLinkTimeout, d->LinkTimeout());
    CheckBoxNoModemProtoTx->setChecked(d->NoModemProtoTx());
    CheckBoxNoModemProtoRx->setChecked(d->NoModemProtoRx());
    LoadIntField(SpinEditSendPeriod, d->PacketSendPeriod());
    RadioButtonTxMode->setChecked(d->SlaveMode());
    RadioButtonRxMode->setChecked(!d->SlaveMode());
    CheckBoxStopOnPu->setChecked(d->StopOnIec104());
    // The same factor of 1000 is passed here and in ApplyChanges, so the field shows the stored
    // value on the same scale both ways.
    LoadIntField(SpinEditIecWait, d->IecWait(), 1000);
    CheckBoxStopOnTs->setChecked(d->StopOnTsCondition());
    LoadIntField(SpinEditTsCondAddress, d->TsConditionAddress());
    LoadIntField(SpinEditTsCondValue, d->TsConditionValue());
    CheckBoxTsEnable->setChecked(d->TsGroupEnabled());
    LoadIntField(SpinEditTsGrpCount, d->TsGroupCount());
    LoadIntField(SpinEditTsStartAddr, d->TsGroupStartAddress());
    CheckBoxTitEnable->setChecked(d->TITGroupEnabled());
    LoadIntField(SpinEditTitGrpCount, d->TITGroupCount());
    LoadIntField(SpinEditTitStartAddr, d->TITGroupStartAddress());
    // The enable rules run once every flag they read holds this device's value; the mode's rule runs the
    // rules of the options below it.
    OnModeChange();
    // The TS and TIT rules also refresh the last-address labels from the counts and starts loaded
    // above.
    CheckBoxTsEnableClick();
    CheckBoxTitEnableClick();
    UpdateGroupsCaption();
    // The addresses are listed in the order of the row names: link state, sent packet counter,
    // error counter.
    SvcGrid->LoadAddresses({d->LinkStateIecAddr(), d->DgmCounterIecAddr(), d->ErrCounterIecAddr()});
}

void TTM512DevFrame::ApplyChanges()
{
    TTM512Device* const d = device();
    if (!d)
        return;
    // tm512.dat holds the receive time-out in 16 bits and the link time-out in milliseconds.
    d->SetPacketRecvTimeout(
        quint32(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут приёма"), kRecvTimeoutRange)));
    d->SetLinkTimeout(
        quint32(ReadIntField(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), kSecondsAsMsRange)));
    d->SetNoModemProtoTx(CheckBoxNoModemProtoTx->isChecked());
    d->SetNoModemProtoRx(CheckBoxNoModemProtoRx->isChecked());
    d->SetPacketSendPeriod(quint32(
        ReadIntField(SpinEditSendPeriod, QStringLiteral("Передавать с периодом"), kPacketSendPeriodRange)));
    // Only the transmit radio is stored. Slave mode means transmit, which is how SetFolder checks
    // the radios.
    d->SetSlaveMode(RadioButtonTxMode->isChecked());
    d->SetStopOnIec104(CheckBoxStopOnPu->isChecked());
    d->SetIecWait(ReadIntFieldOf<quint32>(
        SpinEditIecWait, QStringLiteral("Останов при отсутствии связи МЭК-104 ПУ более"), 1000));
    d->SetStopOnTsCondition(CheckBoxStopOnTs->isChecked());
    d->SetTsConditionAddress(
        ReadIntFieldOf<quint32>(SpinEditTsCondAddress, QStringLiteral("Условие ТС: адрес")));
    d->SetTsConditionValue(
        ReadIntFieldOf<quint8>(SpinEditTsCondValue, QStringLiteral("Условие ТС: значение")));
    // The enable flags and the counts are stored independently, so a disabled range keeps its
    // count. The caption ignores that count.
    d->SetTsGroupEnabled(CheckBoxTsEnable->isChecked());
    d->SetTsGroupCount(
        ReadIntFieldOf<quint8>(SpinEditTsGrpCount, QStringLiteral("Группы ТС: количество групп")));
    d->SetTsGroupStartAddress(
        ReadIntFieldOf<quint32>(SpinEditTsStartAddr, QStringLiteral("Группы ТС: начальный адрес")));
    d->SetTITGroupEnabled(CheckBoxTitEnable->isChecked());
    d->SetTITGroupCount(
        ReadIntFieldOf<quint8>(SpinEditTitGrpCount, QStringLiteral("Группы ТИТ: количество групп")));
    d->SetTITGroupStartAddress(
        ReadIntFieldOf<quint32>(SpinEditTitStartAddr, QStringLiteral("Группы ТИТ: начальный адрес")));
    // This must follow the group setters, because the caption reads the device, not the spins.
    UpdateGroupsCaption();
    // Indices 0 to 2 follow the row name order set in the constructor.
    d->SetLinkStateIecAddr(SvcGrid->ReadAddress(0));
    d->SetDgmCounterIecAddr(SvcGrid->ReadAddress(1));
    d->SetErrCounterIecAddr(SvcGrid->ReadAddress(2));
    TPropertyFrame::ApplyChanges();
}

void TTM512DevFrame::UpdateGroupsCaption()
{
    const TTM512Device* const d = device();
    // Example: TS enabled with 3 groups and TIT disabled with 5 gives counts (3, 0). With no
    // device, or with both counts at 0, the plain caption is shown.
    const int ts = d && d->TsGroupEnabled() ? d->TsGroupCount() : 0;
    const int tit = d && d->TITGroupEnabled() ? d->TITGroupCount() : 0;
    Pages->setTabText(Pages->indexOf(TabSheetGroups),
                      ts == 0 && tit == 0 ? kGroupsCaption : Format(kGroupsCaptionWithCounts, ts, tit));
}

void TTM512DevFrame::OnModify()
{
    SetModified(true);
}

void TTM512DevFrame::OnModeChange()
{
    // Receive mode is anything but a checked transmit radio, so with neither radio checked the
    // receive fields stay enabled.
    const bool rx = !RadioButtonTxMode->isChecked();
    SetControlEnabled(SpinEditTimeout, rx);
    SetControlEnabled(SpinEditLinkTimeout, rx);
    enableLabels(rx, {Label10, Label15, Label7, Label8, CheckBoxNoModemProtoRx});
    // Each transmit checkbox is enabled or disabled before its rule runs, because the rule reads
    // the checkbox's own disabled flag. Example: switching to receive disables CheckBoxStopOnPu
    // first, so OnIecStopEnable then disables SpinEditIecWait even though the box stays checked.
    CheckBoxNoModemProtoTx->setEnabled(!rx);
    OnModemProtoClick();
    CheckBoxStopOnPu->setEnabled(!rx);
    OnIecStopEnable();
    CheckBoxStopOnTs->setEnabled(!rx);
    CheckBoxStopOnTsClick();
    SetModified(true);
}

void TTM512DevFrame::OnModemProtoClick()
{
    // The send period is live only in transmit mode with the modem protocol turned off.
    const bool e = checkedAndEnabled(CheckBoxNoModemProtoTx);
    SetControlEnabled(SpinEditSendPeriod, e);
    enableLabels(e, {Label11, Label12});
    SetModified(true);
}

void TTM512DevFrame::OnIecStopEnable()
{
    const bool e = checkedAndEnabled(CheckBoxStopOnPu);
    SetControlEnabled(SpinEditIecWait, e);
    Label9->setEnabled(e);
    SetModified(true);
}

void TTM512DevFrame::CheckBoxStopOnTsClick()
{
    const bool e = checkedAndEnabled(CheckBoxStopOnTs);
    SetControlEnabled(SpinEditTsCondAddress, e);
    SetControlEnabled(SpinEditTsCondValue, e);
    Label14->setEnabled(e);
    SetModified(true);
}

void TTM512DevFrame::CheckBoxTsEnableClick()
{
    // A plain isChecked is enough here, because no rule on this page disables the TS enable
    // checkbox itself.
    const bool e = CheckBoxTsEnable->isChecked();
    enableLabels(e, {Label2, Label1, LabelTsLastAddr});
    SetControlEnabled(SpinEditTsGrpCount, e);
    SetControlEnabled(SpinEditTsStartAddr, e);
    // The label is recomputed even when the range is switched off. It is only greyed, so it keeps
    // its text.
    OnTsGrpChange();
}

void TTM512DevFrame::CheckBoxTitEnableClick()
{
    const bool e = CheckBoxTitEnable->isChecked();
    enableLabels(e, {Label4, Label5, LabelTitLastAddr});
    SetControlEnabled(SpinEditTitGrpCount, e);
    SetControlEnabled(SpinEditTitStartAddr, e);
    OnTitGrpChange();
}

void TTM512DevFrame::OnTsGrpChange()
{
    showLastAddress(LabelTsLastAddr, SpinEditTsGrpCount, SpinEditTsStartAddr);
    SetModified(true);
}

void TTM512DevFrame::OnTitGrpChange()
{
    showLastAddress(LabelTitLastAddr, SpinEditTitGrpCount, SpinEditTitStartAddr);
    SetModified(true);
}

/*
 * Edits the KOMPAS TM 1.1 driver settings of the bound controller: one of three modes, an optional
 * state-query period, and the start and stop of polling by server commands. SetFolder copies the
 * driver's values into the controls, then runs the two enabling handlers so the period controls
 * follow the loaded mode. ApplyChanges writes the values back, reloads the folder and ends in the
 * base class. The period is shown in seconds and stored with a factor of 1000, and 0 means no
 * period at all.
 */
#include "pages/kompasframe.h"

#include "editor/application.h"
#include "editor/customfolder.h"
#include "model/kompas.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Upper bound of the period spin in seconds. ApplyChanges multiplies it by 1000 for the stored
// range and widens it to qint64 first so the product does not overflow int.
constexpr int kMaxQueryPeriod = 864000;
// A period switched on without a number starts at this many seconds.
constexpr int kDefaultQueryPeriod = 5;

} // namespace

TKompasFrame::TKompasFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("KompasFrame"));
    // The three radio buttons share this box as parent, so Qt's auto-exclusivity keeps at most one
    // of them checked.
    auto* group = new QGroupBox(QStringLiteral("Режим работы"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    PollModeCheck = new QRadioButton(QStringLiteral("Активный (опрос)"), group);
    PollModeCheck->setObjectName(QStringLiteral("PollModeCheck"));
    CheckBoxQSPeriod = NewCheckBox(group, "CheckBoxQSPeriod", QStringLiteral("Задать период опроса"));
    // Starts at 0, the value that means no period. CheckBoxQSPeriodClick raises it to
    // kDefaultQueryPeriod when the box is ticked.
    SpinEditQSPeriod = NewSpinEdit(group, "SpinEditQSPeriod", 0, kMaxQueryPeriod, 0);
    SpinEditQSPeriod->SetIncrement(5);
    LabelSeconds = new QLabel(QStringLiteral("сек."), group);
    LabelSeconds->setObjectName(QStringLiteral("LabelSeconds"));
    CheckBoxListenOnIEC104 = NewCheckBox(group, "CheckBoxListenOnIEC104",
                                         QStringLiteral("Запуск/останов опроса КП по командам Сервера"));
    ListenModeCheck = new QRadioButton(QStringLiteral("Пассивный (прослушивание)"), group);
    ListenModeCheck->setObjectName(QStringLiteral("ListenModeCheck"));
    SimulateModeCheck = new QRadioButton(QStringLiteral("Имитация"), group);
    SimulateModeCheck->setObjectName(QStringLiteral("SimulateModeCheck"));

    // The poll settings stand indented under the poll mode they belong to.
    constexpr int indent = 20;
    auto* period = new QHBoxLayout;
    period->setContentsMargins(indent, 0, 0, 0);
    period->addWidget(CheckBoxQSPeriod);
    period->addWidget(SpinEditQSPeriod);
    period->addWidget(LabelSeconds);
    period->addStretch(1);
    auto* modes = new QGridLayout(group);
    modes->addWidget(new QLabel(QStringLiteral("ПУ:"), group), 0, 0);
    modes->addWidget(PollModeCheck, 0, 1);
    modes->addLayout(period, 1, 1);
    auto* listen = new QHBoxLayout;
    listen->setContentsMargins(indent, 0, 0, 0);
    listen->addWidget(CheckBoxListenOnIEC104);
    modes->addLayout(listen, 2, 1);
    modes->addWidget(ListenModeCheck, 3, 1);
    modes->addWidget(new QLabel(QStringLiteral("КП:"), group), 4, 0);
    modes->addWidget(SimulateModeCheck, 4, 1);
    modes->setColumnMinimumWidth(1, 340);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Драйвер протокола КОМПАС ТМ 1.1"), this));
    content->addWidget(group, 0, Qt::AlignLeft);
    SetStandardLayout(content);

    // Any mode click re-runs the enabling of the poll-only controls and marks the page modified.
    for (QRadioButton* mode : {PollModeCheck, ListenModeCheck, SimulateModeCheck})
        connect(mode, &QRadioButton::clicked, this, [this] { TSEditChange(); });
    connect(CheckBoxQSPeriod, &QCheckBox::clicked, this, [this] { CheckBoxQSPeriodClick(); });
    connect(CheckBoxListenOnIEC104, &QCheckBox::clicked, this, [this] { OnModify(); });
    connect(SpinEditQSPeriod, &VclSpinEdit::changed, this, [this] { OnModify(); });
    TEnterApplies::Install(this, TEnterApplies::Mode::WhileModified, {SpinEditQSPeriod});
}

TKompasProps* TKompasFrame::kompas() const
{
    // Null when the folder holds no controller, for example once the page is unbound. Every caller
    // then returns without touching the controls or the model.
    auto* controller = FolderObject<TTervix>();
    return controller ? &controller->Kompas() : nullptr;
}

void TKompasFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TKompasProps* const kompas = this->kompas();
    if (!kompas)
        return;
    // Cleared first so that a mode outside the three cases leaves no radio checked, instead of
    // keeping the previous folder's choice.
    RadioGroup::uncheckAll({PollModeCheck, ListenModeCheck, SimulateModeCheck});
    switch (kompas->Mode()) {
    case KompasModePoll:
        PollModeCheck->setChecked(true);
        break;
    case KompasModeListen:
        ListenModeCheck->setChecked(true);
        break;
    case KompasModeSimulate:
        SimulateModeCheck->setChecked(true);
        break;
    }
    CheckBoxQSPeriod->setEnabled(kompas->Mode() == KompasModePoll);
    // The stored period is loaded with the same factor 1000 that ApplyChanges writes it with.
    LoadIntField(SpinEditQSPeriod, kompas->QueryStatePeriod(), 1000);
    // The box is derived from the number: a driver with period 0 shows the box unticked.
    CheckBoxQSPeriod->setChecked(SpinEditQSPeriod->Value() != 0);
    CheckBoxListenOnIEC104->setChecked(kompas->ListenOnIec104());
    // TSEditChange runs first because CheckBoxQSPeriodClick reads the box's enabled state, which
    // TSEditChange sets from the mode.
    TSEditChange();
    CheckBoxQSPeriodClick();
}

void TKompasFrame::ApplyChanges()
{
    TKompasProps* const kompas = this->kompas();
    if (!kompas)
        return;
    if (PollModeCheck->isChecked())
        kompas->SetMode(KompasModePoll);
    else if (ListenModeCheck->isChecked())
        kompas->SetMode(KompasModeListen);
    else if (SimulateModeCheck->isChecked())
        kompas->SetMode(KompasModeSimulate);
    // A period of 0 switches the query off; text that is no number is refused below, not read as 0.
    qint64 typed = 0;
    const bool zero = TryStrToInt64(SpinEditQSPeriod->Text(), typed) && typed == 0;
    // Example: a ticked box with the text "0" ends unticked with the spin at 0, just like an
    // unticked box. The text "abc" is not zero, so it reaches ReadIntField and is refused there.
    if (!CheckBoxQSPeriod->isChecked() || zero) {
        CheckBoxQSPeriod->setChecked(false);
        CheckBoxQSPeriodClick();
        SpinEditQSPeriod->SetValue(0);
    }
    // The range is in the stored unit, 0 to kMaxQueryPeriod*1000, so a typed period of 5 seconds
    // is stored as 5000.
    kompas->SetQueryStatePeriod(quint32(ReadIntField(SpinEditQSPeriod, QStringLiteral("Период опроса (сек.)"),
                                                     0, qint64(kMaxQueryPeriod) * 1000, 1000)));
    kompas->SetListenOnIec104(CheckBoxListenOnIEC104->isChecked());
    // The device captions below follow the mode.
    if (TCustomFolder* folder = Folder())
        folder->Reload();
    TPropertyFrame::ApplyChanges();
}

void TKompasFrame::TSEditChange()
{
    // The spin needs all three conditions: poll mode, an enabled box and a ticked box.
    const bool poll = PollModeCheck->isChecked();
    CheckBoxQSPeriod->setEnabled(poll);
    CheckBoxListenOnIEC104->setEnabled(poll);
    LabelSeconds->setEnabled(poll);
    SetControlEnabled(SpinEditQSPeriod,
                      poll && CheckBoxQSPeriod->isEnabled() && CheckBoxQSPeriod->isChecked());
    SetModified(true);
}

void TKompasFrame::CheckBoxQSPeriodClick()
{
    // A disabled box counts as off even when ticked, so leaving poll mode also disables the spin.
    const bool enabled = CheckBoxQSPeriod->isChecked() && CheckBoxQSPeriod->isEnabled();
    SetControlEnabled(SpinEditQSPeriod, enabled);
    // Example: ticking the box while the spin shows 0 puts 5 in it, so a switched-on period is
    // never the 0 that ApplyChanges reads as off.
    if (enabled && SpinEditQSPeriod->Value() == 0)
        SpinEditQSPeriod->SetValue(kDefaultQueryPeriod);
    SetModified(true);
}

void TKompasFrame::OnModify()
{
    SetModified(true);
}

/*
 * Builds the page for the IEC 60870-5 driver: a schedule check box and four times shown in seconds
 * while the driver keeps milliseconds. SetFolder loads the bound TIecClients through LoadIntField
 * with a scale of 1000, and ApplyChanges reads every time back before storing anything. A user
 * click on the box or a change in a spin marks the page modified, and Enter applies in the spins
 * while it is modified. UpdateControls keeps the four spins enabled exactly when the box is
 * checked and runs after building, loading and each click.
 */
#include "pages/iecframe.h"

#include "model/iecclients.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kActivePeriod = QStringLiteral("Активный режим");
const QString kPassivePeriod = QStringLiteral("Пассивный режим");
const QString kSleepPeriod = QStringLiteral("Пауза при отсутствии изменений");
const QString kTuWorkTime = QStringLiteral("Время на ТУ");

VclSpinEdit* newSpin(QWidget* parent, const char* name, int increment)
{
    VclSpinEdit* spin = NewSpinEdit(parent, name, 1, 3600, 1);
    // The three periods step by 5 seconds on the arrows and the TU time by 1 second.
    spin->SetIncrement(increment);
    return spin;
}

// Seconds on the page, milliseconds in 32 bits in the model.
quint32 readSeconds(const VclSpinEdit* spin, const QString& label)
{
    // Taken as milliseconds in quint32, the range in seconds is 0..4294967 (4294967295
    // floor-divided by 1000), further narrowed by the spin's own limits; 30 typed becomes 30000.
    // An untouched spin returns the loaded milliseconds, so 1500 shown as 1 is stored back as
    // 1500.
    return ReadIntFieldOf<quint32>(spin, label, 1000);
}

} // namespace

TIecFrame::TIecFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("IecFrame"));
    auto* group = new QGroupBox(QStringLiteral("Режим работы"), this);
    group->setObjectName(QStringLiteral("GroupBoxMode"));
    CheckBoxPeriodicalQuery =
        NewCheckBox(group, "CheckBoxPeriodicalQuery",
                    QStringLiteral("Использовать расписание работы (только для IEC-101 ПУ)"));
    SpinEditActivePeriod = newSpin(group, "SpinEditActivePeriod", 5);
    SpinEditPassivePeriod = newSpin(group, "SpinEditPassivePeriod", 5);
    SpinEditSleepPeriod = newSpin(group, "SpinEditSleepPeriod", 5);
    SpinEditTuWorkTime = newSpin(group, "SpinEditTuWorkTime", 1);

    auto* times = new QGridLayout;
    // The left margin indents the times under the check box that governs them.
    times->setContentsMargins(24, 0, 0, 0);
    int row = 0;
    for (const auto& [spin, caption] :
         {std::pair{SpinEditActivePeriod, kActivePeriod}, std::pair{SpinEditPassivePeriod, kPassivePeriod},
          std::pair{SpinEditSleepPeriod, kSleepPeriod}, std::pair{SpinEditTuWorkTime, kTuWorkTime}}) {
        times->addWidget(NewCaption(caption, spin, group), row, 0);
        times->addWidget(spin, row, 1);
        times->addWidget(new QLabel(QStringLiteral("сек."), group), row, 2);
        ++row;
    }
    // The empty stretching column keeps the caption, spin and unit columns packed to the left.
    times->setColumnStretch(3, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(CheckBoxPeriodicalQuery);
    groupLayout->addLayout(times);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Драйвер протокола МЭК 60870"), this));
    content->addWidget(group);
    content->addStretch(1);
    SetStandardLayout(content);

    // clicked fires only on user action, not on setChecked, so loading in SetFolder does not mark
    // the page modified.
    connect(CheckBoxPeriodicalQuery, &QCheckBox::clicked, this, [this] {
        SetModified(true);
        UpdateControls();
    });
    for (VclSpinEdit* spin :
         {SpinEditActivePeriod, SpinEditPassivePeriod, SpinEditSleepPeriod, SpinEditTuWorkTime})
        connect(spin, &VclSpinEdit::changed, this, [this] { SetModified(true); });
    TEnterApplies::Install(
        this, TEnterApplies::Mode::WhileModified,
        {SpinEditActivePeriod, SpinEditPassivePeriod, SpinEditSleepPeriod, SpinEditTuWorkTime});
    UpdateControls();
}

TIecClients* TIecFrame::clients() const
{
    return FolderObject<TIecClients>();
}

void TIecFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TIecClients* const clients = this->clients();
    // Without a bound object the controls keep whatever they showed before.
    if (!clients)
        return;
    CheckBoxPeriodicalQuery->setChecked(clients->SimpleMode());
    LoadIntField(SpinEditActivePeriod, clients->ActivePeriod(), 1000);
    LoadIntField(SpinEditPassivePeriod, clients->PassivePeriod(), 1000);
    LoadIntField(SpinEditSleepPeriod, clients->PauseTime(), 1000);
    LoadIntField(SpinEditTuWorkTime, clients->TuWorkTime(), 1000);
    // setChecked above raised no click, so the enabled state is brought in line here.
    UpdateControls();
}

void TIecFrame::ApplyChanges()
{
    TIecClients* const clients = this->clients();
    // An unbound page returns before the base apply, so the tree is not refreshed either.
    if (!clients)
        return;
    // The tree is refreshed before the values are stored on this page.
    TPropertyFrame::ApplyChanges();
    // Every time is read before anything is stored: a refused one leaves the driver as it was.
    const quint32 active = readSeconds(SpinEditActivePeriod, kActivePeriod);
    const quint32 passive = readSeconds(SpinEditPassivePeriod, kPassivePeriod);
    const quint32 pause = readSeconds(SpinEditSleepPeriod, kSleepPeriod);
    const quint32 tuWorkTime = readSeconds(SpinEditTuWorkTime, kTuWorkTime);
    // Reached only when all four reads succeeded; a refused time has already thrown.
    clients->SetSimpleMode(CheckBoxPeriodicalQuery->isChecked());
    clients->SetActivePeriod(active);
    clients->SetPassivePeriod(passive);
    clients->SetPauseTime(pause);
    clients->SetTuWorkTime(tuWorkTime);
}

void TIecFrame::UpdateControls()
{
    const bool on = CheckBoxPeriodicalQuery->isChecked();
    for (VclSpinEdit* spin :
         {SpinEditActivePeriod, SpinEditPassivePeriod, SpinEditSleepPeriod, SpinEditTuWorkTime})
        SetControlEnabled(spin, on);
}

/*
 * Edits the settings shared by the Konus devices of one TKonusDevices object: the radio channel
 * with its RTS level and transmit pause, the TS of radio answers with its address, and polling
 * started and stopped by server commands. The two checkbox handlers chain, with the radio handler
 * calling the TS handler. As a result, the address spin is enabled only while both boxes are
 * ticked and enabled. ApplyChanges reads every number before storing any of them, and may reset
 * each device's modem-protocol option.
 */
#include "pages/konuscmnframe.h"

#include "model/konus.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TKonusCmnFrame::TKonusCmnFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("KonusCmnFrame"));
    CheckBoxUseRadio = NewCheckBox(this, "CheckBoxUseRadio", QStringLiteral("Использование радиоканала:"));
    // The spin offers only 0 and 1. SetFolder shows any stored level other than 0 as 1, and
    // ApplyChanges maps it back.
    SpinEditActiveState = NewSpinEdit(this, "SpinEditActiveState", 0, 1, 0);
    SpinEditTransmitPause = NewSpinEdit(this, "SpinEditTransmitPause", 1, 255, 1);
    CheckBoxRadioTSEnabled =
        NewCheckBox(this, "CheckBoxRadioTSEnabled", QStringLiteral("ТС наличия ответов по радиоканалу, ВАК"));
    SpinEditRadioTSAddr = NewSpinEdit(this, "SpinEditRadioTSAddr", 1, 2147483647, 1);
    CheckBoxListenOnIEC104 = NewCheckBox(this, "CheckBoxListenOnIEC104",
                                         QStringLiteral("Запуск/останов опроса КП по командам Сервера"));

    auto* fields = new QGridLayout;
    fields->addWidget(CheckBoxUseRadio, 0, 0, 1, 3);
    fields->addWidget(
        NewCaption(QStringLiteral("Активное состояние управляющего сигнала RTS:"), SpinEditActiveState, this),
        1, 0);
    fields->addWidget(SpinEditActiveState, 1, 1);
    fields->addWidget(NewCaption(QStringLiteral("Задержка передачи:"), SpinEditTransmitPause, this), 2, 0);
    fields->addWidget(SpinEditTransmitPause, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("мс"), this), 2, 2);
    fields->addWidget(CheckBoxRadioTSEnabled, 3, 0);
    fields->addWidget(SpinEditRadioTSAddr, 3, 1);
    fields->addWidget(CheckBoxListenOnIEC104, 4, 0, 1, 3);
    fields->setColumnStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Драйвер протокола КОНУС"), this));
    content->addLayout(fields);
    content->addStretch(1);
    SetStandardLayout(content);

    for (VclSpinEdit* spin : {SpinEditActiveState, SpinEditTransmitPause, SpinEditRadioTSAddr})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    connect(CheckBoxListenOnIEC104, &QCheckBox::clicked, this, [this] { OnModify(); });
    connect(CheckBoxUseRadio, &QCheckBox::clicked, this, [this] { CheckBoxUseRadioClick(); });
    connect(CheckBoxRadioTSEnabled, &QCheckBox::clicked, this, [this] { CheckBoxRadioTSEnabledClick(); });
    TEnterApplies::Install(this, TEnterApplies::Mode::WhileModified,
                           {SpinEditActiveState, SpinEditTransmitPause, SpinEditRadioTSAddr});
}

TKonusDevices* TKonusCmnFrame::devices() const
{
    return FolderObject<TKonusDevices>();
}

void TKonusCmnFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TKonusDevices* const d = devices();
    if (!d)
        return;
    CheckBoxUseRadio->setChecked(d->UseRadio());
    // Run right after the radio box is set so the dependent controls follow it. It also calls the
    // TS handler, but before the TS box has been loaded.
    CheckBoxUseRadioClick();
    LoadIntField(SpinEditActiveState, d->RTSActiveValue() != 0 ? 1 : 0);
    LoadIntField(SpinEditTransmitPause, d->RTSPause());
    CheckBoxListenOnIEC104->setChecked(d->ListenOnIec104());
    CheckBoxRadioTSEnabled->setChecked(d->TsRadioEnabled());
    LoadIntField(SpinEditRadioTSAddr, d->TsRadioAddr());
    // Run again now that the TS box holds the loaded value, which settles the enabled state of the
    // address spin.
    CheckBoxRadioTSEnabledClick();
}

void TKonusCmnFrame::ApplyChanges()
{
    TKonusDevices* const d = devices();
    if (!d)
        return;
    // Disabled controls are stored with what they show. Every number is read before anything is stored,
    // so that a refused one leaves the driver as it was.
    const quint32 pause = ReadIntFieldOf<quint32>(SpinEditTransmitPause, QStringLiteral("Задержка передачи"));
    const quint8 active = ReadIntFieldOf<quint8>(
        SpinEditActiveState, QStringLiteral("Активное состояние управляющего сигнала RTS"));
    // An error for the TS address names the field by the checkbox's own caption.
    const quint32 radioAddr = ReadIntFieldOf<quint32>(SpinEditRadioTSAddr, CheckBoxRadioTSEnabled->text());
    // Over the radio channel a device does without the modem protocol: switching the channel on turns
    // the devices' option off. A channel left as it was leaves each device's option as it holds it.
    if (CheckBoxUseRadio->isChecked() && !d->UseRadio()) {
        for (int i = 0; i < d->Count(); ++i)
            d->Items(i)->SetDisableModemProto(false);
    }
    d->SetUseRadio(CheckBoxUseRadio->isChecked());
    d->SetRTSPause(pause);
    // The spin shows any active level as 1; a level the controller holds stays as it is until 0 is chosen.
    d->SetRTSActiveValue(active == 0 ? 0 : d->RTSActiveValue() != 0 ? d->RTSActiveValue() : 1);
    d->SetListenOnIec104(CheckBoxListenOnIEC104->isChecked());
    d->SetTsRadioEnabled(CheckBoxRadioTSEnabled->isChecked());
    d->SetTsRadioAddr(radioAddr);
    TPropertyFrame::ApplyChanges();
}

void TKonusCmnFrame::OnModify()
{
    SetModified(true);
}

void TKonusCmnFrame::CheckBoxUseRadioClick()
{
    const bool radio = CheckBoxUseRadio->isChecked();
    SetControlEnabled(SpinEditActiveState, radio);
    SetControlEnabled(SpinEditTransmitPause, radio);
    // Without the radio channel the TS box is disabled. The chained call then disables the address
    // spin as well, whatever the TS box shows.
    CheckBoxRadioTSEnabled->setEnabled(radio);
    CheckBoxRadioTSEnabledClick();
    SetModified(true);
}

void TKonusCmnFrame::CheckBoxRadioTSEnabledClick()
{
    SetControlEnabled(SpinEditRadioTSAddr,
                      CheckBoxRadioTSEnabled->isChecked() && CheckBoxRadioTSEnabled->isEnabled());
    SetModified(true);
}

#include "pages/granitframe.h"

#include "model/granit.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TGranitFrame::TGranitFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("GranitFrame"));
    auto* common =
        named(new QGroupBox(QStringLiteral("Общие параметры устройств Гранит"), this), "GroupCommon");
    CheckBoxWaitModemAck =
        NewCheckBox(common, "CheckBoxWaitModemAck", QStringLiteral("Ожидать спец. квитанцию от модема"));
    CheckBoxPauseAfterTx =
        NewCheckBox(common, "CheckBoxPauseAfterTx", QStringLiteral("Выдерживать паузу после выдачи в канал"));
    SpinEditPauseAfterTx = NewSpinEdit(common, "SpinEditPauseAfterTx", 10, 60000, 10);
    SpinEditPauseAfterTx->SetIncrement(100);

    auto* master = named(new QGroupBox(QStringLiteral("Параметры для Гранит ПУ"), this), "GroupMaster");
    RadioButtonPersonalPoll =
        named(new QRadioButton(QStringLiteral("Опрос назначается отдельно для каждого устройства"), master),
              "RadioButtonPersonalPoll");
    RadioButtonDisablePoll =
        named(new QRadioButton(QStringLiteral("Опрос отключен для всех устройств"), master),
              "RadioButtonDisablePoll");
    RadioButtonCommonPoll = named(new QRadioButton(QStringLiteral("Общий опрос для всех устройств:"), master),
                                  "RadioButtonCommonPoll");
    SpinEditCmnPollPeriod = NewSpinEdit(master, "SpinEditCmnPollPeriod", 1, 2147483647, 240);
    CheckBoxCmnTSPoll = NewCheckBox(master, "CheckBoxCmnTSPoll", QStringLiteral("Опрос ТС"));
    CheckBoxCmnTITPoll = NewCheckBox(master, "CheckBoxCmnTITPoll", QStringLiteral("Опрос ТИТ"));

    auto* pause = new QHBoxLayout;
    pause->addWidget(CheckBoxPauseAfterTx);
    pause->addWidget(SpinEditPauseAfterTx);
    pause->addWidget(new QLabel(QStringLiteral("мсек"), common));
    pause->addStretch(1);
    auto* commonLayout = new QVBoxLayout(common);
    commonLayout->addWidget(CheckBoxWaitModemAck);
    commonLayout->addLayout(pause);

    auto* commonPoll = new QGridLayout;
    commonPoll->setContentsMargins(24, 0, 0, 0);
    commonPoll->addWidget(
        NewCaption(QStringLiteral("Интервал выдачи команд опроса:"), SpinEditCmnPollPeriod, master), 0, 0);
    commonPoll->addWidget(SpinEditCmnPollPeriod, 0, 1);
    commonPoll->addWidget(new QLabel(QStringLiteral("сек"), master), 0, 2);
    commonPoll->addWidget(CheckBoxCmnTSPoll, 1, 0, 1, 3);
    commonPoll->addWidget(CheckBoxCmnTITPoll, 2, 0, 1, 3);
    commonPoll->setColumnStretch(3, 1);
    auto* masterLayout = new QVBoxLayout(master);
    masterLayout->addWidget(RadioButtonPersonalPoll);
    masterLayout->addWidget(RadioButtonDisablePoll);
    masterLayout->addWidget(RadioButtonCommonPoll);
    masterLayout->addLayout(commonPoll);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Драйвер семейства протоколов Гранит"), this));
    content->addWidget(common);
    content->addWidget(master);
    content->addStretch(1);
    SetStandardLayout(content);

    // The rules follow every change of a box, the ones made while loading included.
    connect(CheckBoxPauseAfterTx, &QCheckBox::toggled, this, [this] { CheckBoxPauseAfterTxClick(); });
    connect(CheckBoxWaitModemAck, &QCheckBox::toggled, this, [this] { CheckBoxWaitModemAckClick(); });
    connect(CheckBoxCmnTSPoll, &QCheckBox::toggled, this, [this] { CheckBoxCmnTSPollClick(); });
    connect(CheckBoxCmnTITPoll, &QCheckBox::toggled, this, [this] { CheckBoxCmnTITPollClick(); });
    for (QRadioButton* radio : {RadioButtonPersonalPoll, RadioButtonDisablePoll, RadioButtonCommonPoll})
        connect(radio, &QRadioButton::toggled, this, [this] { OnRadioPollClick(); });
    for (VclSpinEdit* spin : {SpinEditPauseAfterTx, SpinEditCmnPollPeriod})
        connect(spin, &VclSpinEdit::changed, this, [this] { SetModified(true); });
    TEnterApplies::Install(this, TEnterApplies::Mode::WhileModified,
                           {SpinEditPauseAfterTx, SpinEditCmnPollPeriod});
    UpdatePollControls();
    CheckBoxPauseAfterTxClick();
}

TGranitClients* TGranitFrame::clients() const
{
    return FolderObject<TGranitClients>();
}

void TGranitFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TGranitClients* const clients = this->clients();
    if (!clients)
        return;
    CheckBoxPauseAfterTx->setChecked(clients->IsPauseAfterTxEnabled() && clients->PauseAfterTx() != 0);
    CheckBoxPauseAfterTxClick();
    LoadIntField(SpinEditPauseAfterTx, clients->PauseAfterTx());
    if (clients->MasterEmptyCommonPoll())
        RadioButtonDisablePoll->setChecked(true);
    else if (clients->UsesCommonPoll())
        RadioButtonCommonPoll->setChecked(true);
    else
        RadioButtonPersonalPoll->setChecked(true);
    UpdatePollControls();
    CheckBoxCmnTSPoll->setChecked(clients->MasterCommonPollTS());
    CheckBoxCmnTITPoll->setChecked(clients->MasterCommonPollTIT());
    // A period of 0 leaves the spin showing what it showed.
    if (clients->MasterCommonPollPeriod() != 0)
        LoadIntField(SpinEditCmnPollPeriod, clients->MasterCommonPollPeriod(), 1000);
    CheckBoxWaitModemAck->setChecked(clients->WaitModemAck());
}

void TGranitFrame::ApplyChanges()
{
    TGranitClients* const clients = this->clients();
    if (!clients)
        return;
    // Both numbers are read before anything is stored: a refused one leaves the driver as it was.
    const quint32 pause = ReadIntFieldOf<quint32>(SpinEditPauseAfterTx,
                                                  QStringLiteral("Выдерживать паузу после выдачи в канал"));
    // Stored in every poll mode; milliseconds in 32 bits.
    const quint32 commonPollPeriod =
        ReadIntFieldOf<quint32>(SpinEditCmnPollPeriod, QStringLiteral("Интервал выдачи команд опроса"), 1000);
    clients->SetIsPauseAfterTxEnabled(CheckBoxPauseAfterTx->isChecked() && pause > 0);
    clients->SetPauseAfterTx(pause);
    clients->SetMasterCommonPollPeriod(commonPollPeriod);
    if (RadioButtonPersonalPoll->isChecked()) {
        clients->SetMasterCommonPollTS(false);
        clients->SetMasterCommonPollTIT(false);
        clients->SetMasterEmptyCommonPoll(false);
    } else {
        clients->SetMasterEmptyCommonPoll(RadioButtonDisablePoll->isChecked());
        clients->SetMasterCommonPollTS(CheckBoxCmnTSPoll->isChecked());
        clients->SetMasterCommonPollTIT(CheckBoxCmnTITPoll->isChecked());
    }
    clients->SetWaitModemAck(CheckBoxWaitModemAck->isChecked());
    TPropertyFrame::ApplyChanges();
}

void TGranitFrame::UpdatePollControls()
{
    const bool common = RadioButtonCommonPoll->isChecked();
    SetControlEnabled(SpinEditCmnPollPeriod, common);
    CheckBoxCmnTSPoll->setEnabled(common);
    CheckBoxCmnTITPoll->setEnabled(common);
}

void TGranitFrame::CheckBoxPauseAfterTxClick()
{
    SetControlEnabled(SpinEditPauseAfterTx, CheckBoxPauseAfterTx->isChecked());
    if (CheckBoxPauseAfterTx->isChecked() && CheckBoxWaitModemAck->isChecked())
        CheckBoxWaitModemAck->setChecked(false);
    SetModified(true);
}

void TGranitFrame::CheckBoxWaitModemAckClick()
{
    if (CheckBoxPauseAfterTx->isChecked() && CheckBoxWaitModemAck->isChecked())
        CheckBoxPauseAfterTx->setChecked(false);
    SetModified(true);
}

void TGranitFrame::OnRadioPollClick()
{
    UpdatePollControls();
    SetModified(true);
}

void TGranitFrame::CheckBoxCmnTSPollClick()
{
    if (!CheckBoxCmnTSPoll->isChecked() && !CheckBoxCmnTITPoll->isChecked())
        CheckBoxCmnTITPoll->setChecked(true);
    SetModified(true);
}

void TGranitFrame::CheckBoxCmnTITPollClick()
{
    if (!CheckBoxCmnTSPoll->isChecked() && !CheckBoxCmnTITPoll->isChecked())
        CheckBoxCmnTSPoll->setChecked(true);
    SetModified(true);
}

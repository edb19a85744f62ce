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

// What the period spin shows for a driver that holds no common period: a fresh page's seconds.
constexpr qint64 kDefaultCommonPollSeconds = 240;

} // namespace

// Two boxes of which one, set to trigger while the other is set to it too, sets the other to the opposite.
// The box so forced remembers it: the first box set back before the other is touched gives the other its
// state again, so that a box clicked and clicked back leaves both as they were.
class TCoupledBoxes : public QObject
{
public:
    TCoupledBoxes(QCheckBox* first, QCheckBox* second, bool trigger, QObject* parent)
        : QObject(parent), m_boxes{first, second}, m_trigger(trigger)
    {
        connect(first, &QCheckBox::toggled, this, [this] { follow(0); });
        connect(second, &QCheckBox::toggled, this, [this] { follow(1); });
    }

    // Both boxes as they are now are the user's starting point.
    void Forget() { m_forced[0] = m_forced[1] = false; }

    // Shows the two states given, the rule left out: a page loaded shows what its object holds, never a
    // state the rule made of a box still showing the object before.
    void Show(bool first, bool second)
    {
        m_showing = true;
        m_boxes[0]->setChecked(first);
        m_boxes[1]->setChecked(second);
        m_showing = false;
        Forget();
    }

private:
    void follow(int changed)
    {
        if (m_showing)
            return;
        QCheckBox* box = m_boxes[changed];
        const int other = 1 - changed;
        m_forced[changed] = false;
        if (box->isChecked() == m_trigger && m_boxes[other]->isChecked() == m_trigger) {
            m_boxes[other]->setChecked(!m_trigger);
            m_forced[other] = true;
        } else if (box->isChecked() != m_trigger && m_forced[other]) {
            m_forced[other] = false;
            m_boxes[other]->setChecked(m_trigger);
        }
    }

    QCheckBox* m_boxes[2];
    bool m_trigger;
    bool m_forced[2] = {false, false};
    bool m_showing = false;
};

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

    // The rules follow every change the user makes: the pause and the acknowledgement exclude each other,
    // and at least one poll kind stays checked.
    m_pauseAndAck = new TCoupledBoxes(CheckBoxPauseAfterTx, CheckBoxWaitModemAck, true, this);
    m_pollKinds = new TCoupledBoxes(CheckBoxCmnTSPoll, CheckBoxCmnTITPoll, false, this);
    connect(CheckBoxPauseAfterTx, &QCheckBox::toggled, this, [this] { CheckBoxPauseAfterTxClick(); });
    for (QCheckBox* box : {CheckBoxWaitModemAck, CheckBoxCmnTSPoll, CheckBoxCmnTITPoll})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(true); });
    for (QRadioButton* radio : {RadioButtonPersonalPoll, RadioButtonDisablePoll, RadioButtonCommonPoll}) {
        connect(radio, &QRadioButton::toggled, this, [this] { OnRadioPollClick(); });
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            m_pollModeChosen = true;
            // A common poll polls at least one kind: chosen over a driver that holds none, it starts with TS.
            if (radio == RadioButtonCommonPoll && !CheckBoxCmnTSPoll->isChecked() &&
                !CheckBoxCmnTITPoll->isChecked())
                CheckBoxCmnTSPoll->setChecked(true);
        });
    }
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
    // The acknowledgement wins over a pause held beside it, which is then shown unchecked.
    m_pauseAndAck->Show(clients->IsPauseAfterTxEnabled() && clients->PauseAfterTx() != 0 &&
                            !clients->WaitModemAck(),
                        clients->WaitModemAck());
    LoadIntField(SpinEditPauseAfterTx, clients->PauseAfterTx());
    if (clients->MasterEmptyCommonPoll())
        RadioButtonDisablePoll->setChecked(true);
    else if (clients->UsesCommonPoll())
        RadioButtonCommonPoll->setChecked(true);
    else
        RadioButtonPersonalPoll->setChecked(true);
    UpdatePollControls();
    m_pollKinds->Show(clients->MasterCommonPollTS(), clients->MasterCommonPollTIT());
    // No period held shows a fresh page's, never the one of a driver shown before.
    const quint32 period = clients->MasterCommonPollPeriod();
    LoadIntField(SpinEditCmnPollPeriod, period != 0 ? qint64(period) : kDefaultCommonPollSeconds * 1000,
                 1000);
    m_pollModeChosen = false;
    m_shown = shownNow();
}

TGranitFrame::TShown TGranitFrame::shownNow() const
{
    return {
        CheckBoxPauseAfterTx->isChecked(), SpinEditPauseAfterTx->Text(),    checkedPollMode(),
        CheckBoxCmnTSPoll->isChecked(),    CheckBoxCmnTITPoll->isChecked(), SpinEditCmnPollPeriod->Text()};
}

QRadioButton* TGranitFrame::checkedPollMode() const
{
    for (QRadioButton* radio : {RadioButtonPersonalPoll, RadioButtonDisablePoll, RadioButtonCommonPoll})
        if (radio->isChecked())
            return radio;
    return nullptr;
}

void TGranitFrame::ApplyChanges()
{
    TGranitClients* const clients = this->clients();
    if (!clients)
        return;
    // Both numbers are read before anything is stored: a refused one leaves the driver as it was.
    const quint32 pause = ReadIntFieldOf<quint32>(SpinEditPauseAfterTx,
                                                  QStringLiteral("Выдерживать паузу после выдачи в канал"));
    // Milliseconds in 32 bits.
    const quint32 shownPeriod =
        ReadIntFieldOf<quint32>(SpinEditCmnPollPeriod, QStringLiteral("Интервал выдачи команд опроса"), 1000);
    // Each value stays as held while the controls that edit it show what they showed, and no poll mode is
    // clicked: the pause beside the acknowledgement, the poll kinds and the period of another poll mode
    // are shown only in part.
    if (CheckBoxPauseAfterTx->isChecked() != m_shown.Pause ||
        SpinEditPauseAfterTx->Text() != m_shown.PauseText) {
        clients->SetIsPauseAfterTxEnabled(CheckBoxPauseAfterTx->isChecked() && pause > 0);
        clients->SetPauseAfterTx(pause);
    }
    // Stored in every poll mode once edited; the common poll chosen takes the period it shows.
    const bool commonChosen = RadioButtonCommonPoll->isChecked() && m_shown.PollMode != RadioButtonCommonPoll;
    if (SpinEditCmnPollPeriod->Text() != m_shown.PeriodText || commonChosen)
        clients->SetMasterCommonPollPeriod(shownPeriod);
    // A poll mode the user clicks is stored as shown, also where it is the one already shown.
    if (m_pollModeChosen || CheckBoxCmnTSPoll->isChecked() != m_shown.PollTS ||
        CheckBoxCmnTITPoll->isChecked() != m_shown.PollTIT) {
        if (RadioButtonPersonalPoll->isChecked()) {
            clients->SetMasterCommonPollTS(false);
            clients->SetMasterCommonPollTIT(false);
            clients->SetMasterEmptyCommonPoll(false);
        } else {
            clients->SetMasterEmptyCommonPoll(RadioButtonDisablePoll->isChecked());
            clients->SetMasterCommonPollTS(CheckBoxCmnTSPoll->isChecked());
            clients->SetMasterCommonPollTIT(CheckBoxCmnTITPoll->isChecked());
        }
    }
    clients->SetWaitModemAck(CheckBoxWaitModemAck->isChecked());
    // The page shows what is stored now, held values shown in part included, and later edits are told
    // from it: a box greyed or unchecked never keeps a state the driver no longer holds.
    Reload();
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
    SetModified(true);
}

void TGranitFrame::OnRadioPollClick()
{
    UpdatePollControls();
    SetModified(true);
}

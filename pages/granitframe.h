#pragma once

#include "editor/propertyframe.h"

#include <QString>

class QCheckBox;
class QRadioButton;
class TCoupledBoxes;
class TGranitClients;
class VclSpinEdit;

// The Granit driver of a controller: the settings its Granit devices share, the pause after transmission
// or the wait for the modem's acknowledgement (never both), and how the polled devices are polled: each by
// its own periods, not at all, or by one common poll. What the page shows only in part (a pause held beside
// the acknowledgement, poll kinds or a period of 0 held with another poll mode) stays as held until the
// user changes the controls that edit it; a poll mode clicked is stored as shown.
class TGranitFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TGranitFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // The period and the two poll kinds are enabled exactly when the common poll is chosen.
    void UpdatePollControls();

    QCheckBox* CheckBoxWaitModemAck;
    QCheckBox* CheckBoxPauseAfterTx;
    VclSpinEdit* SpinEditPauseAfterTx;
    QRadioButton* RadioButtonPersonalPoll;
    QRadioButton* RadioButtonDisablePoll;
    QRadioButton* RadioButtonCommonPoll;
    VclSpinEdit* SpinEditCmnPollPeriod;
    QCheckBox* CheckBoxCmnTSPoll;
    QCheckBox* CheckBoxCmnTITPoll;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TGranitClients* clients() const;
    void CheckBoxPauseAfterTxClick();
    void OnRadioPollClick();
    QRadioButton* checkedPollMode() const;

    TCoupledBoxes* m_pauseAndAck;
    TCoupledBoxes* m_pollKinds;
    // The controls as the driver was shown with them, to tell an edit from one undone.
    struct TShown
    {
        bool Pause = false;
        QString PauseText;
        QRadioButton* PollMode = nullptr;
        bool PollTS = false;
        bool PollTIT = false;
        QString PeriodText;
    } m_shown;
    TShown shownNow() const;
    bool m_pollModeChosen = false;
};

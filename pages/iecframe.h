#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class TIecClients;
class VclSpinEdit;

// The IEC 60870-5 driver of a controller: its work schedule, an active and a passive period, the pause
// when nothing changes and the time kept for TU commands, all shown in seconds.
class TIecFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TIecFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // The four times are enabled exactly when the schedule is on.
    void UpdateControls();

    QCheckBox* CheckBoxPeriodicalQuery;
    VclSpinEdit* SpinEditActivePeriod;
    VclSpinEdit* SpinEditPassivePeriod;
    VclSpinEdit* SpinEditSleepPeriod;
    VclSpinEdit* SpinEditTuWorkTime;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TIecClients* clients() const;
};

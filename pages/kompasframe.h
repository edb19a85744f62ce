#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class TKompasProps;
class VclSpinEdit;

// The KOMPAS TM 1.1 driver of a controller: its operating mode and the period of its state queries.
class TKompasFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TKompasFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QRadioButton* PollModeCheck;
    QCheckBox* CheckBoxQSPeriod;
    VclSpinEdit* SpinEditQSPeriod;
    QLabel* LabelSeconds;
    QCheckBox* CheckBoxListenOnIEC104;
    QRadioButton* ListenModeCheck;
    QRadioButton* SimulateModeCheck;

private:
    void TSEditChange();
    void CheckBoxQSPeriodClick();
    void OnModify();

    // The bound driver, looked up on every use: the window unbinds the page when the folder goes.
    TKompasProps* kompas() const;
};

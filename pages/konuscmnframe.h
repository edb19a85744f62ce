#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class TKonusDevices;
class VclSpinEdit;

// The settings all Konus KPs of a controller share: the radio channel with its RTS line and its TS of
// answers, and the start and stop of polling by the server's commands.
class TKonusCmnFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TKonusCmnFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QCheckBox* CheckBoxUseRadio;
    VclSpinEdit* SpinEditActiveState;
    VclSpinEdit* SpinEditTransmitPause;
    QCheckBox* CheckBoxRadioTSEnabled;
    VclSpinEdit* SpinEditRadioTSAddr;
    QCheckBox* CheckBoxListenOnIEC104;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TKonusDevices* devices() const;
    void OnModify();
    void CheckBoxUseRadioClick();
    void CheckBoxRadioTSEnabledClick();
};

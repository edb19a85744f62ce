#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKompasDevice;
class TKompasProps;
class VclSpinEdit;

// One device polled by the KOMPAS TM 1.1 driver: address, name, group counts, poll periods, the suspension
// of polling, remote control and the device's block for the data server. Opens the device's dialogs.
class TKompasDeviceFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TKompasDeviceFrame(QWidget* parent = nullptr);

    QWidget* GetNameControl() const override;
    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* AddressEdit;
    QLineEdit* NameEdit;
    QCheckBox* DisableCheck;
    QGroupBox* GroupBoxData;
    QLineEdit* GroupTSEdit;
    QLineEdit* GroupTITEdit;
    QLineEdit* GroupTIIEdit;
    QLabel* LabelTimeouts;
    QLineEdit* TimeoutTSEdit;
    QLineEdit* TimeoutTITEdit;
    QLineEdit* TimeoutTIIEdit;
    QGroupBox* GroupBoxSuspend;
    QLineEdit* SuspendCountEdit;
    QLineEdit* SuspendTimeEdit;
    QLineEdit* DeadbandEdit;
    QLineEdit* OnlineTimeEdit;
    QLabel* LabelBlock;
    QLineEdit* BlockEdit;
    QLabel* LabelBlockCount;
    QLineEdit* BlockCountEdit;
    QGroupBox* GroupBoxTu;
    QLineEdit* NumGroupsTuEdit;
    QLineEdit* WriteTimeoutEdit;
    QCheckBox* CheckBoxMtsAfterTu;
    VclSpinEdit* SpinEditTuArrayPause;
    QPushButton* ButtonTuPuNu;
    QCheckBox* CheckBoxPUNU;
    QPushButton* Button3;

private:
    void AddressEditChange();
    void CheckBoxPUNUClick();
    void CheckBoxMtsAfterTuClick();
    void Button3Click();
    void ButtonTuPuNuClick();
    // Applies pending edits the way the Apply button does; a failure raises and stops the caller.
    void applyFirst();
    // The bound device and its driver, looked up on every use: the window unbinds the page when the folder
    // goes.
    TKompasDevice* device() const;
    TKompasProps* driver() const;
};

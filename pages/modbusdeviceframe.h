#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TModbusDevice;

// A Modbus RTU device of a controller: its address, the longest message it takes and whether it is
// polled at all.
class TModbusDeviceFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TModbusDeviceFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* AddressEdit;
    QLineEdit* MaxCountEdit;
    QCheckBox* DisableCheck;
    QPushButton* Button3;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TModbusDevice* device() const;
    void MaxCountEditChange();
};

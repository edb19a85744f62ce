#pragma once

#include "editor/propertyframe.h"

class QLineEdit;
class QRadioButton;
class TModbusSubscription;

// One subscription of a Modbus RTU device: a run of the device's coils or holding registers copied into
// the controller's local memory, whose size in bytes the page shows as the count is typed.
class TModbusSubscrFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TModbusSubscrFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // Shows the size of the local area for the count and the object type the controls hold.
    void UpdateSourceCount();

    QRadioButton* CoilCheck;
    QRadioButton* RegisterCheck;
    QLineEdit* StartingAddressEdit;
    QLineEdit* CountEdit;
    QLineEdit* SourceAddressEdit;
    QLineEdit* SourceCountEdit;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TModbusSubscription* subscription() const;
    void Label2Click();
    void SourceAddressEditChange();
};

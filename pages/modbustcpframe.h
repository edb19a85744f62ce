#pragma once

#include "editor/propertyframe.h"

class QLineEdit;
class QTabWidget;
class QWidget;
class RadioGroup;
class TModbusTCPDevice;
class VclSpinEdit;

// A Modbus TCP device of a controller: where it is reached, how it is polled and the internal channel
// addresses its values go to.
class TModbusTCPFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TModbusTCPFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* pg1;
    QWidget* tsProto;
    QWidget* tsAddress;
    RadioGroup* rgMasterSlave;
    QLineEdit* edIP_Address;
    QLineEdit* edIP_Port;
    VclSpinEdit* spDeviceAddress;
    VclSpinEdit* seAnsTimeout;
    VclSpinEdit* seReqPeriod;
    VclSpinEdit* spTsCount;
    VclSpinEdit* seTSAddress;
    VclSpinEdit* seVAK_LinkUP;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TModbusTCPDevice* device() const;
    void OnModify();
};

#pragma once

#include "editor/propertyframe.h"

class QComboBox;
class RadioGroup;
class TCommProps;

// The serial port of a controller: baud rate, data bits, parity, stop bits and flow control.
class TCommFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TCommFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QComboBox* BaudRateCombo;
    RadioGroup* BitCountGroup;
    RadioGroup* ParityGroup;
    RadioGroup* StopBitsGroup;
    RadioGroup* FlowCtlGroup;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TCommProps* comm() const;
    void BaudRateComboChange();
};

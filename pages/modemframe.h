#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class TModemProps;
class VclSpinEdit;

// The modem of a controller: address, time-outs, the trace output, the restart on missing data and the
// periodic level query.
class TModemFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TModemFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* AddressEdit;
    QLineEdit* ReadTimeoutEdit;
    QLineEdit* ActivityTimeoutEdit;
    QGroupBox* TraceGroup;
    QCheckBox* TraceOutputCheck;
    QCheckBox* TraceInputCheck;
    QCheckBox* TraceFunCodesCheck;
    QCheckBox* CBUseTimeoutFn2;
    VclSpinEdit* SpinTimeoutFn2;
    QCheckBox* CheckBoxEnableLevelQuery;
    VclSpinEdit* SpinEditLevelAddr;
    VclSpinEdit* SpinEditLevelQueryPeriod;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TModemProps* modem() const;
    void OnModify();
    void CBUseTimeoutFn2Click();
    void CheckBoxEnableLevelQueryClick();
};

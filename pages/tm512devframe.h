#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QWidget;
class TSvcGrid;
class TTM512Device;
class TTabChangeApply;
class VclSpinEdit;

// A TM512 device of a controller: the receive or transmit mode with its time-outs, modem option and send
// period, the stop conditions of the transmit mode, the TS and TIT group ranges and the service channels.
class TTM512DevFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TTM512DevFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheetGroups;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButtonRxMode;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    QCheckBox* CheckBoxNoModemProtoRx;
    QRadioButton* RadioButtonTxMode;
    QCheckBox* CheckBoxNoModemProtoTx;
    VclSpinEdit* SpinEditSendPeriod;
    QCheckBox* CheckBoxStopOnPu;
    VclSpinEdit* SpinEditIecWait;
    QCheckBox* CheckBoxStopOnTs;
    VclSpinEdit* SpinEditTsCondAddress;
    VclSpinEdit* SpinEditTsCondValue;
    QCheckBox* CheckBoxTsEnable;
    VclSpinEdit* SpinEditTsGrpCount;
    VclSpinEdit* SpinEditTsStartAddr;
    QLabel* LabelTsLastAddr;
    QCheckBox* CheckBoxTitEnable;
    VclSpinEdit* SpinEditTitGrpCount;
    VclSpinEdit* SpinEditTitStartAddr;
    QLabel* LabelTitLastAddr;
    TSvcGrid* SvcGrid;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label14;
    QLabel* Label15;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TTM512Device* device() const;
    // The group tab's caption from the counts the device holds (not the controls).
    void UpdateGroupsCaption();
    void OnModify();
    void OnModeChange();
    void OnModemProtoClick();
    void OnIecStopEnable();
    void CheckBoxStopOnTsClick();
    void CheckBoxTsEnableClick();
    void CheckBoxTitEnableClick();
    void OnTsGrpChange();
    void OnTitGrpChange();

    TTabChangeApply* m_tabs;
};

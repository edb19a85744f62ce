#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QWidget;
class TGridFrame;
class TReserveRoleBox;
class TSvcGrid;
class TTM800ADevice;
class TTM800ASCycles;
class TTabChangeApply;
class VclSpinEdit;

// A TM800A device of a controller: time-outs, the modem option and the send period, the receive and send
// subcycles (TS and TIT ones in grids of their own), the service channels and the reserve role.
class TTM800ADevFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TTM800ADevFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheetTsGroups;
    QWidget* TabSheetTitGroups;
    QWidget* TabSheet3;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    QCheckBox* CheckBoxNoModemProto;
    VclSpinEdit* SpinEditSendPeriod;
    QLabel* Label18;
    QLabel* Label19;
    TGridFrame* GridTsRecvSubcycle;
    TGridFrame* GridTitRecvSubcycle;
    TGridFrame* GridTsSendSubcycle;
    TGridFrame* GridTitSendSubcycle;
    TSvcGrid* SvcGrid;
    TReserveRoleBox* ReserveBox;
    QRadioButton* RadioButtonReserveDisabled;
    QRadioButton* RadioButtonReserveMaster;
    QRadioButton* RadioButtonReserveSlave;
    VclSpinEdit* SpinEditReserveEnablePause;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TTM800ADevice* device() const;
    // TS subcycles into the TS grid, TIT ones into the TIT grid, each in collection order.
    void FillCycleGrids(const TTM800ASCycles& cycles, TGridFrame* tsGrid, TGridFrame* titGrid);
    // Both grids into cycles (TS subcycles first), only when both hold nothing but valid rows.
    void ParseCycleGrids(TTM800ASCycles& cycles, TGridFrame* tsGrid, TGridFrame* titGrid);
    void OnModify();
    void OnModemProtoClick();
    void OnReserveChange();

    TTabChangeApply* m_tabs;
};

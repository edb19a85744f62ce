#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;
class TGridFrame;
class TReserveRoleBox;
class TSvcGrid;
class TTK113;
class TTK113Groups;
class TTabChangeApply;
class VclSpinEdit;

// The TK113 driver of a controller: time-outs and options, the TS, TIT and TII groups polled from the KPs,
// the TU table with the kind of TU equipment, the service channel addresses and the reserve role.
class TTk113Frame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TTk113Frame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheetTsGroups;
    QWidget* TabSheetTitGroups;
    QWidget* TabSheetTIIGroups;
    QWidget* TabSheetTuGroups;
    QWidget* TabSheet3;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    QCheckBox* CheckBoxNoModemProto;
    QCheckBox* CheckBoxIgnoreDevTime;
    TGridFrame* GridTsGroup;
    TGridFrame* GridTitGroup;
    TGridFrame* GridFrameTII;
    QRadioButton* RadioButtonDecontTu;
    QRadioButton* RadioButtonTk112Tu;
    TGridFrame* GridFrameTu;
    TSvcGrid* SvcGrid;
    TReserveRoleBox* ReserveBox;
    VclSpinEdit* SpinEditReserveEnablePause;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TTK113* tk113() const;
    void OnModify();
    void OnReserveChange();
    void FillGroupGrid(const TTK113Groups& groups, TGridFrame* grid);
    void ParseGroupGrid(TTK113Groups& groups, TGridFrame* grid, const QString& tableName);
    void FillTuTable();
    void ParseTuTable();
    void FillSvcGrid();
    void ReadSvcGrid();

    TTabChangeApply* m_tabs;
};

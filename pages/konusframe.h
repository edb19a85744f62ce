#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TGridFrame;
class TKonus;
class TKonusGroups;
class TSvcGrid;
class TTabChangeApply;
class VclSpinEdit;

// One Konus KP: its address, time-outs and data degradation period, the modem-protocol option, the TS,
// TIT and TU blocks with the channel address each feeds, and the service channel addresses.
class TKonusFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TKonusFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheetTsGroups;
    QWidget* TabSheetTitGroups;
    QWidget* TabSheetTuGroups;
    QWidget* TabSheet3;
    VclSpinEdit* SpinEditKpAddr;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    VclSpinEdit* SpinEditDataTopicalTime;
    QCheckBox* CheckBoxNoModemProto;
    QLabel* LabelModemOfByRadio;
    TGridFrame* GridTsGroup;
    TGridFrame* GridTitGroup;
    TGridFrame* GridFrameTu;
    TSvcGrid* SvcGrid;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TKonus* konus() const;
    void OnModify();
    void FillGroupGrid(const TKonusGroups& groups, TGridFrame* grid);
    void ParseGroupGrid(TKonusGroups& groups, TGridFrame* grid);

    TTabChangeApply* m_tabs;
    // The device was shown over the radio channel: the modem protocol box is disabled and shown off.
    bool m_modemOptionByRadio = false;
};

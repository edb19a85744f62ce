#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QTabWidget;
class TGridFrame;
class TKonusPuPu;
class TKonusPuPuGrp;
class TSvcGrid;
class TTabChangeApply;
class VclSpinEdit;

// The Konus PU-PU link of a controller: time-outs, the start and stop by the server's commands, the TS
// and TIT word groups (first word, number of words, channel address) and the service channel addresses.
class TKonusPuPuFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TKonusPuPuFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheetTsGroups;
    QWidget* TabSheetTitGroups;
    QWidget* TabSheet3;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    QCheckBox* CheckBoxListenOnIec104;
    TGridFrame* GridTsGroup;
    TGridFrame* GridTitGroup;
    TSvcGrid* SvcGrid;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TKonusPuPu* pupu() const;
    void OnModify();
    void FillGroupGrid(const TKonusPuPuGrp& groups, TGridFrame* grid);
    void ParseGroupGrid(TKonusPuPuGrp& groups, TGridFrame* grid);

    TTabChangeApply* m_tabs;
};

#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class TGranitClient;
struct TGranitStartAddresses;
class TPeriodEditor;
class TTabChangeApply;
class VclSpinEdit;

// A Granit device on the KP side (the controller answers as a Granit KP): protocol, address, incoming
// meander and preamble, the option bits with the TS inversion, and the TS and TIT start addresses. The
// time-outs, poll periods and the other two start addresses are on the form without being shown; they
// still load and store the device's values.
class TGranitKPFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TGranitKPFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // Each period's spin and unit are enabled exactly when its box is checked and enabled.
    void UpdateControls();
    // Raises the message of the first framing text that cannot be stored; stores nothing.
    void CheckHexFields() const;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheet2;

    QComboBox* ComboBoxProto;
    VclSpinEdit* SpinEditAddr;
    QLineEdit* EditMeandrIn;
    QLineEdit* EditMeandrOut;
    QLineEdit* EditPreamble;
    QCheckBox* CheckBoxNoModemProto;
    QCheckBox* CheckBoxBytesRevers;
    QCheckBox* CheckBoxTSInversion;
    QCheckBox* CheckBoxTsAddr;
    VclSpinEdit* SpinEditTsAddr;
    QCheckBox* CheckBoxTitAddr;
    VclSpinEdit* SpinEditTitAddr;

    // Never shown.
    VclSpinEdit* SpinEditLinkTimeout;
    VclSpinEdit* SpinEditTimeout;
    QGroupBox* GroupBoxPoll;
    QCheckBox* CheckBoxEnablePoll;
    VclSpinEdit* SpinEditPollTime;
    QComboBox* ComboBoxTimeDiv;
    QCheckBox* CheckBoxEnableTitPoll;
    VclSpinEdit* SpinEditTitPollTime;
    QComboBox* ComboBoxTitTimeDiv;
    QCheckBox* CheckBoxOnlineAddr;
    VclSpinEdit* SpinEditOnlineAddr;
    QCheckBox* CheckBoxTuAddr;
    VclSpinEdit* SpinEditTuAddr;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TGranitClient* client() const;
    TGranitStartAddresses startAddresses() const;

    TPeriodEditor* m_tsPeriod;
    TPeriodEditor* m_titPeriod;
    TTabChangeApply* m_tabs;
    // The list shows any protocol but retranslation as the shield protocol: until the user chooses one,
    // the device keeps the protocol it holds.
    bool m_protoChosen = false;
};

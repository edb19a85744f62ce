#pragma once

#include "editor/propertyframe.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class RadioGroup;
class TAddrMapFrame;
class TGranitClient;
class TGranitClients;
struct TGranitStartAddresses;
class TPeriodEditor;
class TTabChangeApply;
class VclSpinEdit;

// A Granit device that the controller polls: protocol, address, time-outs, hexadecimal framing texts, work
// mode, poll periods, IEC start addresses, TU type and the regrouping of AFBs for TS and TIT. The common
// settings of the controller's Granit driver (polling disabled for all devices, or one common poll) force
// the work mode and switch the device's own poll periods off.
class TGranitClientFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TGranitClientFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // The enable rules of the work mode, the poll periods and the sporadic option.
    void UpdateControls();
    // Raises the message of the first framing text that cannot be stored; stores nothing.
    void CheckHexFields() const;

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheet2;
    QWidget* TabSheet1;

    QComboBox* ComboBoxProto;
    VclSpinEdit* SpinEditLinkTimeout;
    VclSpinEdit* SpinEditAddr;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditRetries;
    QLineEdit* EditMeandrIn;
    QLineEdit* EditMeandrOut;
    QLineEdit* EditPreamble;
    QCheckBox* CheckBoxNoModemProto;
    QCheckBox* CheckBoxBytesRevers;
    QCheckBox* CheckBoxSporadicGranit;

    QGroupBox* GroupBoxWorkMode;
    QRadioButton* RadioButtonQueryState;
    QRadioButton* RadioButtonQueryMeandr;
    QRadioButton* RadioButtonDisableQuery;
    QRadioButton* RadioButtonListen;

    QGroupBox* GroupBoxPoll;
    QCheckBox* CheckBoxEnablePoll;
    VclSpinEdit* SpinEditPollTime;
    QComboBox* ComboBoxTimeDiv;
    QCheckBox* CheckBoxEnableTitPoll;
    VclSpinEdit* SpinEditTitPollTime;
    QComboBox* ComboBoxTitTimeDiv;
    QLabel* LabelDisabledPollInfo;

    QCheckBox* CheckBoxOnlineAddr;
    VclSpinEdit* SpinEditOnlineAddr;
    QCheckBox* CheckBoxTsAddr;
    VclSpinEdit* SpinEditTsAddr;
    QCheckBox* CheckBoxTitAddr;
    VclSpinEdit* SpinEditTitAddr;
    QCheckBox* CheckBoxTuAddr;
    VclSpinEdit* SpinEditTuAddr;

    RadioGroup* RadioGroupTuType;
    QCheckBox* CheckBoxAllowOfflineTU;
    QCheckBox* CBAfbTS;
    QTableWidget* GridAfbTS;
    QCheckBox* CBAfbTIT;
    TAddrMapFrame* GridAfbTIT;
    // The group hint of the AFB grids: a label raised over the page next to the cell.
    QLabel* FGroupHint;

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The bound object and its collection, looked up on every use: the window unbinds the page when the
    // folder goes.
    TGranitClient* client() const;
    TGranitClients* clients() const;
    // Polling disabled for all devices, or a common poll in force, by the device's collection.
    bool pollDisabledForAll() const;
    bool commonPollInForce() const;
    // The protocol an apply stores: the one chosen in the list, else the one the device holds.
    int protoToStore() const;
    TGranitStartAddresses startAddresses() const;

    void buildProtocolTab();
    void buildAddressTab();
    void buildExtraTab();
    void loadWorkMode();
    void showCommonPollIndication();
    void storeAfbMapTS();
    void loadAfbMapTI();
    void storeAfbMapTI();

    void OnModeSelect();
    void OnProtoChange();
    void ShowTsGroupHint(int column);
    void ShowTitGroupHint(const QModelIndex& cell);
    void showHintAt(const QString& text, const QPoint& anchor, bool belowCentred);
    void hideGroupHint();
    void sanitiseTsCells();
    void sanitiseTitCells();
    void clearSelectedTsCells();
    void gridFocusChanged(QWidget* now);

    // The TS groups as the device held them when it was shown, what the cells showed of them, and the cells
    // edited since: a cell left as shown (or typed back to it) stores what the device held, whatever the
    // grid could show of it (the cell under AFB 0 shows nothing); Delete empties a cell as an edit.
    std::array<qint32, 16> m_heldTsGroups{};
    std::array<bool, 16> m_tsGroupEdited{};
    std::array<QString, 16> m_shownTsGroups;
    bool m_loadingTsGroups = false;
    // Controls that show a value of the device only in part (a protocol beyond the list, work mode or TU
    // bits that exclude each other): until the user chooses in them, the device keeps what it holds.
    bool m_protoChosen = false;
    bool m_workModeChosen = false;
    bool m_tuTypeChosen = false;
    // The sporadic option as shown or last stored: shown only for Гранит itself, it stays as held until
    // the box or the protocol is changed.
    bool m_shownSporadic = false;
    // The work-mode radio buttons show the device's own bits, not a mode forced on it.
    bool m_workModeShownFromBits = false;
    TPeriodEditor* m_tsPeriod;
    TPeriodEditor* m_titPeriod;
    TTabChangeApply* m_tabs;
};

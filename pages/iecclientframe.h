#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class RadioGroup;
class TAddrMapFrame;
class TIecClient;
class TPeriodEditor;
class TSvcGrid;
class TTabChangeApply;
class VclSpinEdit;

// One IEC 60870-5 link of a controller: the controller's role on it (КП or ПУ) and the protocol
// (101 on a serial line, 104 over TCP/IP), which decide the controls shown; field sizes, 104 timers and
// windows, the two address maps, the service channels, the event queues, options, the generated
// link-state TS and the polls of the ПУ role. Most options are stored only while their box is shown.
class TIecClientFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TIecClientFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* tsProto;
    QWidget* TabSheet3;
    QWidget* TabSheet5;
    QWidget* TabSheet9;
    QWidget* TabSheet7;
    QWidget* TabSheetPolls;

    // "Протокол"
    RadioGroup* ModeGroup;
    QGroupBox* GroupBox4;
    QTabWidget* ProtocolGroup;
    VclSpinEdit* SpinEditIec101CommonAddr;
    QComboBox* COMPortCB;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditRetries;
    QCheckBox* CheckBoxEnableSuspend;
    VclSpinEdit* SpinEditSuspendTime;
    QLineEdit* IPEdit;
    QLineEdit* PortEdit;
    VclSpinEdit* SpinEditIec104CommonAddr;
    QTabWidget* PageControl1;
    QComboBox* FldCmnCombo;
    QComboBox* FldObjCombo;
    QComboBox* FldCotCombo;
    QComboBox* FldLnkCombo;
    QLabel* LabelChannelAddr;
    VclSpinEdit* SpinEditIecConnectionWait;
    VclSpinEdit* SpinEditIecAckTimeout;
    VclSpinEdit* SpinEditIecAckSend;
    VclSpinEdit* SpinEditIecTestTime;
    VclSpinEdit* SpinEditIecWindowK;
    VclSpinEdit* SpinEditIecWindowW;

    // "Адреса"
    TAddrMapFrame* AddrMap;
    QCheckBox* CheckBoxEnableMasterData;
    TAddrMapFrame* AddrMapFrameOut;
    TSvcGrid* SvcGrid;
    QLabel* LabelIAH;

    // "Хранение событий" (never shown: it carries the queue settings from loading to storing)
    QComboBox* ComboBoxTS;
    QComboBox* ComboBoxTIT;
    QComboBox* ComboBoxTII;
    QComboBox* ComboBoxGPoll;
    QComboBox* ComboBoxCPoll;
    VclSpinEdit* SpinEditTS;
    VclSpinEdit* SpinEditTIT;
    VclSpinEdit* SpinEditTII;
    VclSpinEdit* SpinEditGPoll;
    VclSpinEdit* SpinEditCPoll;

    // "Дополнительно"
    QCheckBox* CheckBoxIec104Stop101;
    QCheckBox* CheckBoxStopIec101Poll;
    QCheckBox* CheckBoxForceSendAck;
    QCheckBox* CheckBoxRetransmitEI;
    QCheckBox* CheckBoxGenerateEIOnReset;
    QCheckBox* CBReserveConnection;
    QGroupBox* GBReserveConnection;
    QLineEdit* IPEditReserve;
    QLineEdit* PortEditReserve;
    QCheckBox* CheckBoxStopOnIec104Offline;
    QCheckBox* CheckBoxDisconnectByAist;
    QCheckBox* CheckBoxDisconnectByTK113;
    QCheckBox* CheckBoxDisconnectByTM800A;
    QCheckBox* CheckBoxGenerateTs;
    QGroupBox* GroupBoxGenTs;
    VclSpinEdit* SpinEditGenTsAddr;
    VclSpinEdit* SpinEditGenTsVal;
    VclSpinEdit* SpinEditGenTsPause;
    QCheckBox* CheckBoxGenerateReserveTs;
    VclSpinEdit* SpinEditGenReserveTsAddr;
    VclSpinEdit* SpinEditGenReserveTsVal;
    VclSpinEdit* SpinEditGenReserveTsPause;
    QLabel* LabelGenReserveTs;

    // "Преобразования"
    QCheckBox* CheckBoxTsInversion;

    // "Опросы данных"
    QCheckBox* CheckBoxPollOnStart;
    QCheckBox* CheckBoxPollOnConnect;
    QCheckBox* CheckBoxEnablePoll;
    VclSpinEdit* SpinEditPollTime;
    QComboBox* ComboBoxTimeDiv;
    QCheckBox* CheckBoxEnableCounterPoll;
    VclSpinEdit* SpinEditCounterPollTime;
    QComboBox* ComboBoxCounterTimeDiv;
    RadioGroup* RadioGroup1;

    void UpdateControls();
    void UpdateGenTsControls();

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TIecClient* client() const;
    bool isSlave() const;
    bool isLan() const;
    // A field on the protocol tab not chosen stays out of sight when refused: its name says on which tab.
    QString protocolFieldLabel(const QWidget* field, const QString& label) const;
    quint16 readPort() const;

    void IPEditChange();
    void OnModify();
    void ProtocolGroupChange();
    void CommonAddrChange(VclSpinEdit* changed, VclSpinEdit* other);
    void CheckBoxEnableSuspendClick();
    void CheckBoxEnableMasterDataClick();
    void ComboBoxTSChange(QComboBox* combo);

    bool IsIec101FieldSizes() const;
    bool IsIec104FieldSizes() const;
    void SetFieldSizes(int cmn, int obj, int cot, int lnk);
    void ResetQueueParams();
    void QueueParamsToControls();
    void QueueParamsFromControls();
    // The event-queue rows as they stand, to tell whether anything changed them since loading.
    QStringList queueRows() const;
    void Iec104ParamsToControls();
    void Iec104ParamsFromControls();

    TTabChangeApply* m_tabs;
    TPeriodEditor* m_poll;
    TPeriodEditor* m_counterPoll;
    QList<QWidget*> m_masterOnly;
    bool m_mirroring = false;
    // The user clicked an item of the role or of the poll choice since the link was shown: the item clicked
    // is stored as shown, also where it is the one the link's bits showed (both role bits or neither, both
    // poll bits), which are kept only while nobody chooses.
    bool m_roleChosen = false;
    bool m_pollChosen = false;
    // The period boxes as loaded: the box shows a flag only beside a period, so a flag held with a period of
    // 0 stays until the box is changed.
    bool m_pollLoadedChecked = false;
    bool m_counterPollLoadedChecked = false;
    QStringList m_loadedQueueRows;
};

#pragma once

#include "editor/propertyframe.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QWidget;
class TAist;
class TAistAddressEntry;
class TAistAddressMap;
class TSvcGrid;
class TTervix;
class VclSpinEdit;

// The AIST protocol block of a controller: its mode, timing, service channels and the two address maps,
// each edited as text, one line per entry:
//   S: <AIST address>[.<bit>] = <source> [, I]      a bit, optionally inverted
//   T: <AIST address> = <source> [, R1..R4]         a word, optionally converted
// followed by an optional comment after "'".
class TAistPropertyFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TAistPropertyFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // The line of an entry; empty for the kinds that have no line form (none, sum, difference).
    static QString EntryToText(const TAistAddressEntry& entry);
    // Fills a new entry from its line; raises with the message the user sees when the line is bad.
    static void ParseEntry(const QString& line, TAistAddressEntry& entry);

    QTabWidget* PageControl1;
    VclSpinEdit* SpinEditRecvTimeout;
    VclSpinEdit* SpinEditMaxParamTx;
    QRadioButton* ServerCheck;
    QRadioButton* ClientCheck;
    QRadioButton* RadioButtonBoth;
    QLabel* LabelICAtoAIST;
    QLabel* LabelAISTtoICA;
    QPlainTextEdit* Memo;
    QPlainTextEdit* MemoRecv;
    QPlainTextEdit* Memo2;
    TSvcGrid* SvcGrid;
    QLabel* LabelIAH;
    QCheckBox* CheckBoxListenOnIEC104;

private:
    // The edited block: the folder stands for the controller.
    TTervix* tervix() const;
    void MemoChange();
    void OnChange();
    void OnModify();
    void updateMemos();
    // The lines of a map as the memo holds them, before any is cut for the view.
    static QString MemoText(const TAistAddressMap& map);
    void fillMemo(QPlainTextEdit* memo, const TAistAddressMap& map);
    void parseMemo(const QPlainTextEdit* memo, TAistAddressMap& map) const;

    bool m_loading = false;
    // The text of the service cell whose editor opened last.
    QString m_svcEditText;
};

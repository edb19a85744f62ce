#pragma once

#include "editor/propertyframe.h"
#include "model/aist.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QWidget;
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
    // A map as its memo showed it: the entries held, the memo's text, and the entry each line showed
    // (none where the lines do not say which). A line left as shown stores its entry as held, also one the
    // page would refuse or show only in part; a line is checked once edited.
    struct TShownMap
    {
        TAistAddressMap Held;
        QString Text;
        std::vector<int> LineEntries;
    };

    // The lines of a map as the memo holds them, before any is cut for the view.
    static QString MemoText(const TAistAddressMap& map);
    static void fillMemo(QPlainTextEdit* memo, const TAistAddressMap& map, TShownMap& shown);
    static void parseMemo(const QPlainTextEdit* memo, const TShownMap& shown, TAistAddressMap& map);

    bool m_loading = false;
    TShownMap m_shownMap;
    TShownMap m_shownMapRecv;
    // The link-state channel as held when shown or last applied, and its cell's text: the cell shows a
    // switched-off channel as unassigned, and left so the channel stays as held.
    quint32 m_heldLinkState = 0;
    bool m_heldLinkStateEnabled = false;
    QString m_shownLinkState;
    // The text of the service cell whose editor opened last.
    QString m_svcEditText;
};

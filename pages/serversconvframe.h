#pragma once

#include "editor/propertyframe.h"
#include "model/conversions.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TTabChangeApply;
class TTervix;

// The signal conversions of a controller: the conversions available (input range to engineering range)
// and which conversion each range of TIT channels uses. Both tables are edited as working copies and
// written into the controller in one step; a tester converts a value either way with any conversion.
class TServersConvFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TServersConvFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QTabWidget* Pages;
    QWidget* TabSheetChanTable;
    QLabel* LabelIAH;
    QTableWidget* GridChan;
    QWidget* TabSheetConvTable;
    QLabel* LabelIr;
    QLabel* LabelEu;
    QTableWidget* GridConv;
    QGroupBox* GroupBox1;
    QComboBox* ComboBoxConvTest;
    QLineEdit* EditValIr;
    QLineEdit* EditValEU;
    QLineEdit* EditIR;
    QLineEdit* EditEU;

private:
    void fillConvGrid();
    void fillChanGrid();
    void fillTester();
    void gridEdited(QTableWidget* grid, int row, int col, const QString& text);
    void rowSelected(QTableWidget* grid, int row);
    void ComboBoxConvTestChange();
    void EditValIrChange();
    void EditValEUChange();
    const TConversionEntry* testedConversion() const;
    void parseConversions(TConversionList& parsed);
    void confirmChangedChannels(const TConversionList& parsed) const;
    void parseChannels(TChannelConvTable& parsed);

    // FController: the bound controller, looked up on every use (the window unbinds the page when the
    // folder goes).
    TTervix* controller() const;

    TConversionList FConversions;
    TChannelConvTable FChannels;
    QString FEditText;
    TTabChangeApply* m_tabs;
};

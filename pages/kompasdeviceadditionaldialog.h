#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;
class TKompasDevice;

// Further settings of a KOMPAS device: which TS objects are inverted, which TS object reports the result
// of each remote-control object, and two compatibility flags.
class TKompasDeviceAdditionalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TKompasDeviceAdditionalDialog(QWidget* parent = nullptr);

    void LoadDevice(const TKompasDevice& device);
    // Writes the grids and the flags into the device; call after OK, which has checked every link.
    void StoreDevice(TKompasDevice& device) const;

    // A link as the grid shows it: empty for 0, "group.bit" while groups are shown, else the number.
    QString FormatTuLink(qint32 value) const;
    // Empty text is 0; "g.n" is group g (not 0) and bit n (1..8); anything else a plain integer.
    qint32 ParseTuLink(const QString& text) const;

    QTableWidget* TsInversionGrid;
    QTableWidget* TuGrid;
    QCheckBox* ShowGroupsCheck;
    QCheckBox* NoTsArrayCheck;
    QCheckBox* PunuCheck;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TsInversionGridDblClick();
    void toggleSelectedInversions();
    bool TuGridSelectCell();
    void ShowGroupsCheckClick();
    void NoTsArrayCheckClick();
    // OK: every link must parse; the first bad cell becomes current and shows its message.
    void Confirm();
    // Rewrites the cell in the current notation; raises for text that is no link.
    void rewriteTuCell(int row, int col);
    QString tuText(int row, int col) const;

    bool FShowGroups = false;
    // The TS objects of the device shown: a TU channel links one of them or none.
    qint64 m_tsObjects = 256;
    // Set while the dialog itself moves the TU grid's current cell.
    bool m_moving = false;
};

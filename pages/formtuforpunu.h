#pragma once

#include <QDialog>

class QPushButton;
class TGridFrame;
class TKompasDevice;

// The table of remote-control channels a KOMPAS device relays between control points in PU-NU mode. OK
// checks the table and writes it into the device; the device page then applies.
class TFormTUForPUNU : public QDialog
{
    Q_OBJECT
public:
    enum Column {
        ColTuChannel,
        ColChannelCount,
        ColHost1,
        ColHost2,
        ColHost3,
        ColDirection,
        ColKpAddress,
        ColKpTuChannel,
        ColumnCount
    };

    explicit TFormTUForPUNU(QWidget* parent = nullptr);

    void LoadDevice(TKompasDevice* device);
    // Checks the rows; the first bad cell becomes current and its message is shown. True when all passed.
    bool CheckGrid();
    void StoreDevice();

    TGridFrame* GridFrame;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void Confirm();
    // Shows message for the cell and makes it the current one.
    bool fail(int col, int row, const QString& message);

    TKompasDevice* FDevice = nullptr;
};

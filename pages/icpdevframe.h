#pragma once

#include "editor/propertyframe.h"

#include <optional>

class QCheckBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QWidget;
class TIcpDevice;
class TTabChangeApply;
class VclSpinEdit;

// An ICPCON I-7017 eight-channel analog input module: its time-outs, the optional link-state channel,
// the first internal channel address of its eight TIT channels and each channel's scale and aperture.
class TIcpDevFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TIcpDevFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    // A channel value as its cell shows it: "нет" for 0, else at least three decimals and as many more
    // as the value needs to be stored back as it is (FloatToStrExact), with the user's decimal separator.
    static QString FloatToCell(double value);
    // The value a cell holds; none for an empty cell, "нет" in any letter case or text that is no number
    // ("." and "," both pass as the decimal separator).
    static std::optional<double> CellToFloat(const QString& text);

    QTabWidget* Pages;
    QWidget* TabSheet4;
    QWidget* TabSheet1;
    VclSpinEdit* SpinEditTimeout;
    VclSpinEdit* SpinEditLinkTimeout;
    QCheckBox* CheckBoxLinkChannel;
    VclSpinEdit* SpinEditLinkTsAddr;
    VclSpinEdit* SpinEditTitAddr;
    QTableWidget* TitGrid;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TIcpDevice* device() const;
    void OnModify();
    void CheckBoxLinkChannelClick();
    void OnTitAddrSet();

    TTabChangeApply* m_tabs;
    // The trimmed text of the channel cell whose editor opened last.
    QString m_editText;
};

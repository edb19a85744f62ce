#pragma once

#include <QTableWidget>

#include <array>

class TCellDelegate;
class TGridHooks;

// The service-channel grid: a header row with the page's column titles and three rows, each with the
// channel's name in the first (fixed) column and its address in the second: link state, message counter,
// error counter. The addresses show as IEC address text (0 as "не назначен") or as plain numbers.
//
//   SvcGrid = new TSvcGrid(this);                        // "Канал" / "ВАК", the usual channel names
//   SvcGrid->SetColumnWidths(128, 80);
//   SvcGrid->LoadAddresses({d.LinkStateIecAddr(), d.DgmCounterIecAddr(), d.ErrCounterIecAddr()});
//   d.SetLinkStateIecAddr(SvcGrid->ReadAddress(0));     // IecText mode: StrToIecAddr
//   connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { SetModified(true); });
class TSvcGrid : public QTableWidget
{
    Q_OBJECT
public:
    enum class Mode { IecText, PlainNumber };
    static constexpr int kRows = 3;

    explicit TSvcGrid(QWidget* parent = nullptr);

    void SetHeaders(const QString& channel, const QString& address);
    void SetRowNames(const QStringList& names);
    void SetColumnWidths(int channel, int address);
    void SetMode(Mode mode) { m_mode = mode; }
    Mode GetMode() const { return m_mode; }

    QString CellText(int row) const;
    void SetCellText(int row, const QString& text);
    void LoadAddresses(const std::array<quint32, kRows>& addresses);
    // IecText: StrToIecAddr (empty, "не назначен" or below 1 give 0); PlainNumber: an unsigned number.
    // Text that is no number raises the strict conversion's message.
    quint32 ReadAddress(int row) const;

    TGridHooks* Hooks() const { return m_hooks; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every keystroke in an address cell, once the cell holds the new text.
    void cellEdited(int row, const QString& text);

private:
    Mode m_mode = Mode::IecText;
    TGridHooks* m_hooks;
};

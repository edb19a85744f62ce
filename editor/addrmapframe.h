#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <vector>

class QPushButton;
class QTableView;
class TAddressMap;
class TGridHooks;

// The rows of an address-map grid: three texts per row, handed to the view on demand.
class TAddrMapModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    using Row = std::array<QString, kColumns>;

    explicit TAddrMapModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetTitle(int column, const QString& title);
    const Row& RowAt(int row) const { return m_rows[size_t(row)]; }
    void SetCell(int row, int column, const QString& text);
    void SetRows(std::vector<Row> rows);
    void AppendRow();
    void RemoveLastRow();

private:
    std::vector<Row> m_rows;
    std::array<QString, kColumns> m_titles;
};

// The table editor of an address translation map: one row per entry with the source address, the
// target address and the number of consecutive addresses. The header is not a row: rows are counted from
// 0. A grid whose only row has three empty cells counts as no entries; the grid always shows a row.
class TAddrMapFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TAddrMapFrame(QWidget* parent = nullptr);

    QTableView* Grid() const { return m_grid; }
    TAddrMapModel* Model() const { return m_model; }
    // The grid's key, edit and current-cell handlers, which a page may take over.
    TGridHooks* Hooks() const { return m_hooks; }
    // Pages that show other addresses give the columns their own titles.
    void SetColumnTitle(int column, const QString& title);

    // One row per entry, or one empty row for an empty map; no change is reported.
    void LoadMap(const TAddressMap& map);
    // Converts every row first and replaces the map only when all of them converted: a cell that is not
    // an integer raises EConvertError and leaves the map as it was.
    void SaveMap(TAddressMap& map) const;
    int GetRowCount() const;
    void ClearRow(int row);
    bool RowIsEmpty(int row) const;
    QString GetCell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    void Change();

signals:
    void changed();

private:
    // Down on a filled last row opens a new row below.
    bool appendOnDown();
    void addRow();
    void deleteRow();
    void deleteAll();
    int currentRow() const;
    void setCurrentRow(int row);

    TAddrMapModel* m_model;
    QTableView* m_grid;
    TGridHooks* m_hooks;
    QPushButton* m_button1;
    QPushButton* m_button2;
    QPushButton* m_button3;
};

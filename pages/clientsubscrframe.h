#pragma once

#include "editor/propertyframe.h"

#include <QAbstractTableModel>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class TAddressMap;
class TClientSubscr;
class VclSpinEdit;

// The entries of a client subscription's address map as rows: local address, local bit (empty for 0) and
// the data source. The rows are the map's entries; texts are asked on demand and an edited cell is written
// into its entry at once.
class TClientMapModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColAddress, ColBit, ColSource, ColumnCount };

    explicit TClientMapModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Called after every cell stored into the map, and with the cell and message of one that was refused
    // (the entry then keeps its value).
    void SetOnStored(std::function<void()> handler) { m_onStored = std::move(handler); }
    void SetOnRefused(std::function<void(const QModelIndex&, const QString&)> handler)
    {
        m_onRefused = std::move(handler);
    }

    // The map is looked up on every use: the subscription that holds it may be freed while the page lives.
    void SetMapSource(std::function<TAddressMap*()> source) { m_source = std::move(source); }
    // The row count follows the map again (after entries were added or removed elsewhere).
    void Reset();
    void RemoveEntry(int row);
    void AppendEntry();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TAddressMap* map() const { return m_source ? m_source() : nullptr; }

    std::function<TAddressMap*()> m_source;
    // What the view was last told, so that the count it asks matches the rows it was announced.
    int m_rows = 0;
    std::function<void()> m_onStored;
    std::function<void(const QModelIndex&, const QString&)> m_onRefused;
};

// A client subscription of a data supplier: either a range of words copied to local words, or an address
// map with one entry per local word and bit. The range converts into the equivalent bit map.
class TClientSubscrFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TClientSubscrFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QWidget* RangePanel;
    VclSpinEdit* StartAddressSpin;
    VclSpinEdit* CountSpin;
    VclSpinEdit* TargetSpin;
    QLabel* Label5;
    QWidget* MapPanel;
    QTableView* Tree;
    QAction* acMapItemAdd;
    QAction* acMapItemRemove;
    QPushButton* Button3;
    QPushButton* Button4;
    QLabel* Label7;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void UpdateView();
    void Label5Click();
    void Label7Click();
    void acMapItemAddExecute();
    void acMapItemRemoveExecute();
    void acMapItemRemoveUpdate();
    void StartAddressEditChange();
    // Map edits change the document at once; Cancel cannot take them back.
    void mapChanged();

    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TClientSubscr* subscr() const;

    TClientMapModel* m_model;
    bool m_loading = false;
};

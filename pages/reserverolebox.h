#pragma once

#include <QGroupBox>

class QRadioButton;

// The box "Резервирование" of the devices that can run as a reserved pair: "Отключено", "Основной
// канал", "Резервный канал" (RadioButtonReserveDisabled / Master / Slave). clicked() follows user clicks.
//
//   ReserveBox->Load(tk.ReserveMaster(), tk.ReserveSlave());
//   ReserveBox->Store(tk);      // SetReserveMaster / SetReserveSlave
class TReserveRoleBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TReserveRoleBox(QWidget* parent = nullptr);

    QRadioButton* RadioButtonReserveDisabled() const { return m_disabled; }
    QRadioButton* RadioButtonReserveMaster() const { return m_master; }
    QRadioButton* RadioButtonReserveSlave() const { return m_slave; }

    // "Отключено" first, then the master and the slave button as the flags say (the later one wins).
    void Load(bool master, bool slave);
    bool Master() const;
    bool Slave() const;

    // Master checked: ReserveMaster := true; else slave checked: ReserveSlave := true; else both false.
    template <class T> void Store(T& object) const
    {
        if (Master()) {
            object.SetReserveMaster(true);
        } else if (Slave()) {
            object.SetReserveSlave(true);
        } else {
            object.SetReserveMaster(false);
            object.SetReserveSlave(false);
        }
    }

signals:
    void clicked();

private:
    QRadioButton* m_disabled;
    QRadioButton* m_master;
    QRadioButton* m_slave;
};

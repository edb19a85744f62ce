/*
 * Holds the three reserve-role radio buttons in one group box. As children of the same box they
 * exclude each other, so Master and Slave read which one is checked, and Отключено means neither.
 */
#include "pages/reserverolebox.h"

#include <QRadioButton>
#include <QVBoxLayout>

TReserveRoleBox::TReserveRoleBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Резервирование"), parent),
      m_disabled(new QRadioButton(QStringLiteral("Отключено"), this)),
      m_master(new QRadioButton(QStringLiteral("Основной канал"), this)),
      m_slave(new QRadioButton(QStringLiteral("Резервный канал"), this))
{
    setObjectName(QStringLiteral("GroupBoxReserve"));
    m_disabled->setObjectName(QStringLiteral("RadioButtonReserveDisabled"));
    m_master->setObjectName(QStringLiteral("RadioButtonReserveMaster"));
    m_slave->setObjectName(QStringLiteral("RadioButtonReserveSlave"));
    // A fresh box shows Отключено before any Load.
    m_disabled->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    for (QRadioButton* button : {m_disabled, m_master, m_slave}) {
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &TReserveRoleBox::clicked);
    }
}

void TReserveRoleBox::Load(bool master, bool slave)
{
    // Checking Отключено first clears a role left checked by the object shown before, when both
    // flags are false.
    m_disabled->setChecked(true);
    if (master)
        m_master->setChecked(true);
    if (slave)
        m_slave->setChecked(true);
}

bool TReserveRoleBox::Master() const
{
    return m_master->isChecked();
}

bool TReserveRoleBox::Slave() const
{
    return m_slave->isChecked();
}

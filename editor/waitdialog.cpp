/*
 * Builds the wait dialog's fixed layout: the message label on top, then a stretch, then a row
 * where another stretch pushes the cancel button to the right edge.
 */
#include "editor/waitdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TWaitDialog::TWaitDialog(QWidget* parent)
    : QDialog(parent), m_label1(new QLabel(QStringLiteral("Рестарт устройства..."), this)),
      m_closeButton(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(QStringLiteral("Ожидание"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setMinimumWidth(75);
    // Enter must not end the wait by accident; Esc cancels like the button.
    m_closeButton->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    // The stretch under the label takes any extra height, so resizing keeps the button at the
    // bottom.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 18, 7);
    layout->addWidget(m_label1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumSize(301, 106);

    // reject() closes the dialog with the Rejected result, which finished() hands to the owner.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shown while a restarted controller is expected back on the network. The owner closes it when the
// controller answers; "Отмена" or Esc closes it at once (rejected), and the owner's finished() handler
// ends the wait.
class TWaitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TWaitDialog(QWidget* parent = nullptr);

private:
    QLabel* m_label1;
    QPushButton* m_closeButton;
};

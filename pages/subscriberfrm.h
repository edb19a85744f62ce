#pragma once

#include "editor/propertyframe.h"

#include <QLineEdit>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TSubscriber;

// A data subscriber of a controller: its address, whether it gets every signal, and the size of the
// messages sent to it.
class TSubscriberFrm : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TSubscriberFrm(QWidget* parent = nullptr);

    // A subscriber renamed in the tree is shown renamed here, so the next apply keeps the new name.
    QWidget* GetNameControl() const override { return NameEdit; }
    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* NameEdit;
    QCheckBox* DisableCheck;
    QLineEdit* IPEdit;
    QLineEdit* PortEdit;
    QCheckBox* SubscribeAllCheck;
    QGroupBox* GroupBox1;
    QLineEdit* MaxCountEdit;
    QLineEdit* MaxMergeEdit;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TSubscriber* subscriber() const;
    void IPEditChange();
};

#pragma once

#include "editor/propertyframe.h"

class QLineEdit;
class QPushButton;
class TSubscription;

// One subscription of a data subscriber: the first address and the number of addresses.
class TSubscriptionFrm : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TSubscriptionFrm(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* AddressEdit;
    QLineEdit* CountEdit;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TSubscription* subscription() const;
    void AddressEditChange();
};

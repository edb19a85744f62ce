#pragma once

#include "editor/propertyframe.h"

class QLineEdit;
class QPushButton;
class TServer;

// A data supplier (server) of a controller: its address and port.
class TServerFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TServerFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* IPEdit;
    QLineEdit* PortEdit;
    QPushButton* Button1;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TServer* server() const;
    void IPEditChange();
};

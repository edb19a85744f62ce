#pragma once

#include "editor/propertyframe.h"
#include "pages/controllerpage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTervix;

// The controller page: name, address, the NAT option and the debug output of the controller, its model
// as the online watch last saw it, and the buttons of the controller commands of the main window.
class TDeviceFrame : public TPropertyFrame, public IControllerPage
{
    Q_OBJECT
public:
    explicit TDeviceFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    void ShowModel() override;
    void TakeNewAddress(const QString& address) override;

    QLineEdit* NameEdit;
    QLineEdit* AddressEdit;
    QPushButton* Button6;
    QLineEdit* EditModel;
    QCheckBox* cbIgnoreAnswerIP;
    QLabel* lIgnoreAnswerIP;
    QGroupBox* DebugGroup;
    QCheckBox* DebugCheck;
    QLineEdit* DebugIPEdit;
    QLineEdit* DebugPortEdit;
    QGroupBox* GroupBox1;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button5;
    QPushButton* Button10;
    QPushButton* Button4;
    QPushButton* Button2;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TTervix* tervix() const;
    void PortEditChange();
    void DebugCheckClick();
    void lIgnoreAnswerIPClick();
    void Button6Click();
    void bindCommandButtons();

    bool m_buttonsBound = false;
};

/*
 * Edits a Modbus device's address, its longest message and its disabled flag, and adds
 * subscriptions under it through its button. The constructor builds the grid and wires both edits
 * and the box to mark the page modified. SetFolder loads the bound device's values into the
 * controls, and ApplyChanges writes them back field by field before the base class finishes the
 * apply. Both return at once when no device is bound.
 */
#include "pages/modbusdeviceframe.h"

#include "editor/application.h"
#include "model/modbus.h"
#include "pages/intfield.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kind number AddChildObject is given to add a subscription under this device.
constexpr int kModbusSubscriptionKind = 14;

} // namespace

TModbusDeviceFrame::TModbusDeviceFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ModbusDeviceFrame"));
    AddressEdit = NewLineEdit(this, "AddressEdit");
    MaxCountEdit = NewLineEdit(this, "MaxCountEdit");
    DisableCheck = NewCheckBox(this, "DisableCheck", QStringLiteral("Отключено"));
    Button3 = NewButton(this, "Button3", QStringLiteral("Добавить подписку"));

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Адрес (1-255):"), AddressEdit, this), 0, 0);
    fields->addWidget(AddressEdit, 0, 1);
    fields->addWidget(DisableCheck, 0, 2);
    fields->addWidget(NewCaption(QStringLiteral("Максимальная длина посылки:"), MaxCountEdit, this), 1, 0);
    fields->addWidget(MaxCountEdit, 1, 1);
    fields->addWidget(Button3, 2, 0, Qt::AlignLeft);
    fields->setColumnMinimumWidth(1, 120);
    fields->setColumnStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройство MODBUS"), this));
    content->addLayout(fields);
    SetStandardLayout(content);

    for (QLineEdit* edit : {AddressEdit, MaxCountEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { MaxCountEditChange(); });
    connect(DisableCheck, &QCheckBox::clicked, this, [this] { MaxCountEditChange(); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kModbusSubscriptionKind); }); });
}

TModbusDevice* TModbusDeviceFrame::device() const
{
    return FolderObject<TModbusDevice>();
}

void TModbusDeviceFrame::SetFolder(TCustomFolder* folder)
{
    // The base call must come first: device() looks the object up through the folder it binds.
    TPropertyFrame::SetFolder(folder);
    TModbusDevice* const device = this->device();
    if (!device)
        return;
    LoadIntField(AddressEdit, device->Address());
    LoadIntField(MaxCountEdit, device->MaxCount());
    DisableCheck->setChecked(device->Disabled());
}

void TModbusDeviceFrame::ApplyChanges()
{
    TModbusDevice* const device = this->device();
    if (!device)
        return;
    // Each read names its field by its caption without the colon, the name a refusal shows.
    device->SetAddress(ReadIntFieldOf<quint8>(AddressEdit, QStringLiteral("Адрес (1-255)")));
    device->SetMaxCount(ReadIntFieldOf<quint16>(MaxCountEdit, QStringLiteral("Максимальная длина посылки")));
    device->SetDisabled(DisableCheck->isChecked());
    // The base apply runs last, after every value has reached the device.
    TPropertyFrame::ApplyChanges();
}

void TModbusDeviceFrame::MaxCountEditChange()
{
    SetModified(true);
}

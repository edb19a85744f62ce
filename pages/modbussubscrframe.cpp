/*
 * Edits a Modbus subscription: which device memory it reads (coils or holding registers), where
 * that starts and how many, and the local start address it is copied to. The local byte count is
 * derived, never stored. UpdateSourceCount recomputes it from the count text and the checked type
 * whenever either changes, and after SetFolder loads the object. Edits to the count or the type
 * radios also mark the page modified through Label2Click, and the two address edits do so through
 * SourceAddressEditChange. ApplyChanges writes the four values back, then lets the base class
 * finish.
 */
#include "pages/modbussubscrframe.h"

#include "model/modbus.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TModbusSubscrFrame::TModbusSubscrFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ModbusSubscrFrame"));
    auto* device = new QGroupBox(QStringLiteral("Память устройства MODBUS"), this);
    device->setObjectName(QStringLiteral("GroupBox1"));
    CoilCheck = new QRadioButton(QStringLiteral("0xxxx: Бит"), device);
    CoilCheck->setObjectName(QStringLiteral("CoilCheck"));
    RegisterCheck = new QRadioButton(QStringLiteral("4xxxx: Регистр"), device);
    RegisterCheck->setObjectName(QStringLiteral("RegisterCheck"));
    StartingAddressEdit = NewLineEdit(device, "StartingAddressEdit");
    CountEdit = NewLineEdit(device, "CountEdit");
    auto* local = new QGroupBox(QStringLiteral("Локальная область памяти"), this);
    local->setObjectName(QStringLiteral("GroupBox2"));
    SourceAddressEdit = NewLineEdit(local, "SourceAddressEdit");
    SourceCountEdit = NewLineEdit(local, "SourceCountEdit");
    // ApplyChanges never reads the local count back, so the field is read-only and takes no focus.
    SourceCountEdit->setReadOnly(true);
    SourceCountEdit->setFocusPolicy(Qt::NoFocus);
    // Read-only: drawn on the group's own background.
    QPalette palette = SourceCountEdit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    SourceCountEdit->setPalette(palette);
    for (QLineEdit* edit : {StartingAddressEdit, CountEdit, SourceAddressEdit, SourceCountEdit})
        edit->setMinimumWidth(90);

    auto* types = new QHBoxLayout;
    types->addWidget(CoilCheck);
    types->addWidget(RegisterCheck);
    auto* deviceFields = new QGridLayout(device);
    deviceFields->addWidget(new QLabel(QStringLiteral("Тип объекта MODBUS:"), device), 0, 0);
    deviceFields->addLayout(types, 0, 1);
    deviceFields->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), StartingAddressEdit, device), 1,
                            0);
    deviceFields->addWidget(StartingAddressEdit, 1, 1, Qt::AlignLeft);
    deviceFields->addWidget(NewCaption(QStringLiteral("Количество:"), CountEdit, device), 2, 0);
    deviceFields->addWidget(CountEdit, 2, 1, Qt::AlignLeft);
    deviceFields->setRowStretch(3, 1);
    auto* localFields = new QGridLayout(local);
    localFields->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), SourceAddressEdit, local), 0, 0);
    localFields->addWidget(SourceAddressEdit, 0, 1);
    localFields->addWidget(new QLabel(QStringLiteral("Количество:"), local), 1, 0);
    localFields->addWidget(SourceCountEdit, 1, 1);
    localFields->setRowStretch(2, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(local);
    // The arrow between the groups: the local area on the left is filled from the device memory on
    // the right.
    groups->addWidget(new QLabel(QStringLiteral("<-"), this));
    groups->addWidget(device);
    groups->addStretch(1);
    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Подписка MODBUS"), this));
    content->addLayout(groups);
    SetStandardLayout(content);

    // Switching the type changes the byte size, so the radios and the count both go through
    // Label2Click, which recomputes it.
    for (QRadioButton* check : {CoilCheck, RegisterCheck})
        connect(check, &QRadioButton::clicked, this, [this] { Label2Click(); });
    connect(CountEdit, &QLineEdit::textEdited, this, [this] { Label2Click(); });
    for (QLineEdit* edit : {StartingAddressEdit, SourceAddressEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { SourceAddressEditChange(); });
}

TModbusSubscription* TModbusSubscrFrame::subscription() const
{
    return FolderObject<TModbusSubscription>();
}

void TModbusSubscrFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TModbusSubscription* const s = subscription();
    if (!s)
        return;
    // Any location type other than Coil shows as a register.
    if (s->LocationType() == TModbusLocationType::Coil)
        CoilCheck->setChecked(true);
    else
        RegisterCheck->setChecked(true);
    LoadIntField(StartingAddressEdit, s->StartingAddress());
    LoadIntField(CountEdit, s->Count());
    LoadIntField(SourceAddressEdit, s->SourceAddress());
    // Called after the count and the radios are set, because it reads both from the controls.
    UpdateSourceCount();
}

void TModbusSubscrFrame::ApplyChanges()
{
    TModbusSubscription* const s = subscription();
    if (!s)
        return;
    // Both groups have a start address: each refusal names its group.
    s->SetStartingAddress(ReadIntFieldOf<quint16>(
        StartingAddressEdit, QStringLiteral("Память устройства MODBUS: начальный адрес")));
    s->SetCount(ReadIntFieldOf<quint16>(CountEdit, QStringLiteral("Количество")));
    s->SetSourceAddress(ReadIntFieldOf<quint16>(SourceAddressEdit,
                                                QStringLiteral("Локальная область памяти: начальный адрес")));
    // The type comes from CoilCheck alone: with neither radio checked, it is saved as a holding
    // register.
    s->SetLocationType(CoilCheck->isChecked() ? TModbusLocationType::Coil
                                              : TModbusLocationType::HoldingRegister);
    TPropertyFrame::ApplyChanges();
}

void TModbusSubscrFrame::UpdateSourceCount()
{
    qint32 count = 0;
    // A count that isn't a number, or is zero, leaves the field empty rather than showing 0.
    if (!TryStrToInt(CountEdit->text(), count) || count == 0) {
        SourceCountEdit->clear();
        return;
    }
    // 8 coils to a byte, 2 bytes to a register. The division truncates toward zero: -5 coils show 1.
    const qint64 bytes = CoilCheck->isChecked() ? (qint64(count) - 1) / 8 + 1 : qint64(count) * 2;
    SourceCountEdit->setText(QString::number(bytes));
}

// Shared handler of the radios and the count edit: the size is recomputed first, then the page is
// marked modified.
void TModbusSubscrFrame::Label2Click()
{
    UpdateSourceCount();
    SetModified(true);
}

// The address edits change no derived value, so they only mark the page modified.
void TModbusSubscrFrame::SourceAddressEditChange()
{
    SetModified(true);
}

/*
 * Edits a Modbus TCP device on two tabs. The protocol tab holds the role and the connection, and
 * the addresses tab holds the TS start address and the link channel. Every edit, every spin and
 * the role group mark the page modified through OnModify. SetFolder fills the controls from the
 * bound device, and ApplyChanges reads them back, each field with its own type and refusal name,
 * then finishes with the base class. Both return at once when no device is bound.
 */
#include "pages/modbustcpframe.h"

#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/modbustcp.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagelayout.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TModbusTCPFrame::TModbusTCPFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ModbusTCPFrame"));
    pg1 = new QTabWidget(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    tsProto = new QWidget;
    tsProto->setObjectName(QStringLiteral("tsProto"));
    tsAddress = new QWidget;
    tsAddress->setObjectName(QStringLiteral("tsAddress"));
    pg1->addTab(tsProto, QStringLiteral("Протокол"));
    pg1->addTab(tsAddress, QStringLiteral("Адреса"));

    // The role is shown as stored; the user cannot change it.
    rgMasterSlave =
        new RadioGroup(QStringLiteral("Режим"), {QStringLiteral("Master"), QStringLiteral("Slave")}, tsProto);
    rgMasterSlave->setObjectName(QStringLiteral("rgMasterSlave"));
    // The group's buttons are laid out in a row when its layout is a box layout; any other layout
    // is left as it is.
    if (auto* row = qobject_cast<QBoxLayout*>(rgMasterSlave->layout()))
        row->setDirection(QBoxLayout::LeftToRight);
    rgMasterSlave->setEnabled(false);
    auto* connection = new QGroupBox(QStringLiteral("Подключение"), tsProto);
    connection->setObjectName(QStringLiteral("GroupBox1"));
    edIP_Address = NewLineEdit(connection, "edIP_Address");
    edIP_Port = NewLineEdit(connection, "edIP_Port");
    spDeviceAddress = NewSpinEdit(connection, "spDeviceAddress", 1, 254, 1);
    seAnsTimeout = NewSpinEdit(connection, "seAnsTimeout", 0, 65535, 1500);
    seReqPeriod = NewSpinEdit(connection, "seReqPeriod", 0, 9999999, 1000);
    spTsCount = NewSpinEdit(connection, "spTsCount", 0, 65535, 1);
    // Its range stops at 65535 while the device holds 32 bits, which is why it is loaded and read
    // as raw text below.
    seTSAddress = NewSpinEdit(tsAddress, "seTSAddress", 0, 65535, 0);
    seVAK_LinkUP = NewSpinEdit(tsAddress, "seVAK_LinkUP", 0, 65535, 0);

    auto* fields = new QGridLayout(connection);
    // Captions are plain UTF-8 literals, converted in the loop. Each row puts its caption in
    // column 0 and its control in column 1.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Адрес IP:", edIP_Address},
        {"Порт:", edIP_Port},
        {"Адрес устройства:", spDeviceAddress},
        {"Таймаут ответа", seAnsTimeout},
        {"Частота опроса (мс)", seReqPeriod},
        {"Количество ТС", spTsCount},
    };
    int row = 0;
    for (const auto& [caption, control] : rows) {
        fields->addWidget(NewCaption(QString::fromUtf8(caption), control, connection), row, 0);
        fields->addWidget(control, row, 1);
        ++row;
    }
    fields->setColumnMinimumWidth(1, 140);
    auto* proto = new QVBoxLayout(tsProto);
    proto->addWidget(rgMasterSlave);
    proto->addWidget(connection);
    proto->addStretch(1);

    auto* addresses = new QGridLayout(tsAddress);
    addresses->addWidget(NewCaption(QStringLiteral("Начальный адрес ТС"), seTSAddress, tsAddress), 0, 0);
    addresses->addWidget(seTSAddress, 0, 1);
    addresses->addWidget(NewCaption(QStringLiteral("Канал наличия связи"), seVAK_LinkUP, tsAddress), 1, 0);
    addresses->addWidget(seVAK_LinkUP, 1, 1);
    addresses->setColumnMinimumWidth(1, 140);
    addresses->setColumnStretch(2, 1);
    addresses->setRowStretch(2, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(pg1);
    SetStandardLayout(content);

    connect(rgMasterSlave, &RadioGroup::clicked, this, [this] { OnModify(); });
    for (QLineEdit* edit : {edIP_Address, edIP_Port})
        connect(edit, &QLineEdit::textEdited, this, [this] { OnModify(); });
    for (VclSpinEdit* spin :
         {spDeviceAddress, seAnsTimeout, seReqPeriod, spTsCount, seTSAddress, seVAK_LinkUP})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
}

TModbusTCPDevice* TModbusTCPFrame::device() const
{
    return FolderObject<TModbusTCPDevice>();
}

void TModbusTCPFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TModbusTCPDevice* const d = device();
    if (!d)
        return;
    // Index 0 is Master and 1 is Slave, in the order the buttons were created.
    rgMasterSlave->SetItemIndex(d->Slave() ? 1 : 0);
    // The IP is text, so it is set as it stands rather than through the integer loader.
    SetFieldText(*edIP_Address, d->IP());
    LoadIntField(edIP_Port, d->Port());
    LoadIntField(spDeviceAddress, d->DeviceAddress());
    LoadIntField(seAnsTimeout, d->AnsTimeout());
    LoadIntField(seReqPeriod, d->ReqPeriod());
    LoadIntField(spTsCount, d->TSCount());
    // The whole stored value, beyond the spin's limits too: it is read back by the same rule.
    seTSAddress->SetText(QString::number(d->TS_Address()));
    LoadIntField(seVAK_LinkUP, d->VAK_LinkUP());
}

void TModbusTCPFrame::ApplyChanges()
{
    TModbusTCPDevice* const d = device();
    if (!d)
        return;
    // The IP is read before any setter runs, with the stored IP passed alongside.
    const QString ip = ReadIPField(edIP_Address, kIPAddressLabel, d->IP());
    // ItemIndex 1 means Slave, the same order SetFolder uses.
    d->SetSlave(rgMasterSlave->ItemIndex() == 1);
    d->SetIP(ip);
    d->SetPort(ReadIntFieldOf<quint16>(edIP_Port, QStringLiteral("Порт")));
    d->SetDeviceAddress(ReadIntFieldOf<quint8>(spDeviceAddress, QStringLiteral("Адрес устройства")));
    // The period and the time-out are read as 32-bit values, although their spins stop at 9999999
    // and 65535.
    d->SetReqPeriod(ReadIntFieldOf<quint32>(seReqPeriod, QStringLiteral("Частота опроса (мс)")));
    d->SetAnsTimeout(ReadIntFieldOf<quint32>(seAnsTimeout, QStringLiteral("Таймаут ответа")));
    d->SetTSCount(ReadIntFieldOf<quint16>(spTsCount, QStringLiteral("Количество ТС")));
    d->SetVAK_LinkUP(ReadIntFieldOf<quint32>(seVAK_LinkUP, QStringLiteral("Канал наличия связи")));
    // The whole 32 bits the file holds, beyond the spin's limits too.
    d->SetTS_Address(quint32(ReadShowingRefusal(seTSAddress, [&] {
        return ReadIntText(seTSAddress->Text(), QStringLiteral("Начальный адрес ТС"), kDWordRange);
    })));
    TPropertyFrame::ApplyChanges();
}

// Shared by every control of the page: any change only marks the page modified.
void TModbusTCPFrame::OnModify()
{
    SetModified(true);
}

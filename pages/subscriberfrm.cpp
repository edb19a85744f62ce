/*
 * Edits one subscriber's properties: its name, IP address, port, two limits for sending data and
 * two flags, plus buttons that add a child object or delete the shown one. SetFolder copies the
 * bound subscriber's values into the fields. User edits and clicks only mark the page modified.
 * ApplyChanges reads each field back, passing the readers its label and range, writes the results
 * into the subscriber, and then lets the base class finish.
 */
#include "pages/subscriberfrm.h"

#include "editor/application.h"
#include "editor/showntext.h"
#include "model/subscribers.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Kind of object that the add button asks AddChildObject to create.
constexpr int kSubscriberKind = 5;

} // namespace

TSubscriberFrm::TSubscriberFrm(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("SubscriberFrm"));
    NameEdit = NewLineEdit(this, "NameEdit");
    DisableCheck = new QCheckBox(QStringLiteral("Отключен"), this);
    DisableCheck->setObjectName(QStringLiteral("DisableCheck"));
    IPEdit = NewLineEdit(this, "IPEdit");
    PortEdit = NewLineEdit(this, "PortEdit");
    SubscribeAllCheck = new QCheckBox(QStringLiteral("Подписать на все"), this);
    SubscribeAllCheck->setObjectName(QStringLiteral("SubscribeAllCheck"));
    GroupBox1 = new QGroupBox(QStringLiteral("Посылка данных"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    MaxCountEdit = NewLineEdit(GroupBox1, "MaxCountEdit");
    MaxMergeEdit = NewLineEdit(GroupBox1, "MaxMergeEdit");
    Button1 = NewButton(this, "Button1", kPageAdd);
    Button2 = NewButton(this, "Button2", kPageDelete);
    Button2->setToolTip(GetShortHint(kPageDeleteHint));
    Button2->setStatusTip(GetLongHint(kPageDeleteHint));

    auto* data = new QGridLayout(GroupBox1);
    data->addWidget(NewCaption(QStringLiteral("Максимальная длина (1-255):"), MaxCountEdit, GroupBox1), 0, 0);
    data->addWidget(MaxCountEdit, 0, 1);
    data->addWidget(NewCaption(QStringLiteral("Максимальное расстояние (0-255):"), MaxMergeEdit, GroupBox1),
                    1, 0);
    data->addWidget(MaxMergeEdit, 1, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Имя:"), NameEdit, this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(DisableCheck, 0, 2);
    fields->addWidget(NewCaption(QStringLiteral("Адрес IP:"), IPEdit, this), 1, 0);
    fields->addWidget(IPEdit, 1, 1);
    fields->addWidget(NewCaption(QStringLiteral("Порт:"), PortEdit, this), 2, 0);
    fields->addWidget(PortEdit, 2, 1);
    fields->addWidget(SubscribeAllCheck, 3, 1);
    fields->addWidget(GroupBox1, 4, 0, 1, 3);
    // Column 3 holds no widget but takes all the stretch, so the fields stay at their minimum
    // widths on the left instead of spreading across a wide page.
    fields->setColumnMinimumWidth(1, 160);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);

    auto* content = new QVBoxLayout;
    content->addLayout(fields);
    content->addLayout(buttons);
    SetStandardLayout(content);

    // textEdited and clicked fire only on user action, not on setText or setChecked, so loading
    // the fields in SetFolder does not mark the page modified.
    for (QLineEdit* edit : {NameEdit, IPEdit, PortEdit, MaxCountEdit, MaxMergeEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { IPEditChange(); });
    for (QCheckBox* check : {DisableCheck, SubscribeAllCheck})
        connect(check, &QCheckBox::clicked, this, [this] { IPEditChange(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kSubscriberKind); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { DeleteShownObject(this); }); });
}

// Returns null when the folder holds no subscriber; SetFolder and ApplyChanges then return without
// reading or writing any field.
TSubscriber* TSubscriberFrm::subscriber() const
{
    return FolderObject<TSubscriber>();
}

void TSubscriberFrm::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    // The base call binds the new folder first, so this lookup sees the subscriber of that folder.
    TSubscriber* const subscriber = this->subscriber();
    if (!subscriber)
        return;
    SetFieldText(*NameEdit, subscriber->Name());
    SetFieldText(*IPEdit, subscriber->IP());
    LoadIntField(PortEdit, subscriber->Port());
    LoadIntField(MaxCountEdit, subscriber->MaxCount());
    LoadIntField(MaxMergeEdit, subscriber->MaxMerge());
    DisableCheck->setChecked(subscriber->Disabled());
    SubscribeAllCheck->setChecked(subscriber->SubscribeAll());
}

void TSubscriberFrm::ApplyChanges()
{
    TSubscriber* const subscriber = this->subscriber();
    if (!subscriber)
        return;
    const QString ip = ReadIPField(IPEdit, kIPAddressLabel, subscriber->IP());
    subscriber->SetName(FieldText(*NameEdit, subscriber->Name()));
    subscriber->SetIP(ip);
    subscriber->SetPort(qint32(ReadIntField(PortEdit, QStringLiteral("Порт"), kSubscrPortRange)));
    // The caption's bounds 1 and 255 are passed to the reader, and both fit in quint8.
    subscriber->SetMaxCount(
        quint8(ReadIntField(MaxCountEdit, QStringLiteral("Максимальная длина (1-255)"), 1, 255)));
    // This field is read as quint8, and the caption gives its range as 0 to 255.
    subscriber->SetMaxMerge(
        ReadIntFieldOf<quint8>(MaxMergeEdit, QStringLiteral("Максимальное расстояние (0-255)")));
    subscriber->SetDisabled(DisableCheck->isChecked());
    subscriber->SetSubscribeAll(SubscribeAllCheck->isChecked());
    TPropertyFrame::ApplyChanges();
}

void TSubscriberFrm::IPEditChange()
{
    SetModified(true);
}

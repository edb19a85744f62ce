/*
 * Property page for a server object. SetFolder fills the IP and port fields from the bound
 * TServer, and user edits mark the page modified. ApplyChanges reads both fields back, throwing on
 * a refused value, and only then lets the base class finish the apply. Button1 adds a child object
 * of kind kClientSubscrKind through AddChildObject.
 */
#include "pages/serverframe.h"

#include "editor/application.h"
#include "editor/showntext.h"
#include "model/servers.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object kind that Button1 passes to AddChildObject.
constexpr int kClientSubscrKind = 9;

} // namespace

TServerFrame::TServerFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ServerFrame"));
    IPEdit = NewLineEdit(this, "IPEdit");
    PortEdit = NewLineEdit(this, "PortEdit");
    Button1 = NewButton(this, "Button1", QStringLiteral("Добавить подписку"));

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Адрес IP:"), IPEdit, this), 0, 0);
    fields->addWidget(IPEdit, 0, 1);
    fields->addWidget(NewCaption(QStringLiteral("Порт:"), PortEdit, this), 1, 0);
    fields->addWidget(PortEdit, 1, 1);
    fields->setColumnMinimumWidth(1, 160);
    fields->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Внешний сервер"), this));
    content->addLayout(fields);
    content->addLayout(buttons);
    SetStandardLayout(content);

    // textEdited fires only for user typing, so the texts SetFolder puts into the fields do not
    // mark the page modified.
    for (QLineEdit* edit : {IPEdit, PortEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { IPEditChange(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kClientSubscrKind); }); });
}

TServer* TServerFrame::server() const
{
    return FolderObject<TServer>();
}

void TServerFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TServer* const server = this->server();
    // No TServer is bound, so the fields are left as they are.
    if (!server)
        return;
    SetFieldText(*IPEdit, server->IP());
    LoadIntField(PortEdit, server->Port());
}

void TServerFrame::ApplyChanges()
{
    TServer* const server = this->server();
    if (!server)
        return;
    const QString ip = ReadIPField(IPEdit, kIPAddressLabel, server->IP());
    server->SetIP(ip);
    // The port is read as a quint16, with Порт as the field's label.
    server->SetPort(ReadIntFieldOf<quint16>(PortEdit, QStringLiteral("Порт")));
    // The base apply runs only after both fields were read and stored, since a refused value
    // throws before this line.
    TPropertyFrame::ApplyChanges();
}

void TServerFrame::IPEditChange()
{
    SetModified(true);
}

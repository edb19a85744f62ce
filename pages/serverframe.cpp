#include "pages/serverframe.h"

#include "editor/application.h"
#include "model/servers.h"
#include "pages/intfield.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kClientSubscrKind = 9;

} // namespace

TServerFrame::TServerFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ServerFrame"));
    IPEdit = new QLineEdit(this);
    IPEdit->setObjectName(QStringLiteral("IPEdit"));
    PortEdit = new QLineEdit(this);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    Button1 = new QPushButton(QStringLiteral("Добавить подписку"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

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

    for (QLineEdit* edit : {IPEdit, PortEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { IPEditChange(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kClientSubscrKind); }); });
}

void TServerFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    m_server = FolderObject<TServer>();
    if (!m_server)
        return;
    IPEdit->setText(m_server->IP());
    LoadIntField(PortEdit, m_server->Port());
}

void TServerFrame::ApplyChanges()
{
    if (!m_server)
        return;
    m_server->SetIP(IPEdit->text());
    m_server->SetPort(quint16(ReadIntField(PortEdit, QStringLiteral("Порт"), 0, 65535)));
    TPropertyFrame::ApplyChanges();
}

void TServerFrame::IPEditChange()
{
    SetModified(true);
}

/*
 * Property page of a controller (TTervix): name, IP address, a read-only model field, the NAT
 * option, debug output address and port, and a grid of command buttons. Fields load in SetFolder
 * and are written back in ApplyChanges, and edits mark the page modified. The command buttons are
 * tied to config-frame actions by name once, on the first SetFolder that finds a config frame. The
 * IP-change button applies pending edits and then triggers the config frame's address-assignment
 * action.
 */
#include "pages/deviceframe.h"

#include "editor/application.h"
#include "editor/configframe.h"
#include "editor/showntext.h"
#include "model/helpers.h"
#include "model/tervix.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown, in red, when ModelToStr does not recognise the model.
const QString kUnknownModel = QStringLiteral("???");
const QString kIgnoreAnswerIP =
    QStringLiteral("Обмен по коммуникационному \nIP адресу устройства (через NAT)");
const QString kIgnoreAnswerIPHint =
    QStringLiteral("Используется если контроллер находится за NAT'ом или сложной маршрутизации");

// Pointer to the frame member, object name, config-frame action name and caption. One table both
// creates the buttons and later binds them to their actions.
struct CommandButton
{
    QPushButton* TDeviceFrame::*member;
    const char* name;
    const char* action;
    const char* caption;
};

// Table order sets the layout: five buttons per column, so the first five fill column 0 and the
// last four fill column 1.
const CommandButton kCommandButtons[] = {
    {&TDeviceFrame::Button1, "Button1", "acDeviceUpload", "Обновить программу..."},
    {&TDeviceFrame::Button3, "Button3", "acDeviceParam", "Обновить параметры"},
    {&TDeviceFrame::Button5, "Button5", "acControllerTest", "Проверить связь"},
    {&TDeviceFrame::Button10, "Button10", "acDeviceParamDownload", "Считать параметры"},
    {&TDeviceFrame::Button4, "Button4", "acDeviceRestart", "Рестарт"},
    {&TDeviceFrame::Button2, "Button2", "acDeviceModemRestart", "Рестарт модема"},
    {&TDeviceFrame::Button7, "Button7", "acDeviceAistSuspend", "Остановить АИСТ"},
    {&TDeviceFrame::Button8, "Button8", "acDeviceAistResume", "Запустить АИСТ"},
    {&TDeviceFrame::Button9, "Button9", "acDeviceAistRefresh", "Обновить АИСТ"},
};

} // namespace

TDeviceFrame::TDeviceFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("DeviceFrame"));
    NameEdit = NewLineEdit(this, "NameEdit");
    AddressEdit = NewLineEdit(this, "AddressEdit");
    Button6 = new QPushButton(QStringLiteral("Сменить IP..."), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setAutoDefault(false);
    EditModel = NewLineEdit(this, "EditModel");
    EditModel->setReadOnly(true);
    // The model field takes no focus or edits, and its base colour is set to the button colour so
    // that it reads as not editable.
    EditModel->setFocusPolicy(Qt::NoFocus);
    {
        QPalette palette = EditModel->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        EditModel->setPalette(palette);
    }
    cbIgnoreAnswerIP = new QCheckBox(this);
    cbIgnoreAnswerIP->setObjectName(QStringLiteral("cbIgnoreAnswerIP"));
    cbIgnoreAnswerIP->setToolTip(kIgnoreAnswerIPHint);
    lIgnoreAnswerIP = new QLabel(kIgnoreAnswerIP, this);
    lIgnoreAnswerIP->setObjectName(QStringLiteral("lIgnoreAnswerIP"));
    lIgnoreAnswerIP->setToolTip(kIgnoreAnswerIPHint);
    // The label gets an event filter so that clicking it toggles the checkbox; see eventFilter.
    lIgnoreAnswerIP->installEventFilter(this);

    DebugGroup = new QGroupBox(this);
    DebugGroup->setObjectName(QStringLiteral("DebugGroup"));
    DebugCheck = new QCheckBox(QStringLiteral("Наблюдение"), DebugGroup);
    DebugCheck->setObjectName(QStringLiteral("DebugCheck"));
    DebugIPEdit = NewLineEdit(DebugGroup, "DebugIPEdit");
    // Wide enough for any dotted address. The captions stand above the fields so that the wider field
    // leaves the page as wide as before.
    DebugIPEdit->setMinimumWidth(
        DebugIPEdit->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 16);
    DebugPortEdit = NewLineEdit(DebugGroup, "DebugPortEdit");
    auto* debug = new QVBoxLayout(DebugGroup);
    debug->addWidget(DebugCheck);
    debug->addWidget(NewCaption(QStringLiteral("Адрес IP:"), DebugIPEdit, DebugGroup));
    debug->addWidget(DebugIPEdit);
    debug->addWidget(NewCaption(QStringLiteral("Порт:"), DebugPortEdit, DebugGroup));
    debug->addWidget(DebugPortEdit);

    GroupBox1 = new QGroupBox(QStringLiteral("Управление"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* commands = new QGridLayout(GroupBox1);
    int index = 0;
    for (const CommandButton& b : kCommandButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), GroupBox1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        this->*(b.member) = button;
        // Row is index % 5 and column is index / 5; for example index 6 (Button7) lands at row 1,
        // column 1.
        commands->addWidget(button, index % 5, index / 5);
        ++index;
    }

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Имя:"), NameEdit, this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(NewCaption(QStringLiteral("Адрес IP:"), AddressEdit, this), 1, 0);
    fields->addWidget(AddressEdit, 1, 1);
    fields->addWidget(Button6, 1, 2);
    fields->addWidget(NewCaption(QStringLiteral("Подвид:"), EditModel, this), 2, 0);
    fields->addWidget(EditModel, 2, 1);
    auto* nat = new QHBoxLayout;
    nat->addWidget(cbIgnoreAnswerIP, 0, Qt::AlignTop);
    nat->addWidget(lIgnoreAnswerIP, 1);
    fields->addLayout(nat, 3, 0, 1, 3);
    fields->setColumnMinimumWidth(1, 160);
    fields->setColumnStretch(3, 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(DebugGroup, 0, Qt::AlignTop);
    lower->addWidget(GroupBox1, 0, Qt::AlignTop);
    lower->addStretch(1);

    auto* content = new QVBoxLayout;
    content->addLayout(fields);
    content->addLayout(lower);
    SetStandardLayout(content);

    for (QLineEdit* edit : {NameEdit, AddressEdit, DebugIPEdit, DebugPortEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { PortEditChange(); });
    connect(cbIgnoreAnswerIP, &QCheckBox::clicked, this, [this] { SetModified(true); });
    connect(DebugCheck, &QCheckBox::clicked, this, [this] { DebugCheckClick(); });
    connect(Button6, &QPushButton::clicked, this, [this] { runGuarded([this] { Button6Click(); }); });
}

// Binds the command buttons to their actions once. m_buttonsBound is set only when a config frame
// exists, so a page without one tries again on a later SetFolder.
void TDeviceFrame::bindCommandButtons()
{
    if (m_buttonsBound || !ConfigFrame())
        return;
    m_buttonsBound = true;
    for (const CommandButton& b : kCommandButtons)
        FollowAction(this->*(b.member), this, b.action);
}

TTervix* TDeviceFrame::tervix() const
{
    return FolderObject<TTervix>();
}

void TDeviceFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    bindCommandButtons();
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    SetFieldText(*NameEdit, tervix->Name());
    SetFieldText(*AddressEdit, tervix->SourceIP());
    DebugCheck->setChecked(tervix->Debug());
    SetFieldText(*DebugIPEdit, tervix->DebugIP());
    LoadIntField(DebugPortEdit, tervix->DebugPort());
    cbIgnoreAnswerIP->setChecked(tervix->IgnoreAnswerIP());
    ShowModel();
    // Sets the debug fields' enabled state to match the loaded checkbox.
    DebugCheckClick();
}

void TDeviceFrame::ApplyChanges()
{
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    // The debug address goes into the controller's files only while the output is on.
    const QString debugIP =
        DebugCheck->isChecked()
            ? ReadIPField(DebugIPEdit, GroupFieldLabel(DebugCheck->text(), kIPAddressLabel),
                          tervix->DebugIP())
            : FieldText(*DebugIPEdit, tervix->DebugIP());
    tervix->SetName(FieldText(*NameEdit, tervix->Name()));
    tervix->SetSourceIP(FieldText(*AddressEdit, tervix->SourceIP()));
    tervix->SetDebug(DebugCheck->isChecked());
    if (tervix->Debug()) {
        tervix->SetDebugIP(debugIP);
        // The port is stored only while debug output is on.
        tervix->SetDebugPort(ReadIntFieldOf<quint16>(DebugPortEdit, QStringLiteral("Порт")));
    }
    tervix->SetIgnoreAnswerIP(cbIgnoreAnswerIP->isChecked());
    TPropertyFrame::ApplyChanges();
}

void TDeviceFrame::ShowModel()
{
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    QString text;
    // ModelToStr reports whether the model is known; an unknown model shows the placeholder in
    // red.
    const bool known = ModelToStr(tervix->Model(), text);
    EditModel->setText(known ? text : kUnknownModel);
    SetRedText(EditModel, !known);
}

void TDeviceFrame::TakeNewAddress(const QString& address)
{
    // setText does not emit textEdited, so the page is marked modified explicitly before Apply is
    // clicked.
    AddressEdit->setText(address);
    PortEditChange();
    ApplyButton()->click();
}

void TDeviceFrame::PortEditChange()
{
    SetModified(true);
}

void TDeviceFrame::DebugCheckClick()
{
    EnableWhenChecked(DebugCheck->isChecked(), {DebugIPEdit, DebugPortEdit});
    SetModified(true);
}

void TDeviceFrame::lIgnoreAnswerIPClick()
{
    // toggle() does not emit clicked, so the page is marked modified here.
    cbIgnoreAnswerIP->toggle();
    SetModified(true);
}

void TDeviceFrame::Button6Click()
{
    // Pending edits go first; a bad value stops here with its message and the dialog stays closed.
    if (GetModified() && ConfigFrame())
        ConfigFrame()->ApplyChanges();
    if (!ConfigFrame())
        return;
    // The action is looked up by object name among the config frame's children; if none is found,
    // nothing happens.
    if (auto* action = ConfigFrame()->findChild<QAction*>(QStringLiteral("acDeviceAssignIpMaskGate")))
        action->trigger();
}

bool TDeviceFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the NAT label is consumed, as a click; all other events go to
    // the base filter.
    if (watched == lIgnoreAnswerIP && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { lIgnoreAnswerIPClick(); });
        return true;
    }
    return TPropertyFrame::eventFilter(watched, event);
}

/*
 * Builds the property page of a Granit KP device: a protocol tab and an addresses tab, plus
 * controls made on the form but kept hidden (outgoing meander, time-outs, the poll period group,
 * the TU and link-channel addresses). SetFolder loads the bound TGranitClient into all of these,
 * the hidden ones included. ApplyChanges first reads and checks every field, raising on the first
 * bad one, and only then stores, so a refused apply changes nothing. UpdateControls ties each
 * period's spin and unit combo to its check box. m_protoChosen records whether the user picked a
 * protocol since the last load, and only then is the protocol stored.
 */
#include "pages/granitkpframe.h"

#include "model/granit.h"
#include "pages/enterapplies.h"
#include "pages/granitcontrols.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/periodeditor.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The '%s' is filled by CheckHexField with the text as typed, not its trimmed or stored form.
const QString kBadMeandrIn =
    QStringLiteral("Указан неверный входящий меандр '%s'. Введите число в формате Hex (пример: 0AAA)");
const QString kBadPreamble =
    QStringLiteral("Указана неверная преамбула '%s'. Введите число в формате Hex (пример: 0AAA)");

// Names the widget and hands it back, so a control can be created, named and assigned in one
// expression.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TGranitKPFrame::TGranitKPFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("GranitKPFrame"));
    Pages = named(new QTabWidget(this), "Pages");
    TabSheet4 = named(new QWidget, "TabSheet4");
    TabSheet2 = named(new QWidget, "TabSheet2");
    Pages->addTab(TabSheet4, QStringLiteral("Протокол Гранит"));
    Pages->addTab(TabSheet2, QStringLiteral("Адреса"));

    ComboBoxProto = named(new QComboBox(TabSheet4), "ComboBoxProto");
    // Items are the names of protocols 0 and 1 in that order. SetFolder selects by name, so a held
    // protocol whose name is not among them leaves no item selected (findText gives -1).
    for (int proto = 0; proto <= 1; ++proto)
        ComboBoxProto->addItem(GranitKPProtoName(proto));
    // The spin itself sets no range. The address is refused when applied if it does not fit the 8
    // bits ReadIntFieldOf<quint8> reads.
    SpinEditAddr = NewSpinEdit(TabSheet4, "SpinEditAddr", 0, 0, 1);
    EditMeandrIn = NewHexEdit(TabSheet4, "EditMeandrIn");
    EditPreamble = NewHexEdit(TabSheet4, "EditPreamble");
    CheckBoxNoModemProto =
        NewCheckBox(TabSheet4, "CheckBoxNoModemProto", QStringLiteral("Не использовать модемный протокол"));
    CheckBoxBytesRevers = NewCheckBox(TabSheet4, "CheckBoxBytesRevers", QStringLiteral("Реверс байт"));
    CheckBoxTSInversion = NewCheckBox(TabSheet4, "CheckBoxTSInversion", QStringLiteral("Инвертировать ТС"));
    auto* protocol = new QGridLayout(TabSheet4);
    const auto addRow = [&](int row, const QString& caption, QWidget* control) {
        protocol->addWidget(NewCaption(caption, control, TabSheet4), row, 0);
        protocol->addWidget(control, row, 1);
    };
    addRow(0, QStringLiteral("Протокол:"), ComboBoxProto);
    addRow(1, QStringLiteral("Адрес устройства:"), SpinEditAddr);
    // The same label is passed to CheckHexField, so the caption and the "longer than 510 digits"
    // message name the field alike.
    addRow(2, kGranitMeandrInLabel + u':', EditMeandrIn);
    addRow(3, kGranitPreambleLabel + u':', EditPreamble);
    protocol->addWidget(CheckBoxNoModemProto, 4, 0, 1, 2);
    protocol->addWidget(CheckBoxBytesRevers, 5, 0, 1, 2);
    protocol->addWidget(CheckBoxTSInversion, 6, 0, 1, 2);
    protocol->setColumnStretch(2, 1);
    protocol->setRowStretch(7, 1);

    CheckBoxTsAddr = NewCheckBox(TabSheet2, "CheckBoxTsAddr", QStringLiteral("Адреса ТС начиная с"));
    SpinEditTsAddr = NewSpinEdit(TabSheet2, "SpinEditTsAddr", 0, 0, kFreshStartAddress);
    CheckBoxTitAddr = NewCheckBox(TabSheet2, "CheckBoxTitAddr", QStringLiteral("Адреса ТИТ начиная с"));
    SpinEditTitAddr = NewSpinEdit(TabSheet2, "SpinEditTitAddr", 0, 0, kFreshStartAddress);
    auto* addresses = new QGridLayout(TabSheet2);
    addresses->addWidget(CheckBoxTsAddr, 0, 0);
    addresses->addWidget(SpinEditTsAddr, 0, 1);
    addresses->addWidget(CheckBoxTitAddr, 1, 0);
    addresses->addWidget(SpinEditTitAddr, 1, 1);
    addresses->setColumnStretch(2, 1);
    addresses->setRowStretch(2, 1);

    // On the form, never shown.
    EditMeandrOut = NewHexEdit(this, "EditMeandrOut");
    SpinEditLinkTimeout = NewSpinEdit(this, "SpinEditLinkTimeout", 5, 2147483647, 300);
    SpinEditTimeout = NewSpinEdit(this, "SpinEditTimeout", 100, 2147483647, 5000);
    GroupBoxPoll =
        named(new QGroupBox(QStringLiteral("Периоды запросов на обновление данных"), this), "GroupBoxPoll");
    CheckBoxEnablePoll = NewCheckBox(GroupBoxPoll, "CheckBoxEnablePoll", QStringLiteral("Запрос данных ТС:"));
    SpinEditPollTime = NewSpinEdit(GroupBoxPoll, "SpinEditPollTime", 1, 60000, 5);
    ComboBoxTimeDiv = named(new QComboBox(GroupBoxPoll), "ComboBoxTimeDiv");
    CheckBoxEnableTitPoll =
        NewCheckBox(GroupBoxPoll, "CheckBoxEnableTitPoll", QStringLiteral("Запрос данных ТИТ:"));
    SpinEditTitPollTime = NewSpinEdit(GroupBoxPoll, "SpinEditTitPollTime", 1, 60000, 5);
    ComboBoxTitTimeDiv = named(new QComboBox(GroupBoxPoll), "ComboBoxTitTimeDiv");
    CheckBoxOnlineAddr = NewCheckBox(this, "CheckBoxOnlineAddr", QStringLiteral("Канал наличия связи"));
    SpinEditOnlineAddr = NewSpinEdit(this, "SpinEditOnlineAddr", 0, 0, kFreshOnlineAddress);
    CheckBoxTuAddr = NewCheckBox(this, "CheckBoxTuAddr", QStringLiteral("Адреса ТУ начиная с"));
    SpinEditTuAddr = NewSpinEdit(this, "SpinEditTuAddr", 0, 0, kFreshStartAddress);
    // Hidden controls still take part in loading and applying: the time-outs, both poll periods
    // and the TU and link-channel addresses round-trip through the client.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             EditMeandrOut, SpinEditLinkTimeout, SpinEditTimeout, GroupBoxPoll, CheckBoxOnlineAddr,
             SpinEditOnlineAddr, CheckBoxTuAddr, SpinEditTuAddr})
        hidden->hide();
    // Each period editor owns one check box, spin and unit combo. SetFolder and ApplyChanges go
    // through these editors rather than the raw widgets.
    m_tsPeriod = new TPeriodEditor(CheckBoxEnablePoll, SpinEditPollTime, ComboBoxTimeDiv,
                                   TPeriodEditor::Variant::Granit, this);
    m_titPeriod = new TPeriodEditor(CheckBoxEnableTitPoll, SpinEditTitPollTime, ComboBoxTitTimeDiv,
                                    TPeriodEditor::Variant::Granit, this);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройство КП ГРАНИТ"), this));
    content->addWidget(Pages);
    SetStandardLayout(content);
    m_tabs = new TTabChangeApply(Pages, this);

    // A click on a period's box re-runs UpdateControls, so its spin and unit combo follow the box.
    for (TPeriodEditor* period : {m_tsPeriod, m_titPeriod}) {
        connect(period, &TPeriodEditor::checkClicked, this, [this] { UpdateControls(); });
        connect(period, &TPeriodEditor::modified, this, [this] { SetModified(true); });
    }
    // activated fires only on a user's choice, even of the item already shown. setCurrentIndex in
    // SetFolder therefore never sets m_protoChosen.
    connect(ComboBoxProto, &QComboBox::activated, this, [this] {
        m_protoChosen = true;
        SetModified(true);
    });
    for (QLineEdit* edit : {EditMeandrIn, EditMeandrOut, EditPreamble})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
    for (VclSpinEdit* spin : {SpinEditAddr, SpinEditTsAddr, SpinEditTitAddr, SpinEditLinkTimeout,
                              SpinEditTimeout, SpinEditOnlineAddr, SpinEditTuAddr})
        connect(spin, &VclSpinEdit::changed, this, [this] { SetModified(true); });
    // clicked rather than toggled, so the setChecked calls in SetFolder do not mark the page
    // modified.
    for (QCheckBox* check : {CheckBoxNoModemProto, CheckBoxBytesRevers, CheckBoxTSInversion})
        connect(check, &QCheckBox::clicked, this, [this] { SetModified(true); });
    ConnectStartAddresses(startAddresses(), this);
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditAddr, SpinEditTsAddr, SpinEditTitAddr, SpinEditLinkTimeout,
                            SpinEditTimeout, SpinEditPollTime, SpinEditTitPollTime, SpinEditOnlineAddr,
                            SpinEditTuAddr, EditMeandrIn, EditMeandrOut, EditPreamble});
    UpdateControls();
}

TGranitClient* TGranitKPFrame::client() const
{
    return FolderObject<TGranitClient>();
}

TGranitStartAddresses TGranitKPFrame::startAddresses() const
{
    // Aggregate initialisation is positional and must follow TGranitStartAddresses' order: Ts,
    // Tit, Tu, Online. Swapping two pairs would load and store each address into the other's
    // field.
    return {{CheckBoxTsAddr, SpinEditTsAddr},
            {CheckBoxTitAddr, SpinEditTitAddr},
            {CheckBoxTuAddr, SpinEditTuAddr},
            {CheckBoxOnlineAddr, SpinEditOnlineAddr}};
}

void TGranitKPFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TGranitClient* const client = this->client();
    if (!client)
        return;
    // Cleared before loading, so a protocol picked while another KP was shown is not stored into
    // this one.
    m_protoChosen = false;
    LoadHexField(EditMeandrIn, client->MeandrIn(), client->MeandrInEmpty());
    LoadHexField(EditPreamble, client->MessPreamble(), client->MessPreambleEmpty());
    LoadIntField(SpinEditAddr, client->Address());
    LoadIntField(SpinEditTimeout, client->ResponseTimeout());
    // Loaded before UpdateControls, so the enabling reflects this KP's poll flags rather than the
    // previous object's.
    LoadPollPeriods(*m_tsPeriod, *m_titPeriod, *client);
    UpdateControls();
    // Matching by name rather than index keeps the combo right even if the item order and the
    // protocol numbers ever differ.
    ComboBoxProto->setCurrentIndex(ComboBoxProto->findText(GranitKPProtoName(client->Proto())));
    CheckBoxNoModemProto->setChecked(client->GetNoModemProto());
    CheckBoxBytesRevers->setChecked(client->GetBytesRevers());
    // An address of 0 shows unchecked with the fresh number (5001 for the link channel, 1 for the
    // others), not the number of the KP shown before.
    LoadStartAddresses(startAddresses(), *client);
    LoadIntField(SpinEditLinkTimeout, client->LinkTimeout());
    CheckBoxTSInversion->setChecked(client->GetTSInversion());
}

void TGranitKPFrame::CheckHexFields() const
{
    CheckHexField(EditMeandrIn, kBadMeandrIn, kGranitMeandrInLabel);
    CheckHexField(EditPreamble, kBadPreamble, kGranitPreambleLabel);
}

void TGranitKPFrame::ApplyChanges()
{
    TGranitClient* const client = this->client();
    if (!client)
        return;
    // Hex texts are checked first. A bad meander or preamble raises before any number is read or
    // any field stored.
    CheckHexFields();
    // Every number is read before anything is stored: a refused one leaves the KP as it was.
    const quint8 address = ReadIntFieldOf<quint8>(SpinEditAddr, QStringLiteral("Адрес устройства"));
    const quint32 timeout = ReadIntFieldOf<quint32>(SpinEditTimeout, QStringLiteral("Таймаут ответа"));
    // Called only so that a refused period raises here, before anything is stored; the values are
    // dropped, and StorePollPeriods reads them again.
    m_tsPeriod->Period();
    m_titPeriod->Period();
    // Checks the start addresses without storing, e.g. refuses a checked negative value, which the
    // unsigned fields cannot hold.
    CheckStartAddresses(startAddresses());
    // The KP's parameter file does not carry the link time-out: seconds as shown.
    const quint32 linkTimeout = ReadIntFieldOf<quint32>(SpinEditLinkTimeout, kGranitLinkTimeoutLabel);
    // The null outgoing edit leaves the stored outgoing meander as held; the hidden EditMeandrOut
    // is neither loaded nor written here.
    StoreHexFields(*client, EditMeandrIn, nullptr, EditPreamble);
    client->SetAddress(address);
    client->SetResponseTimeout(timeout);
    StorePollPeriods(*m_tsPeriod, *m_titPeriod, *client);
    // Left as shown, the protocol stays as held, and so does the retranslation bit beside it.
    if (m_protoChosen)
        client->SetProto(quint8(GranitKPProtoFromName(ComboBoxProto->currentText())));
    // The check boxes are stored on every apply, whether or not they changed.
    client->SetNoModemProto(CheckBoxNoModemProto->isChecked());
    client->SetBytesRevers(CheckBoxBytesRevers->isChecked());
    StoreStartAddresses(startAddresses(), *client);
    client->SetLinkTimeout(linkTimeout);
    client->SetTSInversion(CheckBoxTSInversion->isChecked());
    TPropertyFrame::ApplyChanges();
}

void TGranitKPFrame::UpdateControls()
{
    // Pairs each poll box with its spin and unit combo, so both periods get the same enabling
    // rule.
    const std::pair<QCheckBox*, std::pair<QWidget*, QWidget*>> periods[] = {
        {CheckBoxEnablePoll, {SpinEditPollTime, ComboBoxTimeDiv}},
        {CheckBoxEnableTitPoll, {SpinEditTitPollTime, ComboBoxTitTimeDiv}}};
    for (const auto& [check, controls] : periods) {
        // Both the box's check state and its own enabled state count. A box that is checked but
        // disabled still disables its spin and unit combo.
        const bool on = check->isChecked() && !check->testAttribute(Qt::WA_Disabled);
        SetControlEnabled(controls.first, on);
        SetControlEnabled(controls.second, on);
    }
}

/*
 * Shows and edits a controller's serial port settings: a baud-rate combo and four radio groups,
 * loaded from TCommProps in SetFolder and written back in ApplyChanges. Each combo item carries
 * its rate's enum value as data, and each group's item index is taken as its enum value. Any
 * choice in the combo or a group marks the page modified.
 */
#include "pages/commframe.h"

#include "model/commprops.h"
#include "pages/pagelayout.h"
#include "pages/radiogroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Indexed by TBaudRate value from br300 to br230400; the constructor adds one combo item per
// entry.
const char* const kBaudRates[] = {"300",   "600",   "1200",  "2400",   "4800",  "9600",
                                  "19200", "38400", "57600", "115200", "230400"};

RadioGroup* newGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items)
{
    auto* group = new RadioGroup(title, items, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// A radio group with nothing checked keeps the field's value.
template <class Enum> Enum groupValue(const RadioGroup* group, Enum current)
{
    // Otherwise the index converts straight to the enum, so a group's item order must follow the
    // enum's order.
    const int index = group->ItemIndex();
    return index < 0 ? current : Enum(index);
}

} // namespace

TCommFrame::TCommFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("CommFrame"));
    BaudRateCombo = new QComboBox(this);
    BaudRateCombo->setObjectName(QStringLiteral("BaudRateCombo"));
    BaudRateCombo->setMaxVisibleItems(15);
    // The item data is the rate's enum value, so findData can map a stored rate back to its row.
    for (int rate = br300; rate <= br230400; ++rate)
        BaudRateCombo->addItem(QString::fromLatin1(kBaudRates[rate]), rate);
    BitCountGroup = newGroup(this, "BitCountGroup", QStringLiteral("Биты данных"), {"7", "8"});
    ParityGroup = newGroup(this, "ParityGroup", QStringLiteral("Четность"),
                           {QStringLiteral("Нет"), QStringLiteral("Чет"), QStringLiteral("Нечет")});
    StopBitsGroup = newGroup(this, "StopBitsGroup", QStringLiteral("Стоповые биты"), {"1", "2"});
    FlowCtlGroup =
        newGroup(this, "FlowCtlGroup", QStringLiteral("Управление потоком"),
                 {QStringLiteral("Нет"), QStringLiteral("Xon/Xoff"), QStringLiteral("Аппаратное")});

    auto* rate = new QHBoxLayout;
    rate->addWidget(NewCaption(QStringLiteral("Скорость (бит/с):"), BaudRateCombo, this));
    rate->addWidget(BaudRateCombo);
    rate->addStretch(1);
    auto* groups = new QGridLayout;
    groups->addWidget(BitCountGroup, 0, 0);
    groups->addWidget(ParityGroup, 0, 1);
    groups->addWidget(StopBitsGroup, 1, 0);
    groups->addWidget(FlowCtlGroup, 1, 1);
    groups->setColumnStretch(2, 1);
    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("COM-порт"), this));
    content->addLayout(rate);
    content->addLayout(groups);
    SetStandardLayout(content);

    // activated fires only on a user's choice, not on setCurrentIndex in SetFolder, so loading
    // does not mark the page modified.
    connect(BaudRateCombo, &QComboBox::activated, this, [this] { BaudRateComboChange(); });
    // A click in any radio group marks the page modified through the same handler.
    for (RadioGroup* group : {BitCountGroup, ParityGroup, StopBitsGroup, FlowCtlGroup})
        connect(group, &RadioGroup::clicked, this, [this] { BaudRateComboChange(); });
}

TCommProps* TCommFrame::comm() const
{
    return FolderObject<TCommProps>();
}

void TCommFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TCommProps* const comm = this->comm();
    if (!comm)
        return;
    // findData returns -1 for a rate the list lacks, which leaves the combo with no selection.
    BaudRateCombo->setCurrentIndex(BaudRateCombo->findData(int(comm->BaudRate())));
    BitCountGroup->SetItemIndex(comm->BitCount());
    ParityGroup->SetItemIndex(comm->Parity());
    StopBitsGroup->SetItemIndex(comm->StopBits());
    FlowCtlGroup->SetItemIndex(comm->FlowCtl());
}

void TCommFrame::ApplyChanges()
{
    TCommProps* const comm = this->comm();
    if (!comm)
        return;
    // No rate selected (a rate the list does not hold was loaded) keeps the stored one.
    if (BaudRateCombo->currentIndex() >= 0)
        comm->SetBaudRate(TBaudRate(BaudRateCombo->currentData().toInt()));
    // Each group writes either its checked item or the value already stored.
    comm->SetBitCount(groupValue(BitCountGroup, comm->BitCount()));
    comm->SetParity(groupValue(ParityGroup, comm->Parity()));
    comm->SetStopBits(groupValue(StopBitsGroup, comm->StopBits()));
    comm->SetFlowCtl(groupValue(FlowCtlGroup, comm->FlowCtl()));
    TPropertyFrame::ApplyChanges();
}

void TCommFrame::BaudRateComboChange()
{
    SetModified(true);
}

/*
 * Provides a property page for one KOMPAS device. SetFolder copies the device's fields into edits,
 * with times shown in seconds, and enables groups of controls by the owning driver's mode. User
 * edits only mark the page modified. ApplyChanges checks the block and the group counts against
 * the device's inversion and link tables, then writes every field back. Two buttons open the
 * additional-parameters dialog and the TU-for-PU-NU form, each first applying pending page edits
 * through the configuration frame so the dialog starts from the stored device.
 */
#include "pages/kompasdeviceframe.h"

#include "editor/application.h"
#include "editor/configframe.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/kompas.h"
#include "model/sysutils.h"
#include "pages/formtuforpunu.h"
#include "pages/intfield.h"
#include "pages/kompasdeviceadditionaldialog.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include <memory>

namespace {

// Highest block number accepted for an enabled device whose driver polls.
constexpr int kMaxBlock = 9;
constexpr int kNameLength = 8;
constexpr qint64 kMaxByte = 255;
constexpr qint64 kMaxWord = 65535;
// Times stored in milliseconds in 32 bits, typed in seconds.
constexpr qint64 kMaxMs = 0xFFFFFFFFLL;
// TS objects per group, the same 8 that the additional dialog uses for its columns.
constexpr qint64 kTsObjectsPerGroup = 8;

const QString kBadBlock = QStringLiteral("Недопустимый номер блока: %d, возможные значения: 1..%d");
// The constructor fills this in with 16, 8 and 4; lines are split by CR and indented by TAB, which
// toolTipText turns into tool-tip form.
const QString kBlockHint = QStringLiteral("Номер блока устройства - для конфигурирования в OPC Server.\r"
                                          "В одном блоке групп:\r\t%d ТС\r\t%d ТИТ\r\t%d ТИИ");

// Typing stops at kNameLength characters, but a longer name loaded from a document stays whole and may
// still be shortened.
class NameValidator : public QValidator
{
public:
    explicit NameValidator(QLineEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        // Example: with an 11-character name loaded, deleting one character gives 10 < 11, which
        // is Intermediate, so the edit keeps it. Typing a ninth character into an 8-character name
        // gives 9, which is not less than 8, so it is Invalid.
        if (input.size() <= kNameLength)
            return Acceptable;
        return input.size() < m_edit->text().size() ? Intermediate : Invalid;
    }

private:
    QLineEdit* m_edit;
};

// The page's number fields are all of one short width.
QLineEdit* newEdit(QWidget* parent, const char* name, int width = 70)
{
    QLineEdit* edit = NewLineEdit(parent, name);
    edit->setFixedWidth(width);
    return edit;
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    QLabel* label = NewCaption(caption, buddy, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A hint with CR line breaks and TABs as a tool tip shows it.
QString toolTipText(QString hint)
{
    // A CR becomes a line feed and a TAB becomes four spaces, so each CR-separated part of the
    // hint shows on its own line.
    hint.replace(u'\r', u'\n');
    hint.replace(u'\t', QStringLiteral("    "));
    return hint;
}

} // namespace

TKompasDeviceFrame::TKompasDeviceFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("KompasDeviceFrame"));
    AddressEdit = newEdit(this, "AddressEdit");
    NameEdit = newEdit(this, "NameEdit", 100);
    NameEdit->setValidator(new NameValidator(NameEdit));
    DisableCheck = NewCheckBox(this, "DisableCheck", QStringLiteral("Отключено"));

    GroupBoxData = new QGroupBox(QStringLiteral("Группы данных"), this);
    GroupBoxData->setObjectName(QStringLiteral("GroupBoxData"));
    GroupTSEdit = newEdit(GroupBoxData, "GroupTSEdit");
    GroupTITEdit = newEdit(GroupBoxData, "GroupTITEdit");
    GroupTIIEdit = newEdit(GroupBoxData, "GroupTIIEdit");
    TimeoutTSEdit = newEdit(GroupBoxData, "TimeoutTSEdit");
    TimeoutTITEdit = newEdit(GroupBoxData, "TimeoutTITEdit");
    TimeoutTIIEdit = newEdit(GroupBoxData, "TimeoutTIIEdit");
    LabelTimeouts =
        newLabel(GroupBoxData, "LabelTimeouts", QStringLiteral("Период полного опроса (с):"), TimeoutTSEdit);
    auto* data = new QGridLayout(GroupBoxData);
    data->addWidget(new QLabel(QStringLiteral("ТС"), GroupBoxData), 0, 1, Qt::AlignHCenter);
    data->addWidget(new QLabel(QStringLiteral("ТИТ"), GroupBoxData), 0, 2, Qt::AlignHCenter);
    data->addWidget(new QLabel(QStringLiteral("ТИИ"), GroupBoxData), 0, 3, Qt::AlignHCenter);
    data->addWidget(NewCaption(QStringLiteral("Количество групп:"), GroupTSEdit, GroupBoxData), 1, 0);
    data->addWidget(GroupTSEdit, 1, 1);
    data->addWidget(GroupTITEdit, 1, 2);
    data->addWidget(GroupTIIEdit, 1, 3);
    data->addWidget(LabelTimeouts, 2, 0);
    data->addWidget(TimeoutTSEdit, 2, 1);
    data->addWidget(TimeoutTITEdit, 2, 2);
    data->addWidget(TimeoutTIIEdit, 2, 3);
    data->setColumnStretch(4, 1);

    GroupBoxSuspend = new QGroupBox(QStringLiteral("Приостановка опроса при отсутствии отклика"), this);
    GroupBoxSuspend->setObjectName(QStringLiteral("GroupBoxSuspend"));
    SuspendCountEdit = newEdit(GroupBoxSuspend, "SuspendCountEdit");
    SuspendTimeEdit = newEdit(GroupBoxSuspend, "SuspendTimeEdit");
    auto* suspend = new QHBoxLayout(GroupBoxSuspend);
    suspend->addWidget(NewCaption(QStringLiteral("Число неответов:"), SuspendCountEdit, GroupBoxSuspend));
    suspend->addWidget(SuspendCountEdit);
    suspend->addSpacing(12);
    suspend->addWidget(NewCaption(QStringLiteral("Пауза (с):"), SuspendTimeEdit, GroupBoxSuspend));
    suspend->addWidget(SuspendTimeEdit);
    suspend->addStretch(1);

    DeadbandEdit = newEdit(this, "DeadbandEdit");
    OnlineTimeEdit = newEdit(this, "OnlineTimeEdit");
    BlockEdit = newEdit(this, "BlockEdit");
    // The hint quotes fixed group counts per block: 16 TS, 8 TIT and 4 TII.
    BlockEdit->setToolTip(toolTipText(Format(kBlockHint, 16, 8, 4)));
    LabelBlock = newLabel(this, "LabelBlock", QStringLiteral("Блок:"), BlockEdit);
    BlockCountEdit = newEdit(this, "BlockCountEdit");
    // The block count is only shown: it cannot be typed into or focused.
    BlockCountEdit->setReadOnly(true);
    BlockCountEdit->setFocusPolicy(Qt::NoFocus);
    SetControlEnabled(BlockCountEdit, false);
    BlockCountEdit->setEnabled(true);
    LabelBlockCount = newLabel(this, "LabelBlockCount", QStringLiteral("Всего:"), BlockCountEdit);

    GroupBoxTu = new QGroupBox(QStringLiteral("Телеуправление"), this);
    GroupBoxTu->setObjectName(QStringLiteral("GroupBoxTu"));
    NumGroupsTuEdit = newEdit(GroupBoxTu, "NumGroupsTuEdit");
    WriteTimeoutEdit = newEdit(GroupBoxTu, "WriteTimeoutEdit");
    CheckBoxMtsAfterTu =
        NewCheckBox(GroupBoxTu, "CheckBoxMtsAfterTu", QStringLiteral("Запросить МТС после ТУ, через"));
    // Takes seconds from 1 to 18000; ApplyChanges stores them as 1000 to 18000000 milliseconds.
    SpinEditTuArrayPause = NewSpinEdit(GroupBoxTu, "SpinEditTuArrayPause", 1, 18000, 1);
    ButtonTuPuNu = NewButton(GroupBoxTu, "ButtonTuPuNu", QStringLiteral("ТУ для ПУ-НУ..."));
    auto* tu = new QGridLayout(GroupBoxTu);
    tu->addWidget(NewCaption(QStringLiteral("Количество групп ТУ:"), NumGroupsTuEdit, GroupBoxTu), 0, 0);
    tu->addWidget(NumGroupsTuEdit, 0, 1);
    tu->addWidget(NewCaption(QStringLiteral("Таймаут выполнения (с):"), WriteTimeoutEdit, GroupBoxTu), 1, 0);
    tu->addWidget(WriteTimeoutEdit, 1, 1);
    tu->addWidget(new QLabel(QStringLiteral("с"), GroupBoxTu), 1, 2);
    tu->addWidget(CheckBoxMtsAfterTu, 2, 0);
    tu->addWidget(SpinEditTuArrayPause, 2, 1);
    tu->addWidget(ButtonTuPuNu, 3, 0, Qt::AlignLeft);
    tu->setColumnStretch(3, 1);

    CheckBoxPUNU = NewCheckBox(this, "CheckBoxPUNU", QStringLiteral("ПУ-НУ"));
    Button3 = NewButton(this, "Button3", QStringLiteral("Дополнительные параметры..."));

    auto* top = new QHBoxLayout;
    top->addWidget(NewCaption(QStringLiteral("Адрес (0-255):"), AddressEdit, this));
    top->addWidget(AddressEdit);
    top->addSpacing(12);
    top->addWidget(NewCaption(QStringLiteral("Имя:"), NameEdit, this));
    top->addWidget(NameEdit);
    top->addSpacing(12);
    top->addWidget(DisableCheck);
    top->addStretch(1);

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Мертвая зона для значений ТИТ:"), DeadbandEdit, this), 0, 0);
    fields->addWidget(DeadbandEdit, 0, 1);
    fields->addWidget(NewCaption(QStringLiteral("Время контроля наличия данных (с):"), OnlineTimeEdit, this),
                      1, 0);
    fields->addWidget(OnlineTimeEdit, 1, 1);
    auto* block = new QHBoxLayout;
    block->addWidget(BlockEdit);
    block->addSpacing(12);
    block->addWidget(LabelBlockCount);
    block->addWidget(BlockCountEdit);
    block->addStretch(1);
    fields->addWidget(LabelBlock, 2, 0);
    fields->addLayout(block, 2, 1);
    fields->setColumnStretch(2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBoxPUNU);
    bottom->addSpacing(12);
    bottom->addWidget(Button3);
    bottom->addStretch(1);

    auto* content = new QVBoxLayout;
    content->addLayout(top);
    content->addWidget(GroupBoxData);
    content->addWidget(GroupBoxSuspend);
    content->addLayout(fields);
    content->addWidget(GroupBoxTu);
    content->addLayout(bottom);
    SetStandardLayout(content);

    // textEdited fires only on user edits, not on setText, so loading a device in SetFolder leaves
    // the page unmodified.
    for (QLineEdit* edit : {AddressEdit, NameEdit, GroupTSEdit, GroupTITEdit, GroupTIIEdit, TimeoutTSEdit,
                            TimeoutTITEdit, TimeoutTIIEdit, SuspendCountEdit, SuspendTimeEdit, DeadbandEdit,
                            OnlineTimeEdit, BlockEdit, NumGroupsTuEdit, WriteTimeoutEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { AddressEditChange(); });
    connect(DisableCheck, &QCheckBox::clicked, this, [this] { AddressEditChange(); });
    // A changed pause alone is an edit like any other: it must not be lost when the user moves on.
    connect(SpinEditTuArrayPause, &VclSpinEdit::changed, this, [this] {
        // The spin edit also changes when SetFolder loads it; only a change while it has focus
        // counts as the user's.
        if (SpinEditTuArrayPause->hasFocus())
            AddressEditChange();
    });
    connect(CheckBoxPUNU, &QCheckBox::clicked, this, [this] { CheckBoxPUNUClick(); });
    connect(CheckBoxMtsAfterTu, &QCheckBox::clicked, this, [this] {
        CheckBoxMtsAfterTuClick();
        // Unlike CheckBoxMtsAfterTuClick alone, which SetFolder also calls, a click marks the page
        // modified.
        SetModified(true);
    });
    // applyFirst inside these handlers can throw, so both run through runGuarded.
    connect(Button3, &QPushButton::clicked, this, [this] { runGuarded([this] { Button3Click(); }); });
    connect(ButtonTuPuNu, &QPushButton::clicked, this,
            [this] { runGuarded([this] { ButtonTuPuNuClick(); }); });
}

QWidget* TKompasDeviceFrame::GetNameControl() const
{
    return NameEdit;
}

TKompasDevice* TKompasDeviceFrame::device() const
{
    return FolderObject<TKompasDevice>();
}

TKompasProps* TKompasDeviceFrame::driver() const
{
    const TKompasDevice* const device = this->device();
    // Null when no device is shown or the device's collection is not a TKompasDevices; callers
    // then treat the mode as polling.
    const auto* devices = device ? dynamic_cast<const TKompasDevices*>(device->Collection()) : nullptr;
    return devices ? devices->Owner() : nullptr;
}

void TKompasDeviceFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TKompasDevice* const device = this->device();
    // With no device the fields keep whatever they showed before.
    if (!device)
        return;
    const TKompasDevice& d = *device;
    LoadIntField(AddressEdit, d.Address());
    SetFieldText(*NameEdit, d.Name());
    DisableCheck->setChecked(d.Disabled());
    LoadIntField(GroupTSEdit, d.NumGroupTS());
    LoadIntField(GroupTITEdit, d.NumGroupTIT());
    LoadIntField(GroupTIIEdit, d.NumGroupTII());
    // Times are held in milliseconds and shown in seconds, so 5000 shows as 5.
    LoadIntField(TimeoutTSEdit, d.TimeoutTS(), 1000);
    LoadIntField(TimeoutTITEdit, d.TimeoutTIT(), 1000);
    LoadIntField(TimeoutTIIEdit, d.TimeoutTII(), 1000);
    LoadIntField(SuspendCountEdit, d.SuspendCount());
    LoadIntField(SuspendTimeEdit, d.SuspendPeriod(), 1000);
    LoadIntField(DeadbandEdit, d.Deadband());
    LoadIntField(OnlineTimeEdit, d.OnlineTime(), 1000);
    LoadIntField(BlockEdit, d.Block());
    // The count the device holds, which the controller's file carries; the page works it out again only
    // when what it follows is changed.
    BlockCountEdit->setText(QString::number(d.BlockCount()));
    LoadIntField(NumGroupsTuEdit, d.NumGroupsTu());
    LoadIntField(WriteTimeoutEdit, d.WriteTimeout(), 1000);

    const TKompasProps* kompas = driver();
    // Without a driver the page behaves as in polling mode.
    const TKompasMode mode = kompas ? kompas->Mode() : KompasModePoll;
    // The poll periods and the suspend group apply only when polling.
    const bool poll = mode == KompasModePoll;
    for (QWidget* control : {static_cast<QWidget*>(LabelTimeouts), static_cast<QWidget*>(TimeoutTSEdit),
                             static_cast<QWidget*>(TimeoutTITEdit), static_cast<QWidget*>(TimeoutTIIEdit)})
        control->setEnabled(poll);
    EnableChildControls(GroupBoxSuspend, poll);
    // The block fields and the whole TU group are switched off in simulation.
    const bool notSimulated = mode != KompasModeSimulate;
    for (QWidget* control : {static_cast<QWidget*>(LabelBlock), static_cast<QWidget*>(LabelBlockCount),
                             static_cast<QWidget*>(BlockEdit)})
        control->setEnabled(notSimulated);
    EnableChildControls(GroupBoxTu, notSimulated);

    CheckBoxPUNU->setChecked(d.HasFlag(KompasFlagKpPuNu));
    ButtonTuPuNu->setEnabled(CheckBoxPUNU->isChecked());
    CheckBoxMtsAfterTu->setChecked(d.EnableMtsAfterTu());
    LoadIntField(SpinEditTuArrayPause, d.MtsAfterTuPause(), 1000);
    // Called directly since setChecked does not emit clicked; it matches the pause spin edit's
    // enabled state to the loaded flag.
    CheckBoxMtsAfterTuClick();
}

void TKompasDeviceFrame::ApplyChanges()
{
    TKompasDevice* const device = this->device();
    if (!device)
        return;
    TKompasDevice& d = *device;
    // The block is checked before anything is stored, against the state being applied: a device switched
    // off in this same apply needs no block, one switched on again does.
    const TKompasProps* kompas = driver();
    // Uses the same missing-driver default as SetFolder.
    const bool poll = !kompas || kompas->Mode() == KompasModePoll;
    qint64 block = 0;
    if (!DisableCheck->isChecked() && poll) {
        block = ReadShowingRefusal(BlockEdit, [&] {
            // A number beyond 32 bits is a block out of range like any other, not a text that is no number.
            qint64 number = 0;
            return TryStrToInt64(BlockEdit->text(), number) ? number : qint64(StrToInt(BlockEdit->text()));
        });
        // Example: 0 and 10 are refused, as is 5000000000, which only the 64-bit read carries into
        // this check; the edit is marked before the message is raised.
        if (block < 1 || block > kMaxBlock) {
            ShowRefusedControl(BlockEdit);
            throw Exception(Format(kBadBlock, block, kMaxBlock));
        }
    } else {
        // A disabled device, or one whose driver does not poll, takes any block within
        // kKompasBlockRange.
        block = ReadIntField(BlockEdit, QStringLiteral("Блок"), kKompasBlockRange);
    }

    // The group counts the controller's tables limit are checked before anything is stored; a text that
    // is no number fails in its turn below. The TS objects that the inversion and control tables name
    // must stay within the TS groups.
    qint64 usedTsObjects = 0;
    // Inversions are zero-based indices, so index 9 needs 10 objects; links are one-based TS
    // numbers and count as they are.
    for (const qint32 ts : d.TSInversions().Values())
        usedTsObjects = std::max<qint64>(usedTsObjects, qint64(ts) + 1);
    for (const qint32 ts : d.Controls().Values())
        usedTsObjects = std::max<qint64>(usedTsObjects, ts);
    // Rounds up to whole groups: 11 objects need (11 + 7) / 8 = 2 groups, so fewer than 2 TS
    // groups are refused.
    const qint64 usedTsGroups = (usedTsObjects + kTsObjectsPerGroup - 1) / kTsObjectsPerGroup;
    const TFieldRange tsGroups{std::max(kKompasNumGroupTSRange.Min, usedTsGroups),
                               kKompasNumGroupTSRange.Max};
    // The TU channels linked to a TS object must stay within the TU groups: the file would still name a
    // channel beyond them in its TS-to-control table, while the dialog no longer shows the link.
    const std::vector<qint32>& controls = d.Controls().Values();
    // Searches from the end for the last non-zero link; when there is none it stops at rend and
    // the count below is 0.
    const auto lastLink = std::find_if(controls.rbegin(), controls.rend(), [](qint32 ts) { return ts != 0; });
    // rend - lastLink is the last link's position plus one: a link in entry 8 (zero-based) gives 9
    // channels and so 2 TU groups.
    const qint64 usedTuGroups =
        (qint64(controls.rend() - lastLink) + kTsObjectsPerGroup - 1) / kTsObjectsPerGroup;
    const TFieldRange tuGroups{std::max(kKompasNumGroupsTuRange.Min, usedTuGroups),
                               kKompasNumGroupsTuRange.Max};
    // Pairs each count with its label and the range ReadIntField checks; the TS and TU ranges have
    // their lower bounds raised by the tables above.
    const std::tuple<QLineEdit*, QString, TFieldRange> groups[] = {
        {GroupTSEdit, QStringLiteral("Количество групп ТС"), tsGroups},
        {GroupTITEdit, QStringLiteral("Количество групп ТИТ"), kKompasNumGroupTITRange},
        {GroupTIIEdit, QStringLiteral("Количество групп ТИИ"), kKompasNumGroupTIIRange},
        {NumGroupsTuEdit, QStringLiteral("Количество групп ТУ"), tuGroups},
    };
    for (const auto& [edit, label, range] : groups) {
        qint32 typed = 0;
        // Only numeric texts are range-checked in this pass, so an out-of-range count fails before
        // the device changes; other texts are left for readGroups.
        if (TryStrToInt(edit->text(), typed))
            ReadIntField(edit, label, range);
    }
    const auto readGroups = [&](int index) {
        const auto& [edit, label, range] = groups[index];
        // The index follows the order of the groups array: 0 is TS, 1 TIT, 2 TII and 3 TU.
        return quint16(ReadIntField(edit, label, range));
    };

    // A count read back that the groups would not give (none, or more blocks than they need) stays while
    // the groups and the switch it follows are left as they were.
    const auto blocksFollow = [](const TKompasDevice& held) {
        return std::tuple(held.NumGroupTS(), held.NumGroupTIT(), held.NumGroupTII(), held.Disabled());
    };
    // The snapshot is taken before the setters below, so the comparison after them shows whether
    // any group count or the disabled switch changed.
    const auto heldBlocksFollow = blocksFollow(d);

    // From here fields are written one by one; a field that fails to read stops the apply with the
    // earlier fields already stored.
    d.SetName(FieldText(*NameEdit, d.Name()));
    d.SetAddress(quint8(ReadIntField(AddressEdit, QStringLiteral("Адрес"), 0, kMaxByte)));
    d.SetNumGroupTS(readGroups(0));
    d.SetNumGroupTIT(readGroups(1));
    d.SetNumGroupTII(readGroups(2));
    d.SetNumGroupsTu(readGroups(3));
    // Typed in seconds and stored in milliseconds, up to the 32-bit limit kMaxMs.
    d.SetTimeoutTS(
        quint32(ReadIntField(TimeoutTSEdit, QStringLiteral("Период опроса ТС (с)"), 0, kMaxMs, 1000)));
    d.SetTimeoutTIT(
        quint32(ReadIntField(TimeoutTITEdit, QStringLiteral("Период опроса ТИТ (с)"), 0, kMaxMs, 1000)));
    d.SetTimeoutTII(
        quint32(ReadIntField(TimeoutTIIEdit, QStringLiteral("Период опроса ТИИ (с)"), 0, kMaxMs, 1000)));
    d.SetSuspendCount(quint8(ReadIntField(SuspendCountEdit, QStringLiteral("Число неответов"), 0, kMaxByte)));
    d.SetSuspendPeriod(quint32(ReadIntField(SuspendTimeEdit, QStringLiteral("Пауза (с)"), 0, kMaxMs, 1000)));
    d.SetDeadband(quint16(ReadIntField(DeadbandEdit, QStringLiteral("Мертвая зона"), 0, kMaxWord)));
    d.SetDisabled(DisableCheck->isChecked());
    d.SetOnlineTime(quint32(
        ReadIntField(OnlineTimeEdit, QStringLiteral("Время контроля наличия данных (с)"), 0, kMaxMs, 1000)));
    // The write timeout is held in 16 bits, so its millisecond limit is kMaxWord.
    d.SetWriteTimeout(
        quint16(ReadIntField(WriteTimeoutEdit, QStringLiteral("Таймаут выполнения (с)"), 0, kMaxWord, 1000)));

    // The count is computed again only when something it follows has changed; otherwise the held
    // count stays.
    if (blocksFollow(d) != heldBlocksFollow)
        d.SetBlockCount(d.GetRequiredBlockCount());
    // block was read and checked before the first setter ran.
    d.SetBlock(qint32(block));
    // Shows the count now held, whether recomputed or kept.
    BlockCountEdit->setText(QString::number(d.BlockCount()));

    const TKompasFlags punu = TKompasFlags(1u << KompasFlagKpPuNu);
    // Sets or clears only the PU-NU bit; other flags, including those the additional dialog edits,
    // stay.
    d.SetFlags(CheckBoxPUNU->isChecked() ? TKompasFlags(d.Flags() | punu) : TKompasFlags(d.Flags() & ~punu));
    d.SetEnableMtsAfterTu(CheckBoxMtsAfterTu->isChecked());
    d.SetMtsAfterTuPause(quint32(ReadIntField(SpinEditTuArrayPause, QStringLiteral("Пауза МТС после ТУ (с)"),
                                              1000, 18000 * 1000, 1000)));
    // The base class runs last, after every device field has been written.
    TPropertyFrame::ApplyChanges();
}

void TKompasDeviceFrame::AddressEditChange()
{
    SetModified(true);
}

void TKompasDeviceFrame::CheckBoxPUNUClick()
{
    ButtonTuPuNu->setEnabled(CheckBoxPUNU->isChecked());
    SetModified(true);
}

void TKompasDeviceFrame::CheckBoxMtsAfterTuClick()
{
    SetControlEnabled(SpinEditTuArrayPause, CheckBoxMtsAfterTu->isChecked());
}

void TKompasDeviceFrame::applyFirst()
{
    // Only a modified page is applied; the frame's ApplyChanges may throw, which stops the caller
    // before any dialog opens.
    if (TConfigFrame* frame = ConfigFrame(); frame && GetModified())
        frame->ApplyChanges();
}

void TKompasDeviceFrame::Button3Click()
{
    // The dialog reads the group counts from the device, so pending edits must reach the device
    // first.
    applyFirst();
    TKompasDevice* const device = this->device();
    if (!device)
        return;
    // The dialog is owned here and destroyed on return, with window() as its parent.
    auto dialog = std::make_unique<TKompasDeviceAdditionalDialog>(window());
    dialog->LoadDevice(*device);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Runs only after OK, where Confirm has parsed every link against this same device.
    dialog->StoreDevice(*device);
    // The dialog wrote into the document itself.
    if (TConfigFrame* frame = ConfigFrame())
        frame->SetModified(true);
}

void TKompasDeviceFrame::ButtonTuPuNuClick()
{
    applyFirst();
    TKompasDevice* const device = this->device();
    if (!device)
        return;
    auto dialog = std::make_unique<TFormTUForPUNU>(window());
    dialog->LoadDevice(device);
    // The form is given the device pointer; only its acceptance marks the page modified here.
    if (dialog->exec() == QDialog::Accepted)
        SetModified(true);
    // The form is destroyed before the second applyFirst, which writes the now-modified page into
    // the device.
    dialog.reset();
    applyFirst();
}

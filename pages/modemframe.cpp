/*
 * Edits a modem's settings. These are its address and two time-outs, three trace switches packed
 * into one flag word, a restart-on-silence time-out with its own switch, and a periodic
 * signal-level query with a channel address and a period. The constructor builds the form, wires
 * every control to mark the page modified and sets what Enter does in its six edit fields.
 * SetFolder loads the bound modem, then runs the two check handlers so the dependent spins match
 * their boxes. ApplyChanges reads the fields back, keeps the trace bits the page has no box for,
 * and ends with the base class.
 */
#include "pages/modemframe.h"

#include "model/modemprops.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Bit masks of the trace flag word, one per check box.
enum : quint16 { kTraceInput = 1, kTraceOutput = 2, kTraceFunCodes = 4 };

// The restart time-out shows whether it counts by the colour of its text, black or the button face; its
// background stays the window colour.
void showTimeoutEnabled(QWidget* spin, bool enabled)
{
    // The palette below sets Text and Base in the active, inactive and disabled groups alike. A
    // disabled spin therefore keeps the same background and differs only by its text colour.
    spin->setEnabled(enabled);
    const QPalette app = QApplication::palette(spin);
    // Disabled text takes the application's button face colour from the active group, whatever the
    // spin's own state.
    const QColor text = enabled ? QColor(Qt::black) : app.color(QPalette::Active, QPalette::Button);
    QPalette palette = spin->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, app.color(QPalette::Active, QPalette::Base));
    }
    spin->setPalette(palette);
}

} // namespace

TModemFrame::TModemFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ModemFrame"));
    AddressEdit = NewLineEdit(this, "AddressEdit");
    ReadTimeoutEdit = NewLineEdit(this, "ReadTimeoutEdit");
    ActivityTimeoutEdit = NewLineEdit(this, "ActivityTimeoutEdit");
    for (QLineEdit* edit : {AddressEdit, ReadTimeoutEdit, ActivityTimeoutEdit})
        edit->setMaximumWidth(120);
    TraceGroup = new QGroupBox(QStringLiteral("Наблюдение"), this);
    TraceGroup->setObjectName(QStringLiteral("TraceGroup"));
    TraceOutputCheck = NewCheckBox(TraceGroup, "TraceOutputCheck", QStringLiteral("Отправка данных"));
    TraceInputCheck = NewCheckBox(TraceGroup, "TraceInputCheck", QStringLiteral("Прием данных"));
    TraceFunCodesCheck = NewCheckBox(TraceGroup, "TraceFunCodesCheck", QStringLiteral("Коды функций"));
    auto* trace = new QVBoxLayout(TraceGroup);
    for (QCheckBox* check : {TraceOutputCheck, TraceInputCheck, TraceFunCodesCheck})
        trace->addWidget(check);
    CBUseTimeoutFn2 = NewCheckBox(this, "CBUseTimeoutFn2", QStringLiteral("Рестарт при отсутствии данных"));
    SpinTimeoutFn2 = NewSpinEdit(this, "SpinTimeoutFn2", 30, 10000, 30);
    CheckBoxEnableLevelQuery =
        NewCheckBox(this, "CheckBoxEnableLevelQuery",
                    QStringLiteral("Периодический запрос уровня входного сигнала (после фильтра)"));
    SpinEditLevelAddr = NewSpinEdit(this, "SpinEditLevelAddr", 1, 65535, 4001);
    SpinEditLevelAddr->setToolTip(QStringLiteral("Внутренний адрес канала"));
    SpinEditLevelQueryPeriod = NewSpinEdit(this, "SpinEditLevelQueryPeriod", 1, 60000, 60);

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Адрес:"), AddressEdit, this), 0, 0);
    fields->addWidget(AddressEdit, 0, 1);
    fields->addWidget(NewCaption(QStringLiteral("Таймаут на чтение данных (мс):"), ReadTimeoutEdit, this), 1,
                      0);
    fields->addWidget(ReadTimeoutEdit, 1, 1);
    fields->addWidget(
        NewCaption(QStringLiteral("Контроль активности модема (мс):"), ActivityTimeoutEdit, this), 2, 0);
    fields->addWidget(ActivityTimeoutEdit, 2, 1);
    // The trace group spans the three field rows in column 2.
    fields->addWidget(TraceGroup, 0, 2, 3, 1, Qt::AlignTop);
    fields->setColumnStretch(3, 1);

    auto* restart = new QHBoxLayout;
    restart->addWidget(CBUseTimeoutFn2);
    restart->addSpacing(12);
    restart->addWidget(NewCaption(QStringLiteral("Таймаут (сек)"), SpinTimeoutFn2, this));
    restart->addWidget(SpinTimeoutFn2);
    restart->addStretch(1);

    auto* level = new QGridLayout;
    level->addWidget(CheckBoxEnableLevelQuery, 0, 0, 1, 4);
    level->addWidget(NewCaption(QStringLiteral("Внутренний адрес канала"), SpinEditLevelAddr, this), 1, 0);
    level->addWidget(SpinEditLevelAddr, 1, 1);
    level->addWidget(NewCaption(QStringLiteral("Период запроса"), SpinEditLevelQueryPeriod, this), 2, 0);
    level->addWidget(SpinEditLevelQueryPeriod, 2, 1);
    level->addWidget(new QLabel(QStringLiteral("с"), this), 2, 2);
    level->setColumnStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Параметры модема"), this));
    content->addLayout(fields);
    content->addLayout(restart);
    content->addLayout(level);
    SetStandardLayout(content);

    for (QLineEdit* edit : {AddressEdit, ReadTimeoutEdit, ActivityTimeoutEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { OnModify(); });
    for (VclSpinEdit* spin : {SpinTimeoutFn2, SpinEditLevelAddr, SpinEditLevelQueryPeriod})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    for (QCheckBox* check : {TraceOutputCheck, TraceInputCheck, TraceFunCodesCheck})
        connect(check, &QCheckBox::clicked, this, [this] { OnModify(); });
    connect(CBUseTimeoutFn2, &QCheckBox::clicked, this, [this] { CBUseTimeoutFn2Click(); });
    connect(CheckBoxEnableLevelQuery, &QCheckBox::clicked, this, [this] { CheckBoxEnableLevelQueryClick(); });

    // The three spins are registered with TEnterApplies in Always mode; the plain edits are
    // registered separately below.
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinTimeoutFn2, SpinEditLevelAddr, SpinEditLevelQueryPeriod});
    // Enter in the plain edits does nothing on this page.
    TEnterApplies::Install(this, TEnterApplies::Mode::Nothing,
                           {AddressEdit, ReadTimeoutEdit, ActivityTimeoutEdit});
}

TModemProps* TModemFrame::modem() const
{
    return FolderObject<TModemProps>();
}

void TModemFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TModemProps* const modem = this->modem();
    if (!modem)
        return;
    LoadIntField(AddressEdit, modem->Address());
    LoadIntField(ReadTimeoutEdit, modem->ReadTimeout());
    LoadIntField(ActivityTimeoutEdit, modem->ActivityTimeout());
    // Loaded with 1000 as its last argument, and ApplyChanges reads it back with the same 1000, so
    // the two must change together.
    LoadIntField(SpinTimeoutFn2, modem->ActivityTimeoutFn2(), 1000);
    CBUseTimeoutFn2->setChecked(modem->UseTimeoutFn2() != 0);
    // Run after the box is set, so the spin's enabled state and text colour follow the loaded
    // value.
    CBUseTimeoutFn2Click();
    // Each box is checked from its own bit: a word of 5 checks input and function codes and leaves
    // output clear.
    const quint16 trace = modem->TraceFlags();
    TraceInputCheck->setChecked(trace & kTraceInput);
    TraceOutputCheck->setChecked(trace & kTraceOutput);
    TraceFunCodesCheck->setChecked(trace & kTraceFunCodes);
    LoadIntField(SpinEditLevelAddr, modem->IecAddrLevel());
    LoadIntField(SpinEditLevelQueryPeriod, modem->LevelQueryPeriod());
    CheckBoxEnableLevelQuery->setChecked(modem->LevelQueryEnabled());
    // Likewise run after the box is set, so the period and address spins match it.
    CheckBoxEnableLevelQueryClick();
}

void TModemFrame::ApplyChanges()
{
    TModemProps* const modem = this->modem();
    if (!modem)
        return;
    // The address and both time-outs are range-checked as whole numbers, then narrowed to their 8-
    // and 16-bit types.
    modem->SetAddress(quint8(ReadIntField(AddressEdit, QStringLiteral("Адрес"), 0, 255)));
    modem->SetReadTimeout(
        quint16(ReadIntField(ReadTimeoutEdit, QStringLiteral("Таймаут на чтение данных (мс)"), 0, 65535)));
    modem->SetActivityTimeout(quint16(
        ReadIntField(ActivityTimeoutEdit, QStringLiteral("Контроль активности модема (мс)"), 0, 65535)));
    // Read with the same 1000 as SetFolder, with the full 32-bit range as the upper bound before
    // the cast.
    modem->SetActivityTimeoutFn2(
        quint32(ReadIntField(SpinTimeoutFn2, QStringLiteral("Таймаут (сек)"), 0, 0xFFFFFFFFLL, 1000)));
    // Checked is stored with every bit set.
    modem->SetUseTimeoutFn2(CBUseTimeoutFn2->isChecked() ? -1 : 0);
    // Bits the page has no box for stay as the modem holds them.
    quint16 trace = modem->TraceFlags() & ~quint16(kTraceInput | kTraceOutput | kTraceFunCodes);
    // Example: a stored word 0x0013 with only the output box checked becomes 0x0010 | 2 = 0x0012.
    if (TraceInputCheck->isChecked())
        trace |= kTraceInput;
    if (TraceOutputCheck->isChecked())
        trace |= kTraceOutput;
    if (TraceFunCodesCheck->isChecked())
        trace |= kTraceFunCodes;
    modem->SetTraceFlags(trace);
    // The query flag is saved even when its spins are disabled, and their values are still read
    // below.
    modem->SetLevelQueryEnabled(CheckBoxEnableLevelQuery->isChecked());
    modem->SetIecAddrLevel(
        ReadIntFieldOf<quint32>(SpinEditLevelAddr, QStringLiteral("Внутренний адрес канала")));
    modem->SetLevelQueryPeriod(
        ReadIntFieldOf<quint16>(SpinEditLevelQueryPeriod, QStringLiteral("Период запроса")));
    TPropertyFrame::ApplyChanges();
}

// Handler of the plain edits, the spins and the trace boxes; the two switch boxes have handlers of
// their own.
void TModemFrame::OnModify()
{
    SetModified(true);
}

// Also called from SetFolder after loading, not only on a click.
void TModemFrame::CBUseTimeoutFn2Click()
{
    showTimeoutEnabled(SpinTimeoutFn2, CBUseTimeoutFn2->isChecked());
    SetModified(true);
}

void TModemFrame::CheckBoxEnableLevelQueryClick()
{
    // The two level-query spins follow this box through EnableWhenChecked.
    EnableWhenChecked(CheckBoxEnableLevelQuery->isChecked(), {SpinEditLevelQueryPeriod, SpinEditLevelAddr});
    SetModified(true);
}

/*
 * Property page for a TK113 device object, spread over six tabs: protocol time-outs and flags,
 * three group tables, the TU table with its device kind, and the service-channel addresses with
 * the reserve settings. SetFolder copies the bound object into the controls and titles the group
 * tabs with their row counts; ApplyChanges reads every control back, parsing each table into a
 * fresh collection that then replaces the stored one. Edits, clicks and grid changes mark the page
 * modified, and a TTabChangeApply applies pending edits when the user switches tabs. Each table's
 * description column is refitted whenever its grid's view is resized.
 */
#include "pages/tk113frame.h"

#include "editor/application.h"
#include "editor/gridframe.h"
#include "editor/refusedcontrol.h"
#include "model/sysutils.h"
#include "model/tk113.h"
#include "pages/enterapplies.h"
#include "pages/grouptableparser.h"
#include "pages/grouptabs.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagelayout.h"
#include "pages/reserverolebox.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The "%s" is filled with the refused cell's text; each range repeats the matching parser rule in
// ParseGroupGrid.
const QString kKpMessage =
    QStringLiteral("некорректно заполнено поле \"№ КП\": \"%s\"\r\nУкажите число от 1 до 255");
const QString kPortMessage =
    QStringLiteral("некорректно заполнено поле \"Порт\": \"%s\"\r\nУкажите число от 1 до 65535");
const QString kIecMessage =
    QStringLiteral("некорректно заполнено поле \"Адрес МЭК\": \"%s\"\r\nУкажите число от 1 до 65519");
// Takes the column title and the cell text; used by the TU parser rules and by the count check in
// the row hook.
const QString kTuColumnMessage = QStringLiteral("некорректно заполнена колонка \"%s\": \"%s\"");
// Takes the 1-based row number and the entered delay; shown with Ok and Cancel, where Ok keeps the
// value.
const QString kDecontDelayWarning =
    QStringLiteral("Предупреждение по строке %d: \r\nДопустимое значение задержки для ТУ Деконт-А9:\r\n"
                   "  2000 мс, 4000 мс, 6000 мс, 8000 мс\r\nВведенное значение:\r\n  %d мс\r\n\r\n"
                   "Игнорировать и продолжить?");
const QString kTk112DelayWarning = QStringLiteral(
    "Предупреждение по строке %d: \r\nДопустимое значение задержки для ТУ ТК-112:\r\n  1 мс\r\n"
    "Введенное значение:\r\n  %d мс\r\n\r\nИгнорировать и продолжить?");
// Raised with the row number when the user cancels a delay warning.
const QString kFixDelay = QStringLiteral("Исправьте время задежки в строке %d");

// Plain is the tab's title before loading and the table name in the row-limit message; For gives
// the title from a row count once a device is loaded.
const TCountedCaption kTsTab{QStringLiteral("Группы ТС (%d)"), QStringLiteral("Группы ТС")};
const TCountedCaption kTitTab{QStringLiteral("Группы ТИТ (%d)"), QStringLiteral("Группы ТИТ")};
const TCountedCaption kTiiTab{QStringLiteral("Группы ТИИ (%d)"), QStringLiteral("Группы ТИИ")};
const TCountedCaption kTuTab{QStringLiteral("Группы ТУ (%d)"), QStringLiteral("Группы ТУ")};

// The TU columns: header as shown (the leading blanks belong to it), width, range.
struct TuColumn
{
    const char16_t* header;
    int width;
    qint64 min;
    qint64 max;
};
// Ordered as the grid's columns and as the record fields in FillTuTable; only columns up to the
// delay feed parser rules, the count is checked in the row hook, and the description's 0..0 range
// is never read.
constexpr TuColumn kTuColumns[] = {
    {u"ВАК", 60, 1, 65535},         {u"   Получатель", 80, 1, 255}, {u"  Отправитель", 80, 1, 255},
    {u"  Порт", 40, 1, 65535},      {u" Канал", 40, 0, 65535},      {u" Задержка (мс)", 80, 0, 32767},
    {u"   Количество", 80, 1, 255}, {u"Описание", 130, 0, 0},
};
// Indices into kTuColumns: the delay is the last parsed column, the count follows it, the
// description is last.
constexpr int kTuDelayColumn = 5;
constexpr int kTuCountColumn = 6;
constexpr int kTuTextColumn = 7;
// The fourth of the four group headers.
constexpr int kGroupTextColumn = 3;

// A TU column's title as the grid shows it: centred by the header, so without the blanks that pushed it
// to the middle of its cell, and on two lines where it is longer than the numbers below it.
QString tuTitle(const TuColumn& column)
{
    // For example "   Получатель" becomes "Получатель", and " Задержка (мс)" becomes "Задержка"
    // over "(мс)".
    QString title = TrimLeft(QString::fromUtf16(column.header));
    return title.replace(QStringLiteral(" ("), QStringLiteral("\n("));
}

// The columns before the description fit their titles and their cells (never narrower than designed); the
// description takes what the grid's view has left beside them, never less than its own title.
void fitDescriptionColumn(TGridFrame* grid, int column)
{
    // Columns are only ever widened here, never narrowed below their set width.
    QTableWidget* table = grid->Grid();
    int others = 0;
    for (int col = 0; col < table->columnCount(); ++col) {
        if (col == column)
            continue;
        // Cast to the base class, where sizeHintForColumn is public; the call still dispatches to
        // the table's own override.
        const int contents = std::max(table->horizontalHeader()->sectionSizeHint(col),
                                      static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(col));
        if (table->columnWidth(col) < contents)
            table->setColumnWidth(col, contents);
        others += table->columnWidth(col);
    }
    // For example a 600-pixel view with 500 pixels of other columns gives the description 100,
    // unless its header needs more.
    table->setColumnWidth(column, std::max(table->horizontalHeader()->sectionSizeHint(column),
                                           table->viewport()->width() - others));
}

} // namespace

TTk113Frame::TTk113Frame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("Tk113Frame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // "Протокол ТК113"
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* mainBox = new QGroupBox(QStringLiteral("Основные параметры"), TabSheet4);
    SpinEditTimeout = NewSpinEdit(mainBox, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditTimeout->SetIncrement(100);
    SpinEditLinkTimeout = NewSpinEdit(mainBox, "SpinEditLinkTimeout", 5, 2147483647, 300);
    CheckBoxNoModemProto =
        NewCheckBox(mainBox, "CheckBoxNoModemProto", QStringLiteral("Не использовать модемный протокол"));
    CheckBoxIgnoreDevTime =
        NewCheckBox(mainBox, "CheckBoxIgnoreDevTime",
                    QStringLiteral("Заменять время в полученных данных на время Тервикса"));
    auto* box = new QGridLayout(mainBox);
    box->addWidget(NewCaption(QStringLiteral("Таймаут ответа:"), SpinEditTimeout, mainBox), 0, 0);
    box->addWidget(SpinEditTimeout, 0, 1);
    box->addWidget(new QLabel(QStringLiteral("мсек."), mainBox), 0, 2);
    box->addWidget(NewCaption(QStringLiteral("Таймаут связи:"), SpinEditLinkTimeout, mainBox), 1, 0);
    box->addWidget(SpinEditLinkTimeout, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("сек."), mainBox), 1, 2);
    box->addWidget(CheckBoxNoModemProto, 2, 0, 1, 4);
    box->addWidget(CheckBoxIgnoreDevTime, 3, 0, 1, 4);
    box->setColumnStretch(3, 1);
    auto* protoLayout = new QVBoxLayout(TabSheet4);
    protoLayout->addWidget(mainBox);
    protoLayout->addStretch(1);

    // The group tables.
    const QStringList groupHeaders{QStringLiteral("№ КП"), QStringLiteral("Порт"), QStringLiteral("ВАК"),
                                   QStringLiteral("Описание")};
    GridTsGroup = NewGroupGrid("GridTsGroup", groupHeaders);
    GridTitGroup = NewGroupGrid("GridTitGroup", groupHeaders);
    GridFrameTII = NewGroupGrid("GridFrameTII", groupHeaders);
    TabSheetTsGroups = NewTableTab("TabSheetTsGroups", GridTsGroup, {}, {kLabelIah});
    TabSheetTitGroups = NewTableTab("TabSheetTitGroups", GridTitGroup, {}, {kLabelIah});
    TabSheetTIIGroups = NewTableTab("TabSheetTIIGroups", GridFrameTII, {}, {kLabelIah});
    for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTII})
        grid->SetColWidth(kGroupTextColumn, 130);

    // The TU table.
    QStringList tuHeaders;
    for (const TuColumn& c : kTuColumns)
        tuHeaders << tuTitle(c);
    GridFrameTu = NewGroupGrid("GridFrameTu", tuHeaders);
    // Eight columns can exceed the view, so this grid scrolls both ways when needed.
    GridFrameTu->Grid()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    GridFrameTu->Grid()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int col = 0; col < int(std::size(kTuColumns)); ++col)
        SetColumnWidth(GridFrameTu, col, kTuColumns[col].width);
    auto* tuKind = new QWidget;
    RadioButtonDecontTu = new QRadioButton(
        QStringLiteral("ТУ для Деконт-A9 (допустимое время задержки: 2, 4, 6, 8 секунд)"), tuKind);
    RadioButtonDecontTu->setObjectName(QStringLiteral("RadioButtonDecontTu"));
    RadioButtonTk112Tu =
        new QRadioButton(QStringLiteral("ТУ для ТК-112 (допустимое время задержки: 1 мс)"), tuKind);
    RadioButtonTk112Tu->setObjectName(QStringLiteral("RadioButtonTk112Tu"));
    auto* kindLayout = new QVBoxLayout(tuKind);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(RadioButtonDecontTu);
    kindLayout->addWidget(RadioButtonTk112Tu);
    TabSheetTuGroups = NewTableTab("TabSheetTuGroups", GridFrameTu, {tuKind}, {kLabelIah});

    // "Дополнительно"
    SvcGrid = new TSvcGrid;
    // Service addresses on this page are shown as plain numbers, not IEC address text.
    SvcGrid->SetMode(TSvcGrid::Mode::PlainNumber);
    SvcGrid->SetColumnWidths(128, 80);
    ReserveBox = new TReserveRoleBox;
    SpinEditReserveEnablePause = NewSpinEdit(ReserveBox, "SpinEditReserveEnablePause", 0, 120, 5);
    auto* pause = new QHBoxLayout;
    pause->addWidget(
        NewCaption(QStringLiteral("Пауза перед началом обмена"), SpinEditReserveEnablePause, ReserveBox));
    pause->addWidget(SpinEditReserveEnablePause);
    pause->addWidget(new QLabel(QStringLiteral("с"), ReserveBox));
    pause->addStretch(1);
    // The pause row goes below the box's own controls; the cast relies on the box being laid out
    // by a QVBoxLayout.
    static_cast<QVBoxLayout*>(ReserveBox->layout())->addLayout(pause);
    TabSheet3 = NewServiceTab(SvcGrid, {ReserveBox});

    Pages->addTab(TabSheet4, QStringLiteral("Протокол ТК113"));
    Pages->addTab(TabSheetTsGroups, kTsTab.Plain);
    Pages->addTab(TabSheetTitGroups, kTitTab.Plain);
    Pages->addTab(TabSheetTIIGroups, kTiiTab.Plain);
    Pages->addTab(TabSheetTuGroups, QStringLiteral("Телеуправление"));
    Pages->addTab(TabSheet3, QStringLiteral("Дополнительно"));

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Устройства ТК113"), this));
    content->addWidget(Pages, 1);
    SetStandardLayout(content);
    // Created after all tabs are added, so the tab current now is recorded as the last one.
    m_tabs = new TTabChangeApply(Pages, this);

    for (VclSpinEdit* spin : {SpinEditTimeout, SpinEditLinkTimeout, SpinEditReserveEnablePause})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    // Entering the pause marks the page modified even without a change.
    connect(SpinEditReserveEnablePause, &VclSpinEdit::focusEntered, this, [this] { OnModify(); });
    // clicked fires only on user clicks, so setChecked calls made while loading do not mark the
    // page modified.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             CheckBoxNoModemProto, CheckBoxIgnoreDevTime, RadioButtonDecontTu, RadioButtonTk112Tu})
        connect(b, &QAbstractButton::clicked, this, [this] { OnModify(); });
    for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTII, GridFrameTu}) {
        // The description column's width follows the grid's view (see eventFilter).
        grid->Grid()->horizontalHeader()->setStretchLastSection(false);
        connect(grid, &TGridFrame::changed, this, [this] { OnModify(); });
        // The viewport is watched because its width is what remains after the vertical header and
        // scroll bar.
        grid->Grid()->viewport()->installEventFilter(this);
    }
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    connect(ReserveBox, &TReserveRoleBox::clicked, this, [this] { OnReserveChange(); });
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditTimeout, SpinEditLinkTimeout, SvcGrid});
}

bool TTk113Frame::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter's result is returned in every case, so no event is consumed here.
    if (event->type() == QEvent::Resize) {
        for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTII, GridFrameTu}) {
            if (watched == grid->Grid()->viewport())
                fitDescriptionColumn(grid, grid == GridFrameTu ? kTuTextColumn : kGroupTextColumn);
        }
    }
    return TPropertyFrame::eventFilter(watched, event);
}

TTK113* TTk113Frame::tk113() const
{
    return FolderObject<TTK113>();
}

void TTk113Frame::SetFolder(TCustomFolder* folder)
{
    // The base binds the folder first, so tk113() finds the new object.
    TPropertyFrame::SetFolder(folder);
    const TTK113* const tk = tk113();
    if (!tk)
        return;
    LoadIntField(SpinEditTimeout, tk->ReceiveTimeout());
    FillSvcGrid();
    LoadIntField(SpinEditLinkTimeout, tk->LinkTimeout());
    CheckBoxNoModemProto->setChecked(tk->DisableModemProto());
    CheckBoxIgnoreDevTime->setChecked(tk->IgnoreDeviceTime());
    // Each group collection is paired with its grid and tab captions, so one loop loads all three
    // group tabs alike.
    const std::pair<const TTK113Groups*, std::pair<TGridFrame*, TCountedCaption>> groups[] = {
        {&tk->TsGroups(), {GridTsGroup, kTsTab}},
        {&tk->TITGroups(), {GridTitGroup, kTitTab}},
        {&tk->TIIGroups(), {GridFrameTII, kTiiTab}},
    };
    for (const auto& [collection, target] : groups) {
        const auto& [grid, texts] = target;
        // The tab is found through the grid's parent widget, so this relies on the grid sitting
        // directly on its tab page.
        Pages->setTabText(Pages->indexOf(grid->parentWidget()), texts.For(collection->Count()));
        FillGroupGrid(*collection, grid);
    }
    Pages->setTabText(Pages->indexOf(TabSheetTuGroups), kTuTab.For(tk->TuTable().Count()));
    FillTuTable();
    // Refitted after filling, since the loaded cells change the widths the other columns need.
    for (TGridFrame* grid : {GridTsGroup, GridTitGroup, GridFrameTII})
        fitDescriptionColumn(grid, kGroupTextColumn);
    fitDescriptionColumn(GridFrameTu, kTuTextColumn);
    ReserveBox->Load(tk->ReserveMaster(), tk->ReserveSlave());
    // Loaded with the factor 1000, the same one ApplyChanges reads the pause back with.
    LoadIntField(SpinEditReserveEnablePause, tk->ReserveEnablePause(), 1000);
    // Sets the pause's enabled state to match the loaded reserve role.
    OnReserveChange();
}

void TTk113Frame::ApplyChanges()
{
    TTK113* const tk = tk113();
    if (!tk)
        return;
    // Read with 0..65535 so the value fits the 16-bit field.
    tk->SetReceiveTimeout(quint16(ReadIntField(SpinEditTimeout, QStringLiteral("Таймаут ответа"), 0, 65535)));
    ReadSvcGrid();
    // tk113.dat writes the link time-out in milliseconds, 32 bits.
    tk->SetLinkTimeout(
        quint32(ReadIntField(SpinEditLinkTimeout, QStringLiteral("Таймаут связи"), kSecondsAsMsRange)));
    // A hidden checkbox stores false whatever its checked state.
    tk->SetDisableModemProto(!CheckBoxNoModemProto->isHidden() && CheckBoxNoModemProto->isChecked());
    tk->SetIgnoreDeviceTime(CheckBoxIgnoreDevTime->isChecked());
    ParseGroupGrid(tk->TsGroups(), GridTsGroup, kTsTab.Plain);
    ParseGroupGrid(tk->TITGroups(), GridTitGroup, kTitTab.Plain);
    ParseGroupGrid(tk->TIIGroups(), GridFrameTII, kTiiTab.Plain);
    ParseTuTable();
    // Stored after the TU table, whose delay check read the radio button itself.
    tk->SetUseDecontTu(RadioButtonDecontTu->isChecked());
    ReserveBox->Store(*tk);
    tk->SetReserveEnablePause(quint32(ReadIntField(
        SpinEditReserveEnablePause, QStringLiteral("Пауза перед началом обмена"), 0, 0xFFFFFFFFLL, 1000)));
    // The base apply runs only after every field and table has been read.
    TPropertyFrame::ApplyChanges();
}

void TTk113Frame::OnModify()
{
    SetModified(true);
}

void TTk113Frame::OnReserveChange()
{
    // The pause is editable for every reserve role except disabled.
    SetControlEnabled(SpinEditReserveEnablePause, !ReserveBox->RadioButtonReserveDisabled()->isChecked());
    SetModified(true);
}

void TTk113Frame::FillGroupGrid(const TTK113Groups& groups, TGridFrame* grid)
{
    // Cell order matches the group headers: KP number, port, IEC address, description.
    FillGroupTable(*grid, groups, [](const TTK113Group& g) {
        return QStringList{QString::number(g.KPNum()), QString::number(g.PortNum()),
                           QString::number(g.IecAddr()), g.Desctription()};
    });
}

void TTk113Frame::ParseGroupGrid(TTK113Groups& groups, TGridFrame* grid, const QString& tableName)
{
    // One rule per numeric column in order; 1..255 and 1..65535 fit the 8-bit KP number and the
    // 16-bit port.
    TGroupTableParser parser(
        {{1, 255, kKpMessage, {}}, {1, 65535, kPortMessage, {}}, {1, 65519, kIecMessage, {}}});
    // tk113.dat counts the groups of a table in one byte.
    parser.SetRowLimit(255, tableName);
    const std::vector<TGroupRow> rows = parser.Parse(*grid);
    // Indexed by row alongside the parsed rows; a non-null entry keeps its item whole, and that
    // row's parsed values are not used.
    const std::vector<const TCollectionItem*> held = grid->HeldItems();
    // Built apart and assigned once at the end, so the stored groups change only after the whole
    // grid has parsed.
    TTK113Groups parsed;
    for (int row = 0; row < int(rows.size()); ++row) {
        const TGroupRow& v = rows[size_t(row)];
        TTK113Group& g = *parsed.Add();
        if (held[size_t(row)]) {
            g.Assign(*held[size_t(row)]);
            continue;
        }
        g.SetKPNum(quint8(v[0]));
        g.SetPortNum(quint16(v[1]));
        g.SetIecAddr(quint32(v[2]));
        // The description is not parsed, only trimmed.
        g.SetDesctription(Trim(grid->GetCell(kGroupTextColumn, row)));
    }
    groups.Assign(parsed);
}

void TTk113Frame::FillTuTable()
{
    const TTK113* const tk = tk113();
    RadioButtonDecontTu->setChecked(tk->UseDecontTu());
    RadioButtonTk112Tu->setChecked(!tk->UseDecontTu());
    FillGroupTable(*GridFrameTu, tk->TuTable(), [](const TTK113TuRecord& r) {
        QStringList texts;
        // Widened to qint64 so one QString::number call serves fields of every width.
        for (const qint64 value :
             {qint64(r.IecAddr()), qint64(r.RecvNum()), qint64(r.SendNum()), qint64(r.PortNum()),
              qint64(r.ChannelNum()), qint64(r.ExecTime()), qint64(r.ChannelCount())})
            texts << QString::number(value);
        return texts << r.Desctription();
    });
}

void TTk113Frame::ParseTuTable()
{
    // Columns up to the delay go through the parser; the delay rule then asks about the row before the
    // count column is read, so the count is checked in the row hook after it.
    std::vector<TGridColumnRule> rules;
    // Rules cover columns 0 to 5, ending at the delay.
    for (int col = 0; col <= kTuDelayColumn; ++col) {
        const TuColumn& c = kTuColumns[col];
        rules.push_back({c.min, c.max, kTuColumnMessage, TrimLeft(QString::fromUtf16(c.header))});
    }
    TGroupTableParser parser(std::move(rules));
    parser.SetRowLimit(255, kTuTab.Plain);
    const bool decont = RadioButtonDecontTu->isChecked();
    std::vector<qint64> counts;
    // rowNumber is 1-based, hence rowNumber - 1 for the grid row. For example a delay of 3000 with
    // Деконт-A9 selected warns; Ok keeps it, Cancel shows the cell and raises kFixDelay.
    parser.SetRowHook([&](int rowNumber, const TGroupRow& v) {
        const qint64 delay = v[kTuDelayColumn];
        const bool allowed =
            decont ? (delay == 2000 || delay == 4000 || delay == 6000 || delay == 8000) : delay == 1;
        if (!allowed) {
            const QString text = Format(decont ? kDecontDelayWarning : kTk112DelayWarning, rowNumber, delay);
            const auto answer = Application().MessageBox(
                text, Application().Title(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon);
            if (answer != QMessageBox::Ok) {
                ShowRefusedCell(GridFrameTu->Grid(), rowNumber - 1, kTuDelayColumn);
                throw Exception(Format(kFixDelay, rowNumber));
            }
        }
        const TuColumn& c = kTuColumns[kTuCountColumn];
        const QString cell = GridFrameTu->GetCell(kTuCountColumn, rowNumber - 1);
        qint64 count = 0;
        // For example a count of "0" or "300" falls outside 1..255 and is refused, naming the row
        // and the column.
        if (!TryStrToInt64(cell, count) || count < c.min || count > c.max) {
            ShowRefusedCell(GridFrameTu->Grid(), rowNumber - 1, kTuCountColumn);
            throw Exception(Format(kGridRowError, rowNumber,
                                   Format(kTuColumnMessage, TrimLeft(QString::fromUtf16(c.header)), cell)));
        }
        // One count per row the hook accepted, in row order.
        counts.push_back(count);
    });
    const std::vector<TGroupRow> rows = parser.Parse(*GridFrameTu);
    const std::vector<const TCollectionItem*> held = GridFrameTu->HeldItems();
    TTK113TuTable parsed;
    // checked advances only for rows built from parsed values, pairing each with the count the
    // hook pushed for it.
    for (int row = 0, checked = 0; row < int(rows.size()); ++row) {
        const TGroupRow& v = rows[size_t(row)];
        TTK113TuRecord& r = *parsed.Add();
        if (held[size_t(row)]) {
            r.Assign(*held[size_t(row)]);
            continue;
        }
        r.SetIecAddr(quint32(v[0]));
        r.SetRecvNum(quint8(v[1]));
        r.SetSendNum(quint8(v[2]));
        r.SetPortNum(quint16(v[3]));
        r.SetChannelNum(quint16(v[4]));
        r.SetExecTime(quint16(v[5]));
        r.SetChannelCount(quint16(counts[size_t(checked++)]));
        r.SetDesctription(Trim(GridFrameTu->GetCell(kTuTextColumn, row)));
    }
    // Reached only when every row passed, so a refused row leaves the stored TU table unchanged.
    tk113()->SetTuTable(parsed);
}

void TTk113Frame::FillSvcGrid()
{
    const TTK113* const tk = tk113();
    // Row order matches the grid's names: link state, message counter, error counter.
    SvcGrid->LoadAddresses({tk->LinkStateIecAddr(), tk->DgmCounterIecAddr(), tk->ErrCounterIecAddr()});
}

void TTk113Frame::ReadSvcGrid()
{
    // Text that is no number reads as 0, without a message; the grid then shows what was stored. A number
    // the 32-bit field cannot hold is refused, and then none of the three is stored.
    quint32 addresses[3] = {};
    for (int row = 0; row < 3; ++row) {
        const QString text = SvcGrid->CellText(row);
        qint64 value = 0;
        if (TryStrToInt64(text, value)) {
            if (value < kDWordRange.Min || value > kDWordRange.Max)
                ShowRefusedCell(SvcGrid, row, 1);
            CheckIntRange(value, text, SvcGrid->item(row, 0)->text(), kDWordRange.Min, kDWordRange.Max);
            addresses[row] = quint32(value);
        }
    }
    TTK113* const tk = tk113();
    tk->SetLinkStateIecAddr(addresses[0]);
    tk->SetDgmCounterIecAddr(addresses[1]);
    tk->SetErrCounterIecAddr(addresses[2]);
    // Refilled so the grid shows what was stored, for example "abc" as 0.
    FillSvcGrid();
}

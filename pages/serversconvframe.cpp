/*
 * Edits a controller's server conversions and its channel table on two tabs, with a conversion
 * tester below them. SetFolder copies both lists into FConversions and FChannels and fills the
 * grids from these copies; edits live only in the grid cells until ApplyChanges. Each grid keeps
 * one blank last row, renewed by gridEdited whenever that row gets text, and column 0 holds
 * read-only row numbers. The tester combo lists FConversions by position, its item data being the
 * 0-based index. ApplyChanges parses and confirms the conversions, takes them, parses the
 * channels, and writes both to the controller last.
 */
#include "pages/serversconvframe.h"

#include "editor/application.h"
#include "editor/celldelegate.h"
#include "editor/gridhooks.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/floattext.h"
#include "pages/intfield.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"
#include "pages/tabchangeapply.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Texts shown on the page and in its messages; the patterns use %u and %s placeholders filled by
// Format.
const QString kIAH = QStringLiteral("ВАК - внутренний адрес канала");
const QString kUnknownConversion = QStringLiteral("<Неизвестное преобразование>");
const QString kNoConversions = QStringLiteral("<Нет преобразований>");
const QString kIr = QStringLiteral("ВЗ");
const QString kEu = QStringLiteral("ИЗ");
const QString kIrText = QStringLiteral("Входящие значения");
const QString kEuText = QStringLiteral("Инженерые значения");
const QString kIrLatin = QStringLiteral("Instrumental range");
const QString kEuLatin = QStringLiteral("Engeeniring unit");
const QString kIntegerError = QStringLiteral(
    "Ошибка значения в строке %u поле '%s':\r\nДолжно быть указано целое число.\r\nУказано: %s");
const QString kFloatError = QStringLiteral(
    "Ошибка значения в строке %u поле '%s':\r\nДолжно быть указано число с плавающей точкой.\r\nУказано: %s");
const QString kOrderError = QStringLiteral(
    "Ошибка значения в строке %u в полях '%s' - '%s':\r\nДолжно выполняться: '%s' < '%s'.\r\nНо: %s");
const QString kWidthError = QStringLiteral("Ошибка значения в строке %u в полях '%s' - '%s':\r\n'%s' должно "
                                           "быть отлично от '%s'.\r\nНо: |%s| < %0.4f");
const QString kChangeNotice = QStringLiteral(
    "Данные для %u каналов в диапазоне %u-%u были изменены.\r\nНеободимо перепроверить таблицу \"Тит "
    "преобразования\" перед обновлением параметров контроллера.\r\nПродолжить?");
const QString kChangeNoticeCaption = QStringLiteral("Уведомление");
const QString kPostponed = QStringLiteral("Применение новой таблицы преобразований отложено пользователем");
const QString kEmptyCell = QStringLiteral("<пусто>");
const QString kComboItem = QStringLiteral("(%u)   %s");
const QString kRangeText = QStringLiteral("%s  ...  %s");
const QString kOneRangeQuestion = QStringLiteral("'%s'?");
const QString kTwoRangesQuestion = QStringLiteral("'%s'? '%s'?");
// The smallest width an edited conversion's input or output range may have.
constexpr double kTolerance = 0.0001;

// Column indices of the two grids. Column 0 of each is the row number, and the last enumerator is
// the column count.
enum ChanColumn { ChanNumber, ChanAddress, ChanCount, ChanIndex, ChanCaption, ChanColumns };
enum ConvColumn { ConvNumber, ConvCaption, ConvIRLow, ConvIRHigh, ConvEULow, ConvEUHigh, ConvColumns };

QString cellText(const QTableWidget* grid, int row, int col)
{
    // A cell that was never filled has no item and reads as empty.
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? CellText(*item) : QString();
}

void setCellText(QTableWidget* grid, int row, int col, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        // Items are created on first write. Only column 0 gets the read-only flags, so every other
        // cell stays editable.
        if (col == 0) {
            // The fixed column: row numbers, not edited.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(grid->palette().button());
        }
        grid->setItem(row, col, item);
    }
    SetCellText(*item, text);
}

bool rowIsBlank(const QTableWidget* grid, int row)
{
    // Column 0 is skipped, so a row holding only its number, like the trailing blank row, counts
    // as blank and parsing passes over it.
    for (int col = 1; col < grid->columnCount(); ++col)
        if (!Trim(cellText(grid, row, col)).isEmpty())
            return false;
    return true;
}

QString columnName(const QTableWidget* grid, int col)
{
    const QTableWidgetItem* header = grid->horizontalHeaderItem(col);
    // Trimmed, so messages name the padded caption header without its leading spaces.
    return header ? Trim(header->text()) : QString();
}

QString quoted(const QString& trimmed)
{
    // An empty cell is named by kEmptyCell rather than by quoting nothing.
    return trimmed.isEmpty() ? kEmptyCell : QuotedText(trimmed);
}

// The offending cell comes into sight on its tab and becomes current (and the grid takes the focus where
// it can), then the message.
[[noreturn]] void gridError(QTableWidget* grid, int row, int col, const QString& message)
{
    ShowRefusedCell(grid, row, col);
    throw Exception(message);
}

QTableWidget* newGrid(QWidget* parent, const char* name, const QStringList& titles,
                      const std::vector<int>& widths)
{
    // The grid starts with one row: the blank last row that the fill methods and gridEdited keep.
    auto* grid = new QTableWidget(1, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Row numbers live in column 0, so the vertical header is not needed.
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(CellEditorHeight());
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell start editing it.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setTabKeyNavigation(true);
    int total = 0;
    for (int col = 0; col < int(titles.size()); ++col) {
        // Each column gets at least its given width, widened where the header text needs more. The
        // grid's minimum width sums the final widths.
        FitColumnToTitle(grid, col, widths[size_t(col)]);
        total += grid->columnWidth(col);
    }
    grid->setMinimumWidth(total + 2 * grid->frameWidth() + 20);
    return grid;
}

QLineEdit* newEdit(QWidget* parent, const char* name, const QString& hint)
{
    QLineEdit* edit = NewLineEdit(parent, name);
    edit->setToolTip(hint);
    return edit;
}

// The question the tester shows for a conversion whose ranges give no coefficients.
QString rangeQuestion(bool euInvalid, bool irInvalid)
{
    // Example: with both ranges invalid the question reads 'ВЗ'? 'ИЗ'?; with only the output range
    // invalid it reads 'ИЗ'?.
    if (euInvalid && irInvalid)
        return Format(kTwoRangesQuestion, kIr, kEu);
    return Format(kOneRangeQuestion, euInvalid ? kEu : kIr);
}

// A copy of conversions with the words their file records keep free, which copying an entry leaves behind:
// the page stores back what the controller sent in them.
void copyConversion(TConversionEntry& to, const TConversionEntry& from)
{
    to.Assign(from);
    to.SetReserved(from.Reserved());
}

void copyConversions(TConversionList& to, const TConversionList& from)
{
    to.Assign(from);
    for (int i = 0; i < from.Count(); ++i)
        to.Items(i)->SetReserved(from.Items(i)->Reserved());
}

} // namespace

TServersConvFrame::TServersConvFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ServersConvFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    TabSheetChanTable = new QWidget;
    TabSheetChanTable->setObjectName(QStringLiteral("TabSheetChanTable"));
    LabelIAH = new QLabel(kIAH, TabSheetChanTable);
    LabelIAH->setObjectName(QStringLiteral("LabelIAH"));
    GridChan = newGrid(TabSheetChanTable, "GridChan",
                       {QStringLiteral("##"), QStringLiteral("ВАК"), QStringLiteral("Кол-во"),
                        QStringLiteral("Индекс преобразования"), QStringLiteral("Описание")},
                       {30, 40, 45, 135, 180});
    // The description column takes the space left over.
    GridChan->horizontalHeader()->setStretchLastSection(true);
    auto* chanLayout = new QVBoxLayout(TabSheetChanTable);
    chanLayout->addWidget(LabelIAH);
    chanLayout->addWidget(GridChan, 1);
    Pages->addTab(TabSheetChanTable, QStringLiteral("ТИТ преобразования"));

    TabSheetConvTable = new QWidget;
    TabSheetConvTable->setObjectName(QStringLiteral("TabSheetConvTable"));
    LabelIr = new QLabel(Format(QStringLiteral("%s (%s)"), kIrText, kIrLatin), TabSheetConvTable);
    LabelIr->setObjectName(QStringLiteral("LabelIr"));
    LabelEu = new QLabel(Format(QStringLiteral("%s (%s)"), kEuText, kEuLatin), TabSheetConvTable);
    LabelEu->setObjectName(QStringLiteral("LabelEu"));
    GridConv =
        newGrid(TabSheetConvTable, "GridConv",
                {QStringLiteral("Индекс"), QStringLiteral("               Описание"),
                 Format(QStringLiteral(" %s нижнее"), kIr), Format(QStringLiteral(" %s верхнее"), kIr),
                 Format(QStringLiteral(" %s нижнее"), kEu), Format(QStringLiteral(" %s верхнее"), kEu)},
                {42, 150, 65, 65, 62, 65});
    auto* convLayout = new QVBoxLayout(TabSheetConvTable);
    convLayout->addWidget(LabelIr);
    convLayout->addWidget(LabelEu);
    convLayout->addWidget(GridConv, 1);
    Pages->addTab(TabSheetConvTable, QStringLiteral("Доступные преобразования"));

    GroupBox1 = new QGroupBox(QStringLiteral("Проверка преобразования"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBoxConvTest = new QComboBox(GroupBox1);
    ComboBoxConvTest->setObjectName(QStringLiteral("ComboBoxConvTest"));
    ComboBoxConvTest->setMinimumWidth(220);
    EditValIr =
        newEdit(GroupBox1, "EditValIr", QStringLiteral("Тестовое входящее значение (Instrument range)"));
    EditValEU =
        newEdit(GroupBox1, "EditValEU", QStringLiteral("Тестовое исходящее значение (Engeeniring unit)"));
    EditIR = newEdit(GroupBox1, "EditIR", QStringLiteral("Диапазон входящих значений"));
    EditEU = newEdit(GroupBox1, "EditEU", QStringLiteral("Диапазон исходящих значений"));
    // The range fields only show the chosen conversion's limits. They are read-only and given the
    // disabled look by SetControlEnabled, then enabled again so their text can still be selected.
    for (QLineEdit* range : {EditIR, EditEU}) {
        range->setReadOnly(true);
        SetControlEnabled(range, false);
        range->setEnabled(true);
    }
    auto* tester = new QGridLayout(GroupBox1);
    tester->addWidget(
        NewCaption(QStringLiteral("Преобразование для тестирования:"), ComboBoxConvTest, GroupBox1), 0, 0, 1,
        2);
    tester->addWidget(ComboBoxConvTest, 1, 0, 1, 4);
    tester->addWidget(NewCaption(QStringLiteral("Тестовое ВЗ:"), EditValIr, GroupBox1), 2, 0);
    tester->addWidget(EditValIr, 2, 1);
    tester->addWidget(NewCaption(QStringLiteral("ВЗ:"), EditIR, GroupBox1), 2, 2);
    tester->addWidget(EditIR, 2, 3);
    tester->addWidget(NewCaption(QStringLiteral("Тестовое ИЗ:"), EditValEU, GroupBox1), 3, 0);
    tester->addWidget(EditValEU, 3, 1);
    tester->addWidget(NewCaption(QStringLiteral("ИЗ:"), EditEU, GroupBox1), 3, 2);
    tester->addWidget(EditEU, 3, 3);
    tester->setColumnStretch(3, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Список преобразований сигналов"), this));
    content->addWidget(Pages, 1);
    content->addWidget(GroupBox1);
    SetStandardLayout(content);

    m_tabs = new TTabChangeApply(Pages, this);
    for (QTableWidget* grid : {GridChan, GridConv}) {
        auto* delegate = new TCellDelegate(grid);
        grid->setItemDelegate(delegate);
        auto* hooks = new TGridHooks(grid, delegate);
        hooks->SetDownAppends(false);
        // Keeps the cell's text, trimmed, as the editor opened. gridEdited compares the committed
        // text with it to decide whether the page is modified.
        hooks->SetOnGetEditText([this](const QModelIndex&, const QString& text) { FEditText = Trim(text); });
        hooks->SetOnSetEditText([this, grid](const QModelIndex& cell, const QString& text) {
            gridEdited(grid, cell.row(), cell.column(), text);
        });
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid](const QModelIndex& current) {
                    // Moving to another row in either grid points the tester at the conversion
                    // that row names.
                    if (current.isValid())
                        runGuarded([&] { rowSelected(grid, current.row()); });
                });
    }
    // activated fires for user choices only, so fillTester calls ComboBoxConvTestChange itself
    // after setting the index.
    connect(ComboBoxConvTest, &QComboBox::activated, this,
            [this] { runGuarded([this] { ComboBoxConvTestChange(); }); });
    connect(EditValIr, &QLineEdit::textEdited, this, [this] { runGuarded([this] { EditValIrChange(); }); });
    connect(EditValEU, &QLineEdit::textEdited, this, [this] { runGuarded([this] { EditValEUChange(); }); });
}

TTervix* TServersConvFrame::controller() const
{
    return FolderObject<TTervix>();
}

void TServersConvFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TTervix* const controller = this->controller();
    if (!controller)
        return;
    // The page works on copies: the grids, the tester and parsing read FConversions and FChannels,
    // and the controller is written again only by ApplyChanges.
    copyConversions(FConversions, controller->ServerConversions());
    FChannels.Assign(controller->ServerChannelConv());
    // Channels are filled first, but their captions come from FConversions, which is already
    // copied by then.
    fillChanGrid();
    fillConvGrid();
    fillTester();
}

void TServersConvFrame::fillConvGrid()
{
    const int count = FConversions.Count();
    // One row per conversion plus the blank last row. That row is cleared cell by cell because
    // setRowCount keeps the items of the rows it does not remove.
    GridConv->setRowCount(count + 1);
    for (int col = 0; col < ConvColumns; ++col)
        setCellText(GridConv, count, col, QString());
    for (int i = 0; i < count; ++i) {
        const TConversionEntry& c = *FConversions.Items(i);
        setCellText(GridConv, i, ConvNumber, QString::number(i + 1));
        setCellText(GridConv, i, ConvCaption, c.Caption());
        // Limits are written with FloatToStrGeneral, the same format parseConversions passes to
        // TypedOrHeld for the held values.
        setCellText(GridConv, i, ConvIRLow, FloatToStrGeneral(c.IRLow()));
        setCellText(GridConv, i, ConvIRHigh, FloatToStrGeneral(c.IRHigh()));
        setCellText(GridConv, i, ConvEULow, FloatToStrGeneral(c.EULow()));
        setCellText(GridConv, i, ConvEUHigh, FloatToStrGeneral(c.EUHigh()));
    }
    setCellText(GridConv, count, ConvNumber, QString::number(count + 1));
}

void TServersConvFrame::fillChanGrid()
{
    const int count = FChannels.Count();
    GridChan->setRowCount(count + 1);
    for (int col = 0; col < ChanColumns; ++col)
        setCellText(GridChan, count, col, QString());
    for (int i = 0; i < count; ++i) {
        const TChannelConvEntry& e = *FChannels.Items(i);
        setCellText(GridChan, i, ChanNumber, QString::number(i + 1));
        setCellText(GridChan, i, ChanAddress, QString::number(e.StartAddress()));
        setCellText(GridChan, i, ChanCount, QString::number(e.ChannelCount()));
        // Shown counted from 1, after widening to 64 bits. A stored -1 shows 0, with
        // kUnknownConversion as its caption.
        setCellText(GridChan, i, ChanIndex, QString::number(qint64(e.ConvIndex()) + 1));
        const bool known = e.ConvIndex() >= 0 && e.ConvIndex() < FConversions.Count();
        setCellText(GridChan, i, ChanCaption,
                    known ? FConversions.Items(e.ConvIndex())->Caption() : kUnknownConversion);
    }
    setCellText(GridChan, count, ChanNumber, QString::number(count + 1));
}

void TServersConvFrame::fillTester()
{
    // The combo text is remembered so that a refill keeps the same conversion chosen while its
    // number and caption are unchanged; otherwise the first item is chosen.
    const QString remembered = ComboBoxConvTest->currentText();
    ComboBoxConvTest->clear();
    if (FConversions.Count() == 0) {
        // The placeholder item has no data, and the disabled combo makes testedConversion return
        // null.
        ComboBoxConvTest->addItem(kNoConversions);
        ComboBoxConvTest->setCurrentIndex(0);
        ComboBoxConvTest->setEnabled(false);
        return;
    }
    // Item data is the 0-based index that testedConversion and rowSelected look up.
    for (int i = 0; i < FConversions.Count(); ++i)
        ComboBoxConvTest->addItem(Format(kComboItem, i + 1, ShownText(FConversions.Items(i)->Caption())), i);
    ComboBoxConvTest->setEnabled(true);
    const int found = remembered.isEmpty() ? -1 : ComboBoxConvTest->findText(remembered);
    ComboBoxConvTest->setCurrentIndex(std::max(found, 0));
    ComboBoxConvTestChange();
}

void TServersConvFrame::gridEdited(QTableWidget* grid, int row, int col, const QString& text)
{
    const int last = grid->rowCount() - 1;
    // Any text in the blank last row makes it a data row, so a new blank row is appended. Example:
    // when the last row, numbered 5, gets text, row 6 is added below it.
    if (!rowIsBlank(grid, last)) {
        qint32 previous = 0;
        const int number = TryStrToInt(cellText(grid, last, 0), previous) ? previous + 1 : last + 1;
        grid->setRowCount(last + 2);
        for (int c = 0; c < grid->columnCount(); ++c)
            setCellText(grid, last + 1, c, QString());
        setCellText(grid, last + 1, 0, QString::number(number));
    }
    // Editing the index or the caption column rewrites the caption from FConversions, the
    // conversions as loaded or last applied, not from the other tab's grid. Example: index 3 with
    // two conversions gives kUnknownConversion, and an empty index gives an empty caption.
    if (grid == GridChan && (col == ChanIndex || col == ChanCaption)) {
        const QString index = cellText(GridChan, row, ChanIndex);
        QString caption;
        if (!index.isEmpty()) {
            qint32 number = 0;
            const bool known = TryStrToInt(index, number) && number >= 1 && number <= FConversions.Count();
            caption = known ? FConversions.Items(number - 1)->Caption() : kUnknownConversion;
        }
        setCellText(GridChan, row, ChanCaption, caption);
    }
    // The page is marked modified only when the trimmed text differs from FEditText, so leaving a
    // cell unchanged, or adding spaces, changes nothing.
    if (Trim(text) != FEditText)
        SetModified(true);
}

void TServersConvFrame::rowSelected(QTableWidget* grid, int row)
{
    // A channel row names its conversion in the index column, and a conversion row by its number;
    // both count from 1.
    const QString number = cellText(grid, row, grid == GridChan ? int(ChanIndex) : int(ConvNumber));
    qint32 value = 0;
    if (!ComboBoxConvTest->isEnabled() || !TryStrToInt(Trim(number), value))
        return;
    // A number outside FConversions has no combo item, so the tester keeps its current choice.
    const int item = ComboBoxConvTest->findData(value - 1);
    if (item < 0)
        return;
    ComboBoxConvTest->setCurrentIndex(item);
    ComboBoxConvTestChange();
}

const TConversionEntry* TServersConvFrame::testedConversion() const
{
    if (!ComboBoxConvTest->isEnabled() || ComboBoxConvTest->currentIndex() < 0)
        return nullptr;
    const QVariant data = ComboBoxConvTest->currentData();
    const int index = data.isValid() ? data.toInt() : -1;
    // The index is checked against FConversions, so a stale combo item cannot reach past the list.
    return index >= 0 && index < FConversions.Count() ? FConversions.Items(index) : nullptr;
}

void TServersConvFrame::ComboBoxConvTestChange()
{
    // Both range fields are cleared first, so they stay empty when no conversion is chosen.
    EditEU->clear();
    EditIR->clear();
    const TConversionEntry* c = testedConversion();
    if (!c)
        return;
    EditEU->setText(Format(kRangeText, FloatToStrUpTo3(c->EULow()), FloatToStrUpTo3(c->EUHigh())));
    EditIR->setText(Format(kRangeText, FloatToStrUpTo3(c->IRLow()), FloatToStrUpTo3(c->IRHigh())));
    // The output side is then recomputed from the typed input against the newly chosen conversion.
    EditValIrChange();
}

void TServersConvFrame::EditValIrChange()
{
    const TConversionEntry* c = testedConversion();
    if (!c)
        return;
    double ir = 0;
    // Unreadable input is only marked red and the other side cleared; the tester stores nothing.
    if (!TryStrToFloatAnySep(Trim(EditValIr->text()), ir)) {
        SetRedText(EditValIr, true);
        EditValEU->clear();
        return;
    }
    SetRedText(EditValIr, false);
    double k = 0;
    double b = 0;
    bool euInvalid = false;
    bool irInvalid = false;
    // When GetCoefficients gives no coefficients, the other field shows rangeQuestion's question
    // in red instead of a number.
    if (!c->GetCoefficients(k, b, euInvalid, irInvalid)) {
        EditValEU->setText(rangeQuestion(euInvalid, irInvalid));
        SetRedText(EditValEU, true);
        return;
    }
    // The result is limited to the output range. Example: k 2, b 1 and input 3 give 7; with an
    // output range of 0 to 5 the field shows 5.
    const double eu = std::max(std::min(k * ir + b, c->EUHigh()), c->EULow());
    EditValEU->setText(FloatToStrUpTo3(eu));
    SetRedText(EditValEU, false);
}

void TServersConvFrame::EditValEUChange()
{
    const TConversionEntry* c = testedConversion();
    if (!c)
        return;
    double eu = 0;
    if (!TryStrToFloatAnySep(Trim(EditValEU->text()), eu)) {
        SetRedText(EditValEU, true);
        EditValIr->clear();
        return;
    }
    SetRedText(EditValEU, false);
    double k = 0;
    double b = 0;
    bool euInvalid = false;
    bool irInvalid = false;
    if (!c->GetCoefficients(k, b, euInvalid, irInvalid)) {
        EditValIr->setText(rangeQuestion(euInvalid, irInvalid));
        SetRedText(EditValIr, true);
        return;
    }
    // A descending input range is limited to the interval between its two ends.
    const double low = std::min(c->IRLow(), c->IRHigh());
    const double high = std::max(c->IRLow(), c->IRHigh());
    // std::clamp needs its lower bound not above the upper one, hence the min and max. Example: an
    // input range from 20 down to 4 and a result of 25 show 20.
    const double ir = std::clamp((eu - b) / k, low, high);
    EditValIr->setText(FloatToStrUpTo3(ir));
    SetRedText(EditValIr, false);
}

void TServersConvFrame::parseConversions(TConversionList& parsed)
{
    const auto name = [this](int col) { return columnName(GridConv, col); };
    for (int row = 0; row < GridConv->rowCount(); ++row) {
        // Blank rows are skipped wherever they are, so the row numbers in messages are grid rows
        // counted from 1, not positions in parsed.
        if (rowIsBlank(GridConv, row))
            continue;
        const int number = row + 1;
        // The conversion the row showed when the page was filled, if any.
        const TConversionEntry* held = row < FConversions.Count() ? FConversions.Items(row) : nullptr;
        const double heldLimits[4] = {held ? held->IRLow() : 0, held ? held->IRHigh() : 0,
                                      held ? held->EULow() : 0, held ? held->EUHigh() : 0};
        double limits[4] = {};
        bool edited = !held;
        for (int col = ConvIRLow; col <= ConvEUHigh; ++col) {
            const QString text = Trim(cellText(GridConv, row, col));
            double& limit = limits[col - ConvIRLow];
            // All four limits must read as numbers, even in an untouched row; an unreadable one
            // stops the apply at its cell.
            if (!TryStrToFloatAnySep(text, limit))
                gridError(GridConv, row, col, Format(kFloatError, number, name(col), quoted(text)));
            if (held) {
                // TypedOrHeld picks between the typed number and the held one, given
                // FloatToStrGeneral, the format the cell was filled in. Any difference from the
                // held value marks the row edited.
                limit = TypedOrHeld(limit, heldLimits[col - ConvIRLow], FloatToStrGeneral);
                edited = edited || limit != heldLimits[col - ConvIRLow];
            }
        }
        const QString caption = Trim(cellText(GridConv, row, ConvCaption));
        // A caption that differs only in surrounding spaces does not count as an edit.
        if (held && caption != Trim(held->Caption()))
            edited = true;
        // A row as it was shown is stored as held and checked only once edited: a controller may hold a
        // conversion the checks would refuse, and the user is not made to repair what they did not touch.
        if (!edited) {
            // An untouched row is copied whole, with its reserved word, and skips the single,
            // order and width checks below.
            copyConversion(*parsed.Add(), *held);
            continue;
        }
        for (int col = ConvIRLow; col <= ConvEUHigh; ++col) {
            // The controller's file keeps each limit as a 4-byte single.
            if (!FitsSingle(limits[col - ConvIRLow]))
                gridError(GridConv, row, col,
                          BadFieldValueMessage(name(col), Trim(cellText(GridConv, row, col)),
                                               FloatToStrGeneral(-kSingleMax),
                                               FloatToStrGeneral(kSingleMax)));
        }
        const double irLow = limits[0];
        const double irHigh = limits[1];
        const double euLow = limits[2];
        const double euHigh = limits[3];
        // Only the output range must ascend; an input range may run either way. Example: EU low 10
        // and EU high 10 fail here, reported at the EU low cell.
        if (!(euLow < euHigh)) {
            const QString order =
                FloatToStrFixed(euLow, 3) + QStringLiteral(" >= ") + FloatToStrFixed(euHigh, 3);
            gridError(GridConv, row, ConvEULow,
                      Format(kOrderError, number, name(ConvEULow), name(ConvEUHigh), name(ConvEULow),
                             name(ConvEUHigh), order));
        }
        const auto widthError = [&](int col, double low, double high) {
            const QString width = FloatToStrFixed(low, 3) + QStringLiteral(" - ") + FloatToStrFixed(high, 3);
            QString pattern = kWidthError;
            // The tolerance is written into the pattern as text first, leaving only %u and %s for
            // Format.
            pattern.replace(QStringLiteral("%0.4f"), FloatToStrFixed(kTolerance, 4));
            gridError(GridConv, row, col,
                      Format(pattern, number, name(col), name(col + 1), name(col), name(col + 1), width));
        };
        // The order check runs first, so only an ascending output range narrower than kTolerance
        // reaches this one. Example: 5 and 5.00005 differ by 0.00005 and are refused.
        if (std::fabs(euHigh - euLow) < kTolerance)
            widthError(ConvEULow, euLow, euHigh);
        // The input ends are compared by absolute difference, so 20 down to 4 passes, while 4 and
        // 4.00001 do not.
        if (std::fabs(irHigh - irLow) < kTolerance)
            widthError(ConvIRLow, irLow, irHigh);
        TConversionEntry* entry = parsed.Add();
        // An unchanged trimmed caption keeps the held text with its own spaces.
        entry->SetCaption(held && caption == Trim(held->Caption()) ? held->Caption() : caption);
        // The word the file keeps free in the record stays with the row it came in.
        entry->SetReserved(held ? held->Reserved() : 0);
        entry->SetIRLow(irLow);
        entry->SetIRHigh(irHigh);
        entry->SetEULow(euLow);
        entry->SetEUHigh(euHigh);
    }
}

void TServersConvFrame::confirmChangedChannels(const TConversionList& parsed) const
{
    qint64 channels = 0;
    quint32 low = 0;
    quint32 high = 0;
    bool any = false;
    // Conversions are compared by position, so an entry present on only one side counts as
    // changed. Entries that moved are compared with whatever held their position before.
    const int positions = std::max(parsed.Count(), FConversions.Count());
    for (int p = 0; p < positions; ++p) {
        const bool both = p < parsed.Count() && p < FConversions.Count();
        if (both && parsed.Items(p)->SameAs(*FConversions.Items(p)))
            continue;
        // Channels come from FChannels, the table as loaded or last applied, not from the channel
        // grid being edited.
        for (int i = 0; i < FChannels.Count(); ++i) {
            const TChannelConvEntry& e = *FChannels.Items(i);
            if (e.ConvIndex() != p)
                continue;
            channels += e.ChannelCount();
            // Example: a row starting at 100 with 8 channels ends at 107. Add a row at 200 with 4
            // channels, both using a changed conversion, and the notice reports 12 channels in
            // 100-203.
            const quint32 end = e.StartAddress() + quint16(e.ChannelCount()) - 1;
            // A range that starts at address 0 is a real start, not an unset bound.
            low = any ? std::min(low, e.StartAddress()) : e.StartAddress();
            high = any ? std::max(high, end) : end;
            any = true;
        }
    }
    // No channel uses a changed conversion, so there is nothing to confirm.
    if (channels < 1)
        return;
    const auto answer =
        Application().MessageBox(Format(kChangeNotice, channels, low, high), kChangeNoticeCaption,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information);
    // Cancel throws before the caller stores anything, so the controller stays unchanged.
    if (answer != QMessageBox::Ok)
        throw Exception(kPostponed);
}

void TServersConvFrame::parseChannels(TChannelConvTable& parsed)
{
    const auto name = [this](int col) { return columnName(GridChan, col); };
    for (int row = 0; row < GridChan->rowCount(); ++row) {
        if (rowIsBlank(GridChan, row))
            continue;
        const int number = row + 1;
        const auto integerError = [&](int col, const QString& text) {
            gridError(GridChan, row, col, Format(kIntegerError, number, name(col), quoted(text)));
        };
        // The start address goes through StrToUInt32; its EConvertError becomes the integer
        // message for this cell.
        const QString address = Trim(cellText(GridChan, row, ChanAddress));
        quint32 start = 0;
        try {
            start = StrToUInt32(address);
        } catch (const EConvertError&) {
            integerError(ChanAddress, address);
        }
        // A number the controller's file cannot hold is refused under the column's name.
        const auto rangeError = [&](int col, const QString& text, TFieldRange typed) {
            gridError(GridChan, row, col, BadFieldValueMessage(name(col), text, typed.Min, typed.Max));
        };
        const QString countText = Trim(cellText(GridChan, row, ChanCount));
        // An empty count means 1; a typed count must be an integer inside
        // kClientChannelCountRange.
        qint32 count = 1;
        if (!countText.isEmpty() && !TryStrToInt(countText, count))
            integerError(ChanCount, countText);
        if (!kClientChannelCountRange.Contains(count))
            rangeError(ChanCount, countText, kClientChannelCountRange);
        const QString indexText = Trim(cellText(GridChan, row, ChanIndex));
        qint32 index = 0;
        // Unlike the count, an empty index gets no default and goes to TryStrToInt as it is.
        if (!TryStrToInt(indexText, index))
            integerError(ChanIndex, indexText);
        // Shown counted from 1, kept counted from 0.
        const TFieldRange typedIndex{kClientConvIndexRange.Min + 1, kClientConvIndexRange.Max + 1};
        if (!typedIndex.Contains(index))
            rangeError(ChanIndex, indexText, typedIndex);
        TChannelConvEntry* entry = parsed.Add();
        entry->SetStartAddress(start);
        entry->SetChannelCount(count);
        entry->SetConvIndex(index - 1);
    }
}

void TServersConvFrame::ApplyChanges()
{
    TTervix* const controller = this->controller();
    if (!controller)
        return;
    // Conversions are parsed and confirmed before anything changes, so a refused cell or Cancel
    // leaves the page's copies and the controller as they were.
    TConversionList conversions;
    parseConversions(conversions);
    confirmChangedChannels(conversions);
    // From here on the page holds the parsed conversions, refilled into their grid and the tester
    // so the combo matches them.
    copyConversions(FConversions, conversions);
    fillConvGrid();
    fillTester();
    TChannelConvTable channels;
    // Channels are parsed after FConversions changed, so fillChanGrid shows captions from the new
    // conversions.
    parseChannels(channels);
    FChannels.Assign(channels);
    fillChanGrid();
    // The controller gets both tables only after both have parsed; copyConversions carries the
    // reserved words with them.
    copyConversions(controller->ServerConversions(), FConversions);
    controller->SetServerChannelConv(FChannels);
    TPropertyFrame::ApplyChanges();
}

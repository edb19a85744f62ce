/*
 * A dialog that shows a device's relay channel list as an eight-column grid, one row per item, and
 * on OK checks every row and writes the rows back. LoadDevice must come first: it keeps the device
 * pointer that Confirm and StoreDevice use, and fills the grid, showing host indexes and the
 * direction one higher than held. CheckGrid drops empty rows, blanks cells of spaces and stops at
 * the first bad cell. StoreDevice then rebuilds the device's list from the grid's rows, turning
 * shown numbers back into held ones.
 */
#include "pages/formtuforpunu.h"

#include "editor/application.h"
#include "editor/gridframe.h"
#include "model/files/fieldlimits.h"
#include "model/kompas.h"
#include "model/sysutils.h"
#include "pages/pagelayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Two-line headers, one entry per Column in order: the subtitle continues the title, or carries
// the whole caption where the title is empty (the direction column).
const QStringList kTitles = {QStringLiteral("  Канал ТУ"), QStringLiteral("      Число"),
                             QStringLiteral(" ПУ-НУ 1"),   QStringLiteral(" ПУ-НУ 2"),
                             QStringLiteral(" ПУ-НУ 3"),   QString(),
                             QStringLiteral(" Адрес КП"),  QStringLiteral(" Канал ТУ")};
const QStringList kSubtitles = {
    QString(), QStringLiteral("    каналов"), QString(), QString(),
    QString(), QStringLiteral("Направление"), QString(), QStringLiteral("  для КП")};
constexpr std::array<int, TFormTUForPUNU::ColumnCount> kWidths = {60, 80, 50, 50, 50, 70, 60, 60};

const QString kNotANumber = QStringLiteral("Текст \"%s\" не является числом");
const QString kHostGap = QStringLiteral("Ошибка: поле ПУ-НУ %d заполнено, а ПУ-НУ %d - нет");
const QString kRange = QStringLiteral("\r\nВозможные значения: %d..%d");
const QString kBadHost = QStringLiteral("Ошибка: поле \"ПУ-НУ\" имеет некорректное значение");

// One column's allowed range and the message shown outside it; since an empty cell reads as 0 and
// every min here is 1, each column listed is required.
struct RangeRule
{
    int column;
    int min;
    int max;
    QString message;
};

const RangeRule kRangeRules[] = {
    {TFormTUForPUNU::ColTuChannel, 1, 600,
     QStringLiteral("Ошибка: поле \"Канал ТУ\" имеет некорректное значение")},
    {TFormTUForPUNU::ColChannelCount, 1, 100,
     QStringLiteral("Ошибка: поле \"Число каналов\" имеет некорректное значение")},
    {TFormTUForPUNU::ColDirection, 1, 4,
     QStringLiteral("Ошибка: поле \"Направление\" имеет некорректное значение")},
    {TFormTUForPUNU::ColKpAddress, 1, 255,
     QStringLiteral("Ошибка: поле \"Адрес КП\" имеет некорректное значение")},
    // kompas.dat holds the KP's channel in one byte.
    {TFormTUForPUNU::ColKpTuChannel, 1, int(kKompasKPTUChannelRange.Max),
     QStringLiteral("Ошибка: поле \"Канал ТУ для КП\" имеет некорректное значение")},
};

// A checked cell: empty counts as 0.
qint32 cellValue(const TGridFrame& grid, int col, int row)
{
    const QString text = grid.GetCell(col, row);
    return text.isEmpty() ? 0 : StrToInt(text);
}

// Host indexes are held from 0, with a negative value for none; the grid shows them from 1 and
// shows none as an empty cell: held 0 shows "1", held -1 shows "".
QString hostText(qint16 host)
{
    return host >= 0 ? QString::number(host + 1) : QString();
}

} // namespace

TFormTUForPUNU::TFormTUForPUNU(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormTUForPUNU"));
    setWindowTitle(QStringLiteral("ТУ для ПУ-НУ"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    GridFrame = new TGridFrame(this);
    GridFrame->SetTitles(kTitles, kSubtitles);
    QTableWidget* grid = GridFrame->Grid();
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    int total = 0;
    for (int col = 0; col < ColumnCount; ++col) {
        FitColumnToTitle(grid, col, kWidths[size_t(col)]);
        total += grid->columnWidth(col);
    }
    grid->setMinimumWidth(total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width());
    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so giving Cancel focus does not take the dialog's default away from OK.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("ОК"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridFrame, 1);
    layout->addLayout(buttons);
    resize(sizeHint().width(), 320);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { runGuarded([this] { Confirm(); }); });
}

void TFormTUForPUNU::LoadDevice(TKompasDevice* device)
{
    FDevice = device;
    GridFrame->Clear();
    const TKompasKPNUInfo& info = device->KPNUInfo();
    GridFrame->SetRowCount(info.Count());
    for (int row = 0; row < info.Count(); ++row) {
        const TKompasKPNUInfoItem& item = *info.Items(row);
        GridFrame->SetCell(ColTuChannel, row, QString::number(item.TUChannel()));
        GridFrame->SetCell(ColChannelCount, row, QString::number(item.ChannelCount()));
        GridFrame->SetCell(ColHost1, row, hostText(item.Host1()));
        GridFrame->SetCell(ColHost2, row, hostText(item.Host2()));
        GridFrame->SetCell(ColHost3, row, hostText(item.Host3()));
        // Only the first direction is shown, one higher than held: held 0 shows as 1.
        GridFrame->SetCell(ColDirection, row, QString::number(item.Dir1() + 1));
        GridFrame->SetCell(ColKpAddress, row, QString::number(item.KPAddress()));
        GridFrame->SetCell(ColKpTuChannel, row, QString::number(item.KPTUChannel()));
    }
}

bool TFormTUForPUNU::fail(int col, int row, const QString& message)
{
    // The bad cell is made current and the grid focused before the message appears, so the user is
    // left on the cell to correct.
    GridFrame->SetCurrentRow(row);
    GridFrame->SetCurrentCol(col);
    GridFrame->Grid()->setFocus();
    Application().MessageBox(message, Application().Title(), QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

bool TFormTUForPUNU::CheckGrid()
{
    // Empty rows go first, so they are neither checked nor stored; the row count is read after
    // this.
    GridFrame->DeleteEmptyRows();
    const int rows = GridFrame->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < ColumnCount; ++col) {
            const QString text = GridFrame->GetCell(col, row);
            qint32 value = 0;
            // A cell of spaces only is cleared, so filled() sees it as empty and cellValue reads 0
            // instead of failing on the spaces.
            if (Trim(text).isEmpty())
                GridFrame->SetCell(col, row, QString());
            else if (!TryStrToInt(text, value))
                return fail(col, row, Format(kNotANumber, text));
        }
        const auto filled = [&](int col) { return !GridFrame->GetCell(col, row).isEmpty(); };
        // Hosts must fill from the left, and the gap is reported at the empty cell: hosts "", "3",
        // "" fail at host 1 with the numbers 2 and 1.
        if (filled(ColHost2) && !filled(ColHost1))
            return fail(ColHost1, row, Format(kHostGap, 2, 1));
        if (filled(ColHost3) && !filled(ColHost2))
            return fail(ColHost2, row, Format(kHostGap, 3, 2));
        // Hosts are optional, but a filled one must lie in 1..4; an empty one reads 0 and is let
        // through by filled().
        for (int col : {ColHost1, ColHost2, ColHost3}) {
            const qint32 host = cellValue(*GridFrame, col, row);
            if (filled(col) && (host < 1 || host > 4))
                return fail(col, row, kBadHost + Format(kRange, 1, 4));
        }
        for (const RangeRule& rule : kRangeRules) {
            const qint32 value = cellValue(*GridFrame, rule.column, row);
            if (value < rule.min || value > rule.max)
                return fail(rule.column, row, rule.message + Format(kRange, rule.min, rule.max));
        }
    }
    return true;
}

void TFormTUForPUNU::StoreDevice()
{
    TKompasKPNUInfo& info = FDevice->KPNUInfo();
    // The held list is emptied and rebuilt in grid order, so rows replace items rather than merge
    // with them.
    info.Clear();
    const int rows = GridFrame->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        TKompasKPNUInfoItem& item = *info.Add();
        const auto value = [&](int col) { return cellValue(*GridFrame, col, row); };
        item.SetTUChannel(quint16(value(ColTuChannel)));
        item.SetChannelCount(quint16(value(ColChannelCount)));
        // Shown hosts go back to indexes from 0: shown 4 stores 3, and an empty cell reads 0 and
        // stores -1, none.
        item.SetHost1(qint16(value(ColHost1) - 1));
        item.SetHost2(qint16(value(ColHost2) - 1));
        item.SetHost3(qint16(value(ColHost3) - 1));
        const qint32 direction = value(ColDirection);
        // An empty direction fails its rule in CheckGrid, so 0 only gets here if StoreDevice runs
        // unchecked; it then stores 0 instead of wrapping to 255.
        item.SetDir1(quint8(direction != 0 ? direction - 1 : 0));
        item.SetDir2(0);
        item.SetDir3(0);
        item.SetKPAddress(quint8(value(ColKpAddress)));
        item.SetKPTUChannel(quint16(value(ColKpTuChannel)));
    }
}

void TFormTUForPUNU::Confirm()
{
    // Nothing is stored while no device is loaded or a cell is bad, and in both cases the dialog
    // stays open.
    if (!FDevice || !CheckGrid())
        return;
    StoreDevice();
    accept();
}

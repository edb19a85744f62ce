/*
 * Drives the servers-conversion page through a PageHarness bound to one TTervix controller,
 * checking what its two grids and its tester show and what an apply stores, refuses or asks about.
 * The fixture's helpers seed the controller's conversion and channel lists before bind, because
 * the page reads those lists when it is bound. Cells are typed the way a user types them, after
 * the grid's tab is shown. Results are read from the grids, the harness's error list and queued
 * message-box answers, and the controller. The last test writes the entries to parameter files and
 * reads them back to check that a round trip through the page keeps them.
 */
#include "pages/serversconvframe.h"

#include "app/trxkinds.h"
#include "model/conversions.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/pagecontrols.h"
#include "model/streaming.h"
#include "support/defaultlocale.h"
#include "support/extremefiles.h"
#include "support/pageharness.h"
#include "support/readbacksweep.h"
#include "gridtyping.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <random>

namespace {

// Notice template: %1 is the number of channels using changed conversions, %2 the first address of
// their span and %3 the last; for example 10 channels from 100 and 5 from 200 give 15, 100 and
// 204.
const QString kNoticeText = QStringLiteral(
    "Данные для %1 каналов в диапазоне %2-%3 были изменены.\r\nНеободимо перепроверить таблицу "
    "\"Тит преобразования\" перед обновлением параметров контроллера.\r\nПродолжить?");

// Shares one controller and one harness across a test, so entries added in one step stay for later
// binds unless a test clears them.
class ServersConvFrameTest : public ::testing::Test
{
protected:
    // Appends to the controller's conversion list; the order of calls gives each conversion's
    // zero-based index, which the grid numbers from 1.
    void addConversion(const char* caption, double irLow, double irHigh, double euLow, double euHigh)
    {
        TConversionEntry* c = controller.ServerConversions().Add();
        c->SetCaption(QString::fromUtf8(caption));
        c->SetIRLow(irLow);
        c->SetIRHigh(irHigh);
        c->SetEULow(euLow);
        c->SetEUHigh(euHigh);
    }
    // Adds a channel range whose conversion index is zero-based; the channel grid shows it plus
    // one, so index 1 appears as "2".
    void addChannels(quint32 start, qint32 count, qint32 index)
    {
        TChannelConvEntry* e = controller.ServerChannelConv().Add();
        e->SetStartAddress(start);
        e->SetChannelCount(count);
        e->SetConvIndex(index);
    }
    // ASSERT_NE inside a helper only leaves this helper on failure; the calling test goes on.
    void bind() { ASSERT_NE(h.Bind<TServersConvFrame>(TrxKind::ServerConv, &controller), nullptr); }
    QTableWidget* grid(const char* name) { return h.find<QTableWidget>(QString::fromLatin1(name)); }
    // Collects every column's text of one row, using an empty string for a missing item so the
    // trailing empty row compares as blanks.
    QStringList row(const char* name, int r)
    {
        QStringList texts;
        QTableWidget* g = grid(name);
        for (int col = 0; col < g->columnCount(); ++col)
            texts << (g->item(r, col) ? g->item(r, col)->text() : QString());
        return texts;
    }
    // Makes the named tab current in the "Pages" tab widget.
    void showTab(const char* name)
    {
        h.find<QTabWidget>("Pages")->setCurrentWidget(h.find<QWidget>(QString::fromLatin1(name)));
    }
    // Types into a cell of a grid as the user does (the grid's tab shown first).
    void type(const char* gridName, int r, int col, const QString& text)
    {
        // Any grid other than GridConv is taken to live on the channel tab.
        showTab(QString::fromLatin1(gridName) == QStringLiteral("GridConv") ? "TabSheetConvTable"
                                                                            : "TabSheetChanTable");
        typeCell(grid(gridName), r, col, text);
    }

    // Holds the stored tables the page loads on bind and writes on a successful apply.
    TTervix controller{nullptr};
    PageHarness h;
};

// Rows are numbered from 1, the grid always ends with one empty numbered row, and fractional
// limits use the current locale's decimal point.
TEST_F(ServersConvFrameTest, TheTablesShowWithATrailingEmptyRowInTheUsersNumberFormat)
{
    addConversion("Ток", 4, 20, 0, 100.5);
    addConversion("Напряжение", 0, 1e20, -0.25, 0.5);
    addChannels(100, 10, 1);
    // The largest 32-bit address, with an index past the two conversions, so its name column shows
    // the unknown-conversion text.
    addChannels(4294967295u, 1, 5);
    // Runs once with '.' and once with ',' as the decimal point; each pass binds afresh.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const DefaultLocale scope(locale);
        const QString sep = QLocale().decimalPoint();
        SCOPED_TRACE(sep.toStdString());
        bind();
        h.Cancel();
        // 100.5 appears as "100" + separator + "5", and 1e20 appears in exponent form.
        EXPECT_EQ(row("GridConv", 0), (QStringList{"1", "Ток", "4", "20", "0", "100" + sep + "5"}));
        EXPECT_EQ(row("GridConv", 1),
                  (QStringList{"2", "Напряжение", "0", "1E20", "-0" + sep + "25", "0" + sep + "5"}));
        EXPECT_EQ(row("GridConv", 2), (QStringList{"3", "", "", "", "", ""}));
        EXPECT_EQ(row("GridChan", 0), (QStringList{"1", "100", "10", "2", "Напряжение"}));
        EXPECT_EQ(row("GridChan", 1),
                  (QStringList{"2", "4294967295", "1", "6", "<Неизвестное преобразование>"}));
        EXPECT_EQ(row("GridChan", 2), (QStringList{"3", "", "", "", ""}));
        auto* combo = h.find<QComboBox>("ComboBoxConvTest");
        EXPECT_EQ(combo->itemText(1), QStringLiteral("(2)   Напряжение"));
        // The tester starts on the first conversion, so its range edits show 4...20 and 0...100.5.
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(h.find<QLineEdit>("EditEU")->text(), "0  ...  100" + sep + "5");
        EXPECT_EQ(h.find<QLineEdit>("EditIR")->text(), QStringLiteral("4  ...  20"));
    }
    // A row chosen in a grid chooses its conversion for the tester, which keeps it when shown again.
    showTab("TabSheetChanTable");
    // Row 0 of the channel grid uses index 1, so selecting it switches the tester to the second
    // conversion, whose 1e20 limit the tester writes in full digits.
    grid("GridChan")->setCurrentCell(0, 1);
    auto* combo = h.find<QComboBox>("ComboBoxConvTest");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(h.find<QLineEdit>("EditIR")->text(), QStringLiteral("0  ...  100000000000000000000"));
    showTab("TabSheetConvTable");
    // Selecting a conversion row picks that conversion directly.
    grid("GridConv")->setCurrentCell(0, 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Leaving for the empty row and coming back to row 0 picks index 1 again, and Cancel does not
    // reset that choice.
    grid("GridChan")->setCurrentCell(2, 1);
    grid("GridChan")->setCurrentCell(0, 1);
    h.Cancel();
    EXPECT_EQ(combo->currentIndex(), 1);
}

// Each bad row is refused with one message naming its row and fields, and the cursor lands on the
// column the message names.
TEST_F(ServersConvFrameTest, ConversionRowsAreCheckedInOrderAndNameTheirColumns)
{
    struct Case
    {
        QStringList cells; // columns 1 to 5
        QString message;
        int col;
    };
    // "%1" stands for the decimal point and is replaced later, so "10%1000" reads as 10.000 or
    // 10,000.
    const QString order =
        QStringLiteral("Ошибка значения в строке 2 в полях 'ИЗ нижнее' - 'ИЗ верхнее':\r\nДолжно "
                       "выполняться: 'ИЗ нижнее' < 'ИЗ верхнее'.\r\nНо: 10%1000 >= 5%1000");
    // Builds the message for limits closer than 0.0001: 7 and 7.00005 differ by 0.00005, so they
    // are refused just as equal limits are.
    const auto width = [](const QString& range, const QString& text) {
        return QStringLiteral(
                   "Ошибка значения в строке 2 в полях '%1 нижнее' - '%1 верхнее':\r\n'%1 нижнее' должно "
                   "быть отлично от '%1 верхнее'.\r\nНо: |")
                   .arg(range) +
               text + QStringLiteral("| < 0%10001");
    };
    // Takes the field name as %1 and the typed text as %2; a blank cell is reported with the
    // empty-marker text instead.
    const QString floatError =
        QStringLiteral("Ошибка значения в строке 2 поле '%1':\r\nДолжно быть указано число с "
                       "плавающей точкой.\r\nУказано: %2");
    // Columns 2–3 hold one range and 4–5 the other; equal-limit and float errors put the cursor on
    // the failing column, and a descending range puts it on the low column of its pair.
    const Case cases[] = {
        {{"B", "4", "20", "10", "5"}, order, 4},
        {{"B", "4", "20", "7", "7.00005"}, width(QStringLiteral("ИЗ"), QStringLiteral("7%1000 - 7%1000")), 4},
        {{"B", "5", "5", "0", "1"}, width(QStringLiteral("ВЗ"), QStringLiteral("5%1000 - 5%1000")), 2},
        {{"B", "abc", "5", "0", "1"}, floatError.arg("ВЗ нижнее", "abc"), 2},
        {{"B", "1", "5", "0", " "}, floatError.arg("ИЗ верхнее", "<пусто>"), 5},
        {{"B", "1", "1e", "0", "1"}, floatError.arg("ВЗ верхнее", "1e"), 3},
    };
    // One stored conversion, so the typed row is grid row 1 and the messages name row 2.
    addConversion("A", 0, 1, 0, 1);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const DefaultLocale scope(locale);
        const QString sep = QLocale().decimalPoint();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            bind();
            h.Cancel();
            for (int col = 1; col <= 5; ++col)
                type("GridConv", 1, col, c.cells[col - 1]);
            // The harness keeps every error it has seen, so only the errors added after this point
            // are compared.
            const int before = int(h.errors().size());
            EXPECT_FALSE(h.Apply());
            EXPECT_EQ(h.errors().mid(before), QStringList{QString(c.message).replace("%1", sep)});

            // The cursor is left on the failing cell and nothing is stored: the count stays at the
            // one seeded conversion.
            EXPECT_EQ(grid("GridConv")->currentRow(), 1);
            EXPECT_EQ(grid("GridConv")->currentColumn(), c.col);
            EXPECT_EQ(controller.ServerConversions().Count(), 1);
            h.Cancel();
        }
    }
}

// A stored conversion that fails the check (equal limits, as a stored table may bring) is kept while nobody
// edits it: an edit on the other tab applies. Once its row is edited, the failing apply, from the Apply
// button or from a click on the other tab, shows the failing cell and keeps it in sight; once it is
// corrected the user moves on.
TEST_F(ServersConvFrameTest, AFailingApplyShowsTheFailingCellOnItsTab)
{
    struct Case
    {
        const char* way;
        int clickedTab; // -1: the Apply button
    };
    // The same failing conversion is reached once through the Apply button and once by clicking
    // tab 0, the channel tab.
    const Case cases[] = {{"Apply", -1}, {"other tab", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The controller outlives each case, so both lists are emptied before they are seeded
        // again.
        controller.ServerConversions().Clear();
        controller.ServerChannelConv().Clear();
        // Equal limits 4 and 4 would fail the check, yet they are stored this way.
        addConversion("Ток", 4, 4, 0, 100);
        addChannels(100, 4, 0);
        bind();
        auto* pages = h.find<QTabWidget>("Pages");
        QTabBar* bar = pages->tabBar();
        const auto clickTab = [&](int index) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            QCoreApplication::processEvents();
        };
        QWidget* convTab = h.find<QWidget>("TabSheetConvTable");
        // Only a channel count is edited, so the apply succeeds and leaves the untouched
        // conversion's limit of 4 as it was.
        type("GridChan", 0, 2, QStringLiteral("8"));
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(controller.ServerChannelConv().Items(0)->ChannelCount(), 8);
        EXPECT_EQ(controller.ServerConversions().Items(0)->IRHigh(), 4);

        // Editing the caption marks the conversion row as edited, so the next apply checks its
        // limits.
        type("GridConv", 0, 1, QStringLiteral("Ток А"));
        ASSERT_EQ(pages->currentWidget(), convTab);
        // The cursor is placed on column 5 so the check is seen moving it to column 2, the low
        // cell of the failing range.
        grid("GridConv")->setCurrentCell(0, 5);
        const int before = int(h.errors().size());
        if (c.clickedTab < 0)
            EXPECT_FALSE(h.Apply());
        else
            clickTab(c.clickedTab);
        // Exactly one new error, the range message for row 1, and the page stays modified on the
        // conversion tab.
        ASSERT_EQ(int(h.errors().size()), before + 1);
        EXPECT_TRUE(h.errors().last().startsWith(QStringLiteral("Ошибка значения в строке 1 в полях 'ВЗ")))
            << h.errors().last().toStdString();
        EXPECT_EQ(pages->currentWidget(), convTab);
        EXPECT_EQ(grid("GridConv")->currentRow(), 0);
        EXPECT_EQ(grid("GridConv")->currentColumn(), 2);
        EXPECT_TRUE(h.modified());

        // With the limit at 20 the row passes, but channels still use this conversion, so the
        // notice appears; Ok is queued for it.
        type("GridConv", 0, 3, QStringLiteral("20"));
        h.boxes().answer(QMessageBox::Ok);
        // The tab click now applies without a new error, switches to the channel tab and clears
        // the modified state.
        clickTab(0);
        EXPECT_EQ(int(h.errors().size()), before + 1);
        EXPECT_EQ(pages->currentWidget(), h.find<QWidget>("TabSheetChanTable"));
        EXPECT_FALSE(h.modified());
        EXPECT_EQ(controller.ServerConversions().Items(0)->Caption(), QStringLiteral("Ток А"));
        EXPECT_EQ(controller.ServerConversions().Items(0)->IRHigh(), 20);
    }
}

// Every column title of both tables shows whole, also in bold above the current cell.
TEST_F(ServersConvFrameTest, ColumnTitlesShowWholeAboveTheCurrentCell)
{
    // Each header is checked while its column is current, when the header may draw in bold.
    addConversion("Ток", 4, 20, 0, 100);
    addChannels(100, 4, 0);
    bind();
    for (const char* name : {"GridChan", "GridConv"}) {
        QTableWidget* g = grid(name);
        showTab(QString::fromLatin1(name) == QStringLiteral("GridConv") ? "TabSheetConvTable"
                                                                        : "TabSheetChanTable");
        // Column 0 holds the row numbers and is skipped.
        for (int col = 1; col < g->columnCount(); ++col) {
            SCOPED_TRACE(g->horizontalHeaderItem(col)->text().toStdString());
            g->setCurrentCell(0, col);
            QCoreApplication::processEvents();
            QFont bold = g->horizontalHeader()->font();
            bold.setBold(true);
            // The width must exceed the bold text's advance after Trim, and also be at least the
            // header's own size hint.
            EXPECT_GT(g->columnWidth(col),
                      QFontMetrics(bold).horizontalAdvance(Trim(g->horizontalHeaderItem(col)->text())));
            EXPECT_GE(g->columnWidth(col), g->horizontalHeader()->sectionSizeHint(col));
        }
    }
}

// Changing a conversion that channels use shows a notice first; Cancel leaves both the stored and
// the edited data as they were.
TEST_F(ServersConvFrameTest, ChangingAConversionInUseAsksFirstAndCancelKeepsEverything)
{
    addConversion("A", 0, 1, 0, 1);
    addConversion("B", 4, 20, 0, 100);
    // Channels 100–109 and 200–204 use conversion 1; 300–302 use conversion 0.
    addChannels(100, 10, 1);
    addChannels(200, 5, 1);
    addChannels(300, 3, 0);
    bind();
    // Row 1, column 5 is the second conversion's upper limit from the second range pair.
    type("GridConv", 1, 5, QStringLiteral("250"));
    // The answer is queued before Apply so the notice's box returns Cancel without waiting for a
    // user.
    h.boxes().answer(QMessageBox::Cancel);
    EXPECT_FALSE(h.Apply());
    ASSERT_EQ(h.boxes().requests().size(), 1u);
    // 10 + 5 = 15 channels, spanning address 100 to 200 + 5 − 1 = 204; channels on the unchanged
    // conversion 0 are not counted.
    EXPECT_EQ(h.boxes().requests()[0].text, kNoticeText.arg(15).arg(100).arg(204));
    EXPECT_EQ(h.boxes().requests()[0].caption, QStringLiteral("Уведомление"));
    EXPECT_EQ(h.boxes().requests()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // A cancelled notice fails the apply with one postponement error only.
    EXPECT_EQ(h.errors(),
              QStringList{QStringLiteral("Применение новой таблицы преобразований отложено пользователем")});
    EXPECT_EQ(controller.ServerConversions().Items(1)->EUHigh(), 100);
    EXPECT_TRUE(h.modified());

    h.boxes().answer(QMessageBox::Ok);
    // Each apply asks again; with Ok the new limit of 250 is stored.
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(controller.ServerConversions().Items(1)->EUHigh(), 250);
    EXPECT_EQ(h.boxes().requests().size(), 2u);

    // The last conversion deleted: its channels count as changed; a range from address 0 is a real start.
    addChannels(0, 4, 1);
    bind();
    for (int col = 1; col <= 5; ++col)
        type("GridConv", 1, col, QString());
    h.boxes().answer(QMessageBox::Ok);
    EXPECT_TRUE(h.Apply());
    // 15 + 4 = 19 channels, and the span starts at 0: address 0 counts as a real start, not as
    // "none".
    EXPECT_EQ(h.boxes().requests().back().text, kNoticeText.arg(19).arg(0).arg(204))
        << h.boxes().requests().back().text.toStdString();
    EXPECT_EQ(controller.ServerConversions().Count(), 1);
    // Unchanged conversions ask nothing.
    type("GridConv", 0, 1, QStringLiteral("a"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(h.boxes().requests().size(), 3u);
}

// Channel rows require integers in address, count and index; an empty count is allowed, while an
// empty index is refused.
TEST_F(ServersConvFrameTest, ChannelRowsTakeDefaultsAndRefuseWhatIsNoInteger)
{
    struct Case
    {
        QStringList cells; // columns 1 to 3
        QString error;     // empty: stored
        int col;
    };
    // Template for integer errors: %1 is the field name and %2 the typed text.
    const QString integer = QStringLiteral(
        "Ошибка значения в строке 1 поле '%1':\r\nДолжно быть указано целое число.\r\nУказано: %2");
    // 4294967295 is the largest accepted address; −1 and 4294967296 are refused, like text.
    const Case cases[] = {
        {{"12", "", "1"}, {}, 0},
        {{"4294967295", "2", "0"}, {}, 0},
        {{"abc", "1", "1"}, integer.arg("ВАК", "abc"), 1},
        {{"-1", "1", "1"}, integer.arg("ВАК", "-1"), 1},
        {{"4294967296", "1", "1"}, integer.arg("ВАК", "4294967296"), 1},
        {{"5", "x", "1"}, integer.arg("Кол-во", "x"), 2},
        {{"5", "1", ""}, integer.arg("Индекс преобразования", "<пусто>"), 3},
    };
    addConversion("A", 0, 1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.join(u'|').toStdString());
        // Each case starts with no channel rows, so the typed row is row 0 and messages name row
        // 1.
        controller.ServerChannelConv().Clear();
        bind();
        h.Cancel();
        for (int col = 1; col <= 3; ++col)
            type("GridChan", 0, col, c.cells[col - 1]);
        const int before = int(h.errors().size());
        // Apply succeeds exactly when no error is expected, and then adds nothing to the error
        // list.
        EXPECT_EQ(h.Apply(), c.error.isEmpty());
        EXPECT_EQ(h.errors().mid(before), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        if (!c.error.isEmpty()) {
            EXPECT_EQ(grid("GridChan")->currentColumn(), c.col);
            EXPECT_EQ(controller.ServerChannelConv().Count(), 0);
        }
        h.Cancel();
    }
    // The last stored row: an empty count is 1, index 1 is conversion 0.
    ASSERT_EQ(controller.ServerChannelConv().Count(), 0);
    bind();
    type("GridChan", 0, 1, QStringLiteral("12"));
    // The index column is one-based: 0 names no conversion and 1 names the first.
    type("GridChan", 0, 3, QStringLiteral("0"));
    EXPECT_EQ(row("GridChan", 0)[4], QStringLiteral("<Неизвестное преобразование>"));
    type("GridChan", 0, 3, QStringLiteral("1"));
    EXPECT_EQ(row("GridChan", 0)[4], QStringLiteral("A"));
    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(controller.ServerChannelConv().Count(), 1);
    EXPECT_EQ(controller.ServerChannelConv().Items(0)->StartAddress(), 12u);
    // The empty count was stored as 1, and the typed index 1 was stored as 0.
    EXPECT_EQ(controller.ServerChannelConv().Items(0)->ChannelCount(), 1);
    EXPECT_EQ(controller.ServerChannelConv().Items(0)->ConvIndex(), 0);
}

// Typing into the trailing row turns it into a data row and adds a new empty row numbered after
// it.
TEST_F(ServersConvFrameTest, TypingIntoTheLastRowAddsANumberedEmptyRow)
{
    bind();
    // Even an empty page shows one numbered row.
    EXPECT_EQ(row("GridConv", 0)[0], QStringLiteral("1"));
    type("GridConv", 0, 1, QStringLiteral("Давление"));
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(grid("GridConv")->rowCount(), 2);
    EXPECT_EQ(row("GridConv", 1), (QStringList{"2", "", "", "", "", ""}));
    for (int col = 2; col <= 5; ++col)
        type("GridConv", 0, col, QString::number(col * 10));
    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(controller.ServerConversions().Count(), 1);
    EXPECT_EQ(controller.ServerConversions().Items(0)->Caption(), QStringLiteral("Давление"));
    EXPECT_EQ(controller.ServerConversions().Items(0)->EUHigh(), 50);
}

// The tester maps IR 4–20 to EU 0–100 linearly and limits the result to the range, using either
// decimal point; bad text turns red and blanks the other edit.
TEST_F(ServersConvFrameTest, TheTesterConvertsEitherWayWithinTheRanges)
{
    struct Case
    {
        const char* edit;
        QString typed;
        const char* other;
        QString shown; // "." stands for the separator
        bool red;
    };
    // Worked values: IR 12 gives (12−4)/16·100 = 50; IR 30 is limited to 100; IR 12.5 gives
    // 53.125; EU 25 gives 4 + 0.25·16 = 8; EU −10 is limited to 4.
    const Case cases[] = {
        {"EditValIr", QStringLiteral("12"), "EditValEU", QStringLiteral("50"), false},
        {"EditValIr", QStringLiteral("30"), "EditValEU", QStringLiteral("100"), false},
        {"EditValIr", QStringLiteral("1"), "EditValEU", QStringLiteral("0"), false},
        {"EditValIr", QStringLiteral("12.5"), "EditValEU", QStringLiteral("53.125"), false},
        {"EditValIr", QStringLiteral("12,5"), "EditValEU", QStringLiteral("53.125"), false},
        {"EditValEU", QStringLiteral("25"), "EditValIr", QStringLiteral("8"), false},
        {"EditValEU", QStringLiteral("-10"), "EditValIr", QStringLiteral("4"), false},
        {"EditValEU", QStringLiteral("33.3333"), "EditValIr", QStringLiteral("9.333"), false},
        {"EditValIr", QStringLiteral("abc"), "EditValEU", QString(), false},
    };
    // One conversion with IR 4–20 and EU 0–100 drives every case.
    addConversion("A", 4, 20, 0, 100);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const DefaultLocale scope(locale);
        const QString sep = QLocale().decimalPoint();
        bind();
        h.Cancel();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            auto* edit = h.find<QLineEdit>(QString::fromLatin1(c.edit));
            // Replaces the edit's text the way a user retypes it, so the tester reacts as it does
            // to typing.
            retypeText(edit, c.typed);
            EXPECT_EQ(h.find<QLineEdit>(QString::fromLatin1(c.other))->text(),
                      QString(c.shown).replace(u'.', sep));
            // Only the unparsable entry marks the typed edit red.
            EXPECT_EQ(HasRedText(edit), c.typed == QStringLiteral("abc"));
        }
        // The tester edits nothing of the page.
        EXPECT_FALSE(h.modified());
    }
}

TEST_F(ServersConvFrameTest, TheTesterNamesAnUnusableRangeAndLimitsADescendingOne)
{
    // Equal IR limits give no usable mapping, so the tester shows a red text naming that range
    // instead of a value.
    addConversion("равные ВЗ", 5, 5, 0, 100);
    addConversion("обе", 5, 5, 10, 0);
    // A descending IR range maps EU 25 to 20 − 0.25·16 = 16; EU 200 is limited to 4 and EU −50 to
    // 20, the range's two ends.
    addConversion("обратная", 20, 4, 0, 100);
    bind();
    auto* combo = h.find<QComboBox>("ComboBoxConvTest");
    auto* ir = h.find<QLineEdit>("EditValIr");
    auto* eu = h.find<QLineEdit>("EditValEU");
    retypeText(ir, QStringLiteral("7"));
    EXPECT_EQ(eu->text(), QStringLiteral("'ВЗ'?"));
    EXPECT_TRUE(HasRedText(eu));

    combo->setCurrentIndex(1);
    retypeText(ir, QStringLiteral("7"));
    EXPECT_EQ(eu->text(), QStringLiteral("'ВЗ'? 'ИЗ'?"));

    combo->setCurrentIndex(2);
    retypeText(eu, QStringLiteral("25"));
    EXPECT_EQ(ir->text(), QStringLiteral("16"));
    EXPECT_FALSE(HasRedText(ir));
    retypeText(eu, QStringLiteral("200"));
    EXPECT_EQ(ir->text(), QStringLiteral("4"));
    retypeText(eu, QStringLiteral("-50"));
    EXPECT_EQ(ir->text(), QStringLiteral("20"));
}

// Conversions read back from client.dat with limits of random bit patterns (ranges that do not ascend or
// are too narrow included) and the reserved word of each record: the page applied without an edit, or with
// every cell changed and typed back as shown, asks nothing, refuses nothing and leaves the file and the
// document's text as they were.
TEST(ServersConvReadBackTest, HeldConversionsSurviveApplyAndCellsTypedBack)
{
    // The Russian locale makes every value on screen use ',' as its decimal point.
    const DefaultLocale scope(QLocale(QLocale::Russian));
    // A fixed seed makes the random limits the same on every run.
    std::mt19937 random(59);
    TTervixCollection source;
    TTervix& written = *source.Add();
    // The first row holds float values with many digits and 1e-7; the second holds equal IR limits
    // and a descending EU range. The order is EU low, EU high, IR low, IR high.
    const double fixed[][4] = {{0.3f, 1.0f / 3, 123.4567f, 1e-7f}, {5, 5, 10, 0}};
    // Conversions 2 to 7 take random finite single-precision limits.
    for (int i = 0; i < 8; ++i) {
        TConversionEntry& c = *written.ServerConversions().Add();
        c.SetCaption(QStringLiteral("Преобразование %1").arg(i + 1));
        const bool random4 = i >= 2;
        c.SetEULow(random4 ? finiteSingle(random) : fixed[i][0]);
        c.SetEUHigh(random4 ? finiteSingle(random) : fixed[i][1]);
        c.SetIRLow(random4 ? finiteSingle(random) : fixed[i][2]);
        c.SetIRHigh(random4 ? finiteSingle(random) : fixed[i][3]);
        // Each conversion also gets a random 16-bit reserved word.
        c.SetReserved(quint16(random()));
        TChannelConvEntry& e = *written.ServerChannelConv().Add();
        // One channel row per conversion, at a random address, with a count below 65536 and the
        // conversion's own index.
        e.SetStartAddress(quint32(random()));
        e.SetChannelCount(qint32(random() % 65536));
        e.SetConvIndex(i);
    }
    // The written controller is saved to parameter files; the read-back checks compare against
    // these files.
    const TParamFiles files = writeParamFiles(written);

    const auto controller = [](TTervix& t) -> TPersistent* { return &t; };
    // The callback runs on the bound page; the helper then checks that nothing was asked or
    // refused, and that the files and text are unchanged.
    expectKeptThroughPage(files, TrxKind::ServerConv, controller, [](TPropertyFrame& frame, PageHarness& h) {
        auto* page = dynamic_cast<TServersConvFrame*>(&frame);
        ASSERT_NE(page, nullptr);
        for (QTableWidget* grid : {page->GridConv, page->GridChan}) {
            showTabOf(page->Pages, grid);
            // The trailing empty row is skipped.
            for (int row = 0; row + 1 < grid->rowCount(); ++row) {
                for (int col = 1; col < grid->columnCount(); ++col) {
                    // The channel grid's name column shows the conversion named by the index and
                    // is not typed into.
                    if (grid == page->GridChan && col == 4)
                        continue;
                    const QString shown = grid->item(row, col)->text();
                    // Typing "1" first makes the second typing a real change back to the shown
                    // text.
                    typeCell(grid, row, col, QStringLiteral("1"));
                    typeCell(grid, row, col, shown);
                }
            }
        }
        // The cells were edited, so the page counts as modified even though every text is
        // unchanged.
        EXPECT_TRUE(h.modified());
    });

    // A row whose caption alone is edited keeps its held limits, unchecked digits and reserved word too.
    TTervixCollection controllers;
    TTervix& t = *controllers.Add();
    // The files read back with no error messages.
    ASSERT_EQ(importParamFiles(t, files), QStringList{});
    PageHarness h;
    auto* page = h.Bind<TServersConvFrame>(TrxKind::ServerConv, &t);
    ASSERT_NE(page, nullptr);
    showTabOf(page->Pages, page->GridConv);
    typeCell(page->GridConv, 0, 1, QStringLiteral("Новое"));
    // Ok is queued so that any notice this apply raises is accepted.
    h.boxes().answer(QMessageBox::Ok);
    EXPECT_TRUE(h.Apply());
    // The limits and reserved word are compared with the written source, not with the text the
    // page showed.
    const TConversionEntry& before = *written.ServerConversions().Items(0);
    const TConversionEntry& after = *t.ServerConversions().Items(0);
    EXPECT_EQ(after.Caption(), QStringLiteral("Новое"));
    EXPECT_EQ(after.EULow(), before.EULow());
    EXPECT_EQ(after.EUHigh(), before.EUHigh());
    EXPECT_EQ(after.IRLow(), before.IRLow());
    EXPECT_EQ(after.IRHigh(), before.IRHigh());
    EXPECT_EQ(after.Reserved(), before.Reserved());
}

} // namespace

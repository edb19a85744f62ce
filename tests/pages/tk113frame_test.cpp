// The TK113 page driven through the page harness: typing into its fields and tables, answering the TU
// delay questions, Apply and Enter.

#include "app/trxkinds.h"
#include "editor/application.h"
#include "editor/gridframe.h"
#include "model/tk113.h"
#include "pages/reserverolebox.h"
#include "pages/svcgrid.h"
#include "pages/tk113frame.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Drives the TK113 page, bound to a TTK113 model, through PageHarness. Each test sets model
// fields, binds the page, and types into its grids and spin edits. It then calls Apply or Cancel,
// or presses Enter, and checks three things: what reached the model, the harness's error list, and
// its message-box requests. SetUp binds once to an empty model, so tests that prepare tk first
// bind again to make the page read it. The two question templates take the 1-based row for %1 and
// the typed delay for %2; for example, kDecontQuestion.arg(2).arg(3000) is the question for a
// second row holding 3000.
const QString kDecontQuestion =
    QStringLiteral("Предупреждение по строке %1: \r\nДопустимое значение задержки для ТУ Деконт-А9:\r\n"
                   "  2000 мс, 4000 мс, 6000 мс, 8000 мс\r\nВведенное значение:\r\n  %2 мс\r\n\r\n"
                   "Игнорировать и продолжить?");
const QString kTk112Question = QStringLiteral(
    "Предупреждение по строке %1: \r\nДопустимое значение задержки для ТУ ТК-112:\r\n  1 мс\r\n"
    "Введенное значение:\r\n  %2 мс\r\n\r\nИгнорировать и продолжить?");

// Clicks at x = 4 and half the height, a point inside the button whatever its width;
// QTest::mouseClick sends both press and release there.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Grows the grid only when the row lies past its end, so filling row 2 of a one-row grid leaves an
// empty row 1 in between. Cells past cells.size() keep what they held. SetCell takes the column
// first, then the row.
void fillRow(TGridFrame* grid, int row, const QStringList& cells)
{
    if (grid->GetRowCount() <= row)
        grid->SetRowCount(row + 1);
    for (int col = 0; col < cells.size(); ++col)
        grid->SetCell(col, row, cells[col]);
}

class Tk113PageTest : public ::testing::Test
{
protected:
    // Binds to the fresh, empty model; a test that fills tk before checking the page must bind
    // again.
    void SetUp() override
    {
        page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);
        ASSERT_TRUE(page);
    }

    // Fills the TU table (as a paste would) and marks the page modified by typing the first cell.
    void setTuRows(const std::vector<QStringList>& rows)
    {
        // Brings the TU grid's tab forward before any edit is made on it.
        showTabOf(page->Pages, page->GridFrameTu);
        page->GridFrameTu->Clear();
        for (int row = 0; row < int(rows.size()); ++row)
            fillRow(page->GridFrameTu, row, rows[size_t(row)]);
        // Blanks the first cell and types its value back, so the grid ends as filled but the
        // harness registers a real edit. With no rows, an empty string is typed into the cleared
        // grid.
        page->GridFrameTu->SetCell(0, 0, QString());
        typeCell(page->GridFrameTu->Grid(), 0, 0, rows.empty() ? QString() : rows[0][0]);
    }

    // Declared before the harness, so it is destroyed after it; the harness, which was given &tk,
    // goes first.
    TTK113 tk;
    PageHarness h;
    TTk113Frame* page = nullptr;
};

TEST_F(Tk113PageTest, LoadShowsCountsInTheTabCaptionsAndPlainServiceNumbers)
{
    // Three TS groups, two TII groups and five TU rows give the counts in the captions; TIT stays
    // empty, so its caption has no count.
    for (int i = 0; i < 3; ++i)
        tk.TsGroups().Add()->SetKPNum(quint8(i + 1));
    tk.TIIGroups().Add();
    tk.TIIGroups().Add()->SetDesctription(QStringLiteral("  Ввод 2"));
    for (int i = 0; i < 5; ++i)
        tk.TuTable().Add()->SetExecTime(2000);
    tk.SetUseDecontTu(true);
    tk.SetLinkStateIecAddr(0);
    tk.SetDgmCounterIecAddr(700);
    tk.SetReserveSlave(true);
    tk.SetReserveEnablePause(7500);
    // Rebinding makes the page read the prepared model; the page from SetUp saw an empty one.
    page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);

    QStringList captions;
    for (int i = 0; i < page->Pages->count(); ++i)
        captions << page->Pages->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Протокол ТК113", "Группы ТС (3)", "Группы ТИТ", "Группы ТИИ (2)",
                                     "Группы ТУ (5)", "Дополнительно"}));
    // GetCell takes the column, then the row: column 0 of row 2 is the third group's KP number, i
    // + 1 = 3.
    EXPECT_EQ(page->GridTsGroup->GetCell(0, 2), QStringLiteral("3"));
    // Column 3 holds the description, and its leading blanks survive loading.
    EXPECT_EQ(page->GridFrameTII->GetCell(3, 1), QStringLiteral("  Ввод 2"));
    // Address 0 shows as a plain "0", not as a text.
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("0"));
    EXPECT_EQ(page->SvcGrid->CellText(1), QStringLiteral("700"));
    EXPECT_TRUE(page->RadioButtonDecontTu->isChecked());
    EXPECT_FALSE(page->RadioButtonTk112Tu->isChecked());
    EXPECT_TRUE(page->ReserveBox->RadioButtonReserveSlave()->isChecked());
    // The 7500 ms pause shows as whole seconds, 7; the Apply below must still store 7500 and not
    // 7000.
    EXPECT_EQ(page->SpinEditReserveEnablePause->Text(), QStringLiteral("7"));
    EXPECT_TRUE(page->SpinEditReserveEnablePause->isEnabled());
    // Binding alone leaves the page unmodified.
    EXPECT_FALSE(h.modified());

    // Entering the pause marks the page modified; the 7500 ms shown as 7 s are kept, and so is the
    // description of a row nobody edited, blanks included.
    showTabOf(page->Pages, page->SpinEditReserveEnablePause);
    // Only focusing the pause field, with nothing typed, is what marks the page modified;
    // processEvents delivers the focus change first.
    page->SpinEditReserveEnablePause->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(h.Apply()) << h.errors().join("\n").toStdString();
    EXPECT_EQ(tk.ReserveEnablePause(), 7500u);
    EXPECT_TRUE(tk.ReserveSlave());
    EXPECT_EQ(tk.TIIGroups()[1]->Desctription(), QStringLiteral("  Ввод 2"));

    // Applying does not count again; the next read does.
    EXPECT_EQ(page->Pages->tabText(2), QStringLiteral("Группы ТИТ"));
    // Choosing no reserve role disables the pause field, and the next Apply clears both role
    // flags.
    click(page->ReserveBox->RadioButtonReserveDisabled());
    EXPECT_FALSE(page->SpinEditReserveEnablePause->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(tk.ReserveSlave());
    EXPECT_FALSE(tk.ReserveMaster());
}

TEST_F(Tk113PageTest, ServiceCellsAreLenientAndEnterApplies)
{
    showTabOf(page->Pages, page->SvcGrid);
    // Kept so the failing apply below can be shown to store nothing.
    const quint32 linkState = tk.LinkStateIecAddr();
    // A number the field cannot hold is refused, not read as 0, and none of the three is stored.
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("77"));
    typeCell(page->SvcGrid, 1, 1, QStringLiteral("-1"), true);
    EXPECT_TRUE(h.modified());
    // 0..4294967295 is the quint32 range; -1 falls outside it, so the apply fails on the second
    // cell and the 77 in the first is not stored either.
    EXPECT_EQ(h.errors(),
              QStringList{QStringLiteral("Недопустимое значение поля \"Счетчик посылок\": \"-1\"\r\n"
                                         "Возможные значения: 0..4294967295")});
    EXPECT_EQ(tk.LinkStateIecAddr(), linkState);
    h.Cancel();
    // After Cancel, "abc" in the first cell is taken as 0 rather than refused, which is the
    // leniency the test name speaks of.
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("abc"));
    typeCell(page->SvcGrid, 1, 1, QStringLiteral("0"));
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("4001"), true);
    // Enter on the third cell applied all three cells, so the page is clean again and the error
    // list still holds only the earlier error.
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(h.errors().size(), 1);
    EXPECT_EQ(tk.LinkStateIecAddr(), 0u);
    EXPECT_EQ(tk.DgmCounterIecAddr(), 0u);
    EXPECT_EQ(tk.ErrCounterIecAddr(), 4001u);
    // The non-numeric text is shown back as "0" once applied.
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("0"));
    EXPECT_EQ(page->SvcGrid->CellText(1), QStringLiteral("0"));
}

TEST_F(Tk113PageTest, GroupCellsAreCheckedWithTheirColumnsMessage)
{
    struct Case
    {
        QStringList secondRow;
        QString error; // empty: the table is stored
    };
    // Each failing case puts one column just past its range (KP 0, port 65536, IEC address 65520)
    // or non-numeric text; the last case sits on every upper bound and passes.
    const Case cases[] = {
        {{"0", "1", "1"},
         "Ошибка: строка 2, некорректно заполнено поле \"№ КП\": \"0\"\r\nУкажите число от 1 до 255"},
        {{"1", "65536", "1"},
         "Ошибка: строка 2, некорректно заполнено поле \"Порт\": \"65536\"\r\nУкажите число от 1 до 65535"},
        {{"1", "2", "65520"},
         "Ошибка: строка 2, некорректно заполнено поле \"Адрес МЭК\": \"65520\"\r\nУкажите число от 1 до "
         "65519"},
        {{"1", "2", "x1"},
         "Ошибка: строка 2, некорректно заполнено поле \"Адрес МЭК\": \"x1\"\r\nУкажите число от 1 до 65519"},
        {{"255", "65535", "65519", " Щит "}, {}},
    };
    // Fields set before the table are compared against these to show that a failing table keeps
    // them from being stored.
    const int timeout = tk.ReceiveTimeout();
    const quint32 linkState = tk.LinkStateIecAddr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondRow.join(u',').toStdString());
        tk.TsGroups().Clear();
        // Each case starts from one stored TS group, which must still be the only one after any
        // apply.
        tk.TsGroups().Add()->SetKPNum(9);
        page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);
        showTabOf(page->Pages, page->GridTitGroup);
        // An empty row between the filled ones goes away and does not count.
        fillRow(page->GridTitGroup, 0, {"4", "6", "7"});
        fillRow(page->GridTitGroup, 2, c.secondRow);
        // Typing 5 over the 4 marks the page modified, so the first stored row gets KP 5.
        typeCell(page->GridTitGroup->Grid(), 0, 0, QStringLiteral("5"));
        // Set without typing: these reach the model only if the table passes.
        page->SpinEditTimeout->SetValue(6000);
        page->SvcGrid->SetCellText(0, QStringLiteral("77"));
        const bool stored = h.Apply();
        EXPECT_EQ(stored, c.error.isEmpty());
        EXPECT_EQ(page->GridTitGroup->GetRowCount(), 2);
        // The fields before the tables are stored only with the table, when it passed.
        EXPECT_EQ(tk.ReceiveTimeout(), stored ? 6000 : timeout);
        EXPECT_EQ(tk.LinkStateIecAddr(), stored ? 77u : linkState);
        EXPECT_EQ(tk.TsGroups().Count(), 1);
        if (stored) {
            ASSERT_EQ(tk.TITGroups().Count(), 2);
            EXPECT_EQ(tk.TITGroups()[1]->KPNum(), 255);
            EXPECT_EQ(tk.TITGroups()[1]->PortNum(), 65535);
            EXPECT_EQ(tk.TITGroups()[1]->IecAddr(), 65519u);
            // " Щит " is stored trimmed, unlike the loaded TII description that nobody edited.
            EXPECT_EQ(tk.TITGroups()[1]->Desctription(), QStringLiteral("Щит"));
        } else {
            EXPECT_EQ(h.errors().last(), c.error);
            EXPECT_EQ(tk.TITGroups().Count(), 0);
        }
        h.Cancel();
    }
}

TEST_F(Tk113PageTest, TuCellsNameTheirColumnWithoutLeadingBlanks)
{
    struct Case
    {
        QStringList row;
        QString error;
    };
    // Column 0 is checked as "ВАК", 1 as "Получатель", 4 as "Канал", 5 as the delay and 6 as the
    // count; these messages offer no range.
    const Case cases[] = {
        {{"5001", "0", "1", "1", "0", "1", "1"},
         "Ошибка: строка 1, некорректно заполнена колонка \"Получатель\": \"0\""},
        {{"5001", "1", "1", "1", "65536", "1", "1"},
         "Ошибка: строка 1, некорректно заполнена колонка \"Канал\": \"65536\""},
        // Out of range fails before any question about the delay.
        {{"5001", "1", "1", "1", "0", "32768", "1"},
         "Ошибка: строка 1, некорректно заполнена колонка \"Задержка (мс)\": \"32768\""},
        {{"5001", "1", "1", "1", "0", "1", "256"},
         "Ошибка: строка 1, некорректно заполнена колонка \"Количество\": \"256\""},
        {{"0", "1", "1", "1", "0", "1", "1"},
         "Ошибка: строка 1, некорректно заполнена колонка \"ВАК\": \"0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        setTuRows({c.row});
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.error);
        // No case raised a message box, not even the delay of 32768, which is refused as out of
        // range instead of being asked about.
        EXPECT_EQ(h.boxes().requests().size(), 0u);
        // A refused row means no TU row is stored at all.
        EXPECT_EQ(tk.TuTable().Count(), 0);
        h.Cancel();
    }
}

TEST_F(Tk113PageTest, DelaysOutsideTheEquipmentsSetAreAskedAboutRowByRow)
{
    // Деконт-А9: 4000 passes without a question, 3000 asks and OK keeps it.
    setTuRows(
        {{"5001", "1", "2", "3", "4", "4000", "1", " ТУ 1 "}, {"5002", "1", "2", "3", "4", "3000", "2"}});
    // With Деконт-А9 chosen, only 2000, 4000, 6000 and 8000 ms pass without a question.
    click(page->RadioButtonDecontTu);
    // The answer is queued before Apply and consumed by the one question the 3000 ms row raises.
    h.boxes().answer(QMessageBox::Ok);
    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(h.boxes().requests().size(), 1u);
    const TMessageBoxRequest& asked = h.boxes().requests()[0];
    // The question names the 3000 ms row as row 2, counting from 1.
    EXPECT_EQ(asked.text, kDecontQuestion.arg(2).arg(3000));
    EXPECT_EQ(asked.caption, Application().Title());
    EXPECT_EQ(asked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(asked.icon, QMessageBox::NoIcon);
    ASSERT_EQ(tk.TuTable().Count(), 2);
    EXPECT_EQ(tk.TuTable()[1]->ExecTime(), 3000);
    EXPECT_EQ(tk.TuTable()[1]->ChannelCount(), 2);
    // The description is stored trimmed.
    EXPECT_EQ(tk.TuTable()[0]->Desctription(), QStringLiteral("ТУ 1"));
    EXPECT_TRUE(tk.UseDecontTu());

    // ТК-112: two questions in row order; a bad count after an offending delay is reached only after the
    // question.
    setTuRows({{"5001", "1", "1", "1", "0", "5", "1"}, {"5002", "1", "1", "1", "0", "7", "0"}});
    // With ТК-112 only 1 ms passes without a question, so delays 5 and 7 each ask. Both answers
    // are Ok, and the count of 0 on row 2 then fails.
    click(page->RadioButtonTk112Tu);
    h.boxes().answer(QMessageBox::Ok);
    h.boxes().answer(QMessageBox::Ok);
    EXPECT_FALSE(h.Apply());
    // The request list still holds the first apply's question, so the two new ones sit at indices
    // 1 and 2.
    ASSERT_EQ(h.boxes().requests().size(), 3u);
    EXPECT_EQ(h.boxes().requests()[1].text, kTk112Question.arg(1).arg(5));
    EXPECT_EQ(h.boxes().requests()[2].text, kTk112Question.arg(2).arg(7));
    EXPECT_EQ(h.errors().last(),
              QStringLiteral("Ошибка: строка 2, некорректно заполнена колонка \"Количество\": \"0\""));

    // Cancel stops the apply unwrapped, with the delay asked about in sight and current; nothing is
    // stored, the groups before the TU table included.
    page->GridFrameTu->SetCell(6, 1, QStringLiteral("1"));
    page->ReserveBox->RadioButtonReserveMaster()->click();
    fillRow(page->GridTsGroup, 0, {"4", "5", "6"});
    // Makes the TS tab current, so the checks below show that the failing apply switched to the TU
    // grid's tab.
    page->Pages->setCurrentWidget(page->TabSheetTsGroups);
    // Ok answers the 5 ms on row 1; Cancel answers the 7 ms on row 2.
    h.boxes().answer(QMessageBox::Ok);
    h.boxes().answer(QMessageBox::Cancel);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("Исправьте время задежки в строке 2"));
    EXPECT_TRUE(page->Pages->currentWidget()->isAncestorOf(page->GridFrameTu));
    // Row 1, column 5 is the second row's delay cell.
    EXPECT_EQ(page->GridFrameTu->Grid()->currentRow(), 1);
    EXPECT_EQ(page->GridFrameTu->Grid()->currentColumn(), 5);
    EXPECT_EQ(tk.TsGroups().Count(), 0);
    // The model still has the Деконт-А9 table and setting from the first apply.
    EXPECT_EQ(tk.TuTable()[1]->ExecTime(), 3000);
    EXPECT_TRUE(tk.UseDecontTu());
    EXPECT_FALSE(tk.ReserveMaster());
    // Both queued answers were used, so no question was skipped.
    EXPECT_EQ(h.boxes().pendingAnswers(), 0);
}

TEST_F(Tk113PageTest, AnEmptyTuTableStillStoresTheEquipment)
{
    // A stored TU row, so the count of 0 below shows that the empty grid replaced it.
    tk.TuTable().Add();
    page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);
    // With no rows, setTuRows only types an empty string into cell 0,0 to mark the page modified.
    setTuRows({});
    click(page->RadioButtonDecontTu);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tk.TuTable().Count(), 0);
    EXPECT_TRUE(tk.UseDecontTu());
}

TEST_F(Tk113PageTest, ValuesTheFileCannotHoldAreRefused)
{
    struct Case
    {
        VclSpinEdit* spin;
        QString text;
        QString error;
    };
    // 70000 and 4294968 each lie one step or more past the upper bounds named in the messages,
    // 65535 and 4294967.
    const Case cases[] = {
        {page->SpinEditTimeout, "70000",
         "Недопустимое значение поля \"Таймаут ответа\": \"70000\"\r\nВозможные значения: 100..65535"},
        {page->SpinEditLinkTimeout, "4294968",
         "Недопустимое значение поля \"Таймаут связи\": \"4294968\"\r\nВозможные значения: 5..4294967"},
    };
    const quint16 timeout = tk.ReceiveTimeout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        retypeText(c.spin, c.text);
        // Enter in a spin edit applies the page; the refused value leaves it modified.
        QTest::keyClick(c.spin, Qt::Key_Return);
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(h.errors().last(), c.error);
        h.Cancel();
    }
    // Neither refused value reached the model.
    EXPECT_EQ(tk.ReceiveTimeout(), timeout);
    retypeText(page->SpinEditLinkTimeout, QStringLiteral("4294967"));
    QTest::keyClick(page->SpinEditLinkTimeout, Qt::Key_Return);
    // The upper bound itself is accepted, and Enter stores it.
    EXPECT_EQ(tk.LinkTimeout(), 4294967u);
}

TEST_F(Tk113PageTest, ATableOfMoreThan255RowsIsRefusedWhole)
{
    showTabOf(page->Pages, page->GridFrameTII);
    // 256 rows, one past the 255 limit, with IEC addresses 1 to 256.
    page->GridFrameTII->SetRowCount(256);
    for (int row = 0; row < 256; ++row)
        fillRow(page->GridFrameTII, row, {"1", "1", QString::number(row + 1)});
    // Typing 2 over the first cell's 1 marks the page modified.
    typeCell(page->GridFrameTII->Grid(), 0, 0, QStringLiteral("2"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("Ошибка: в таблице \"Группы ТИИ\" больше 255 строк"));
    EXPECT_EQ(tk.TIIGroups().Count(), 0);
    // A bad value keeps the user on the tab when they try to leave it.
    page->Pages->setCurrentWidget(page->TabSheet3);
    EXPECT_EQ(page->Pages->currentWidget(), page->TabSheetTIIGroups);
    // Deleting the last row brings the table to 255 rows, which passes.
    page->GridFrameTII->DeleteRow(255);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tk.TIIGroups().Count(), 255);
}

// A stored group the check refuses (port 0, as an old file may bring), once its row is edited, while an edit
// waits on the first tab: the failing apply shows the group's cell on its tab, and a click back on the first
// tab keeps it there.
TEST_F(Tk113PageTest, AFailingGroupRowIsShownOnItsTab)
{
    // Port 0 is a value the group check refuses, yet binding loads it without complaint.
    TTK113Group* group = tk.TsGroups().Add();
    group->SetKPNum(1);
    group->SetPortNum(0);
    group->SetIecAddr(5);
    page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);
    // Editing column 2 of the row brings it under the check on the next apply.
    page->GridTsGroup->SetCell(2, 0, QStringLiteral("6"));
    page->Pages->setCurrentWidget(page->TabSheet4);
    // Clears the flag raised by the grid edit, so the retyped timeout below is the pending change
    // that starts the apply.
    h.frame()->SetPageModified(false);
    retypeText(page->SpinEditTimeout, QStringLiteral("6000"));
    EXPECT_FALSE(h.Apply());
    EXPECT_TRUE(h.errors().last().startsWith(QStringLiteral("Ошибка: строка 1, некорректно заполнено поле "
                                                            "\"Порт\"")))
        << h.errors().last().toStdString();
    EXPECT_EQ(page->Pages->currentWidget(), page->TabSheetTsGroups);
    EXPECT_EQ(page->GridTsGroup->Grid()->currentRow(), 0);
    // Column 1 of row 0 is the failing port cell.
    EXPECT_EQ(page->GridTsGroup->Grid()->currentColumn(), 1);

    QTabBar* bar = page->Pages->tabBar();
    // Clicking the first tab tries to leave the groups tab, fails again with a second error, and
    // stays put; the port of 0 is still unstored.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(page->Pages->currentWidget(), page->TabSheetTsGroups);
    EXPECT_EQ(h.errors().size(), 2);
    EXPECT_EQ(tk.TsGroups().Items(0)->PortNum(), 0);
}

// The other columns fit their titles and cells; the description takes the rest of the grid's view, so the
// whole table is in sight where the view is wide enough, and keeps its title whole where it is not (the
// grid then scrolls to it).
TEST_F(Tk113PageTest, DescriptionColumnTakesWhatTheOtherColumnsLeave)
{
    TTK113TuRecord* record = tk.TuTable().Add();
    record->SetDesctription(QStringLiteral("Выключатель ввода 1"));
    page = h.Bind<TTk113Frame>(TrxKind::TK113, &tk);
    bool narrow = false;
    bool wide = false;
    // Widths run from narrow to wide, so at least one pass scrolls and one fits; the two flags
    // check that both happened.
    for (const int windowWidth : {700, 1000, 1280, 1600}) {
        SCOPED_TRACE(windowWidth);
        h.frame()->resize(windowWidth, 700);
        for (TGridFrame* grid : {page->GridFrameTu, page->GridTsGroup}) {
            showTabOf(page->Pages, grid);
            QCoreApplication::processEvents();
            QTableWidget* table = grid->Grid();
            // The description is column 7 in the TU grid and column 3 in the TS group grid.
            const int description = grid == page->GridFrameTu ? 7 : 3;
            int others = 0;
            for (int col = 0; col < table->columnCount(); ++col) {
                if (col == description)
                    continue;
                const QString title = table->horizontalHeaderItem(col)->text();
                // Each other column is at least as wide as its title text.
                EXPECT_GE(table->columnWidth(col),
                          table->horizontalHeader()->fontMetrics().size(0, title).width())
                    << title.toStdString();
                others += table->columnWidth(col);
            }
            // room is what the viewport leaves after the other columns; for example, a 900-pixel
            // viewport with 700 taken leaves 200.
            const int room = table->viewport()->width() - others;
            const int title = table->horizontalHeader()->sectionSizeHint(description);
            // The description gets the larger of its title's size hint and the room left.
            EXPECT_EQ(table->columnWidth(description), std::max(title, room));
            if (room >= title) {
                wide = true;
                // When the room covers the title, the whole table fits and there is nothing to
                // scroll.
                EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
            } else {
                narrow = true;
            }
        }
    }
    EXPECT_TRUE(wide);
    EXPECT_TRUE(narrow);
}

} // namespace

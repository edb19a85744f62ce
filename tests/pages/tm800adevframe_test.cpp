// The TM800A page driven through the page harness as a user would: the subcycles split into TS and TIT
// grids and stored TS first, the grid messages, Enter in the grids, the modem option and the reserve role.

#include "pages/tm800adevframe.h"

#include "app/trxkinds.h"
#include "editor/gridframe.h"
#include "model/tm800a.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the TM800A device page through PageHarness. SetUp adds one device whose receive subcycles
// interleave TS and TIT entries (TS 1, TIT 2, TS 3, TIT 4, TIT 5) and whose send subcycles hold
// one TIT entry. It then binds the page, which splits each direction into a TS grid and a TIT
// grid. cycleError, numberError and addressError build the expected grid messages from the field
// name, text and range. cyclesText renders a collection as type, number and address, and gridRows
// joins the first two grid columns. Tests check the split, the stored order, per-grid messages,
// Enter, and the modem and reserve controls.
QString cycleError(int row, const QString& field, const QString& text, const QString& range)
{
    return QStringLiteral(
               "Ошибка: строка %1, некорректно заполнено поле \"%2\": \"%3\"\r\nУкажите число от %4")
        .arg(row)
        .arg(field, text, range);
}

// Subcycle numbers range from 0 to 63.
QString numberError(int row, const QString& text)
{
    return cycleError(row, QStringLiteral("№ подцикла"), text, QStringLiteral("0 до 63"));
}

// IEC addresses range from 1 to 16777151.
QString addressError(int row, const QString& text)
{
    return cycleError(row, QStringLiteral("Адрес МЭК"), text, QStringLiteral("1 до 16777151"));
}

// Appends one subcycle; the number is narrowed to quint8.
void addCycle(TTM800ASCycles& cycles, bool ts, int number, quint32 address)
{
    TTM800ASCycle* c = cycles.Add();
    c->SetTsType(ts);
    c->SetSCNumber(quint8(number));
    c->SetIecAddr(address);
}

// "TS 1 100" for each subcycle, in collection order.
QStringList cyclesText(const TTM800ASCycles& cycles)
{
    QStringList lines;
    for (int i = 0; i < cycles.Count(); ++i) {
        const TTM800ASCycle* c = cycles.Items(i);
        lines << QStringLiteral("%1 %2 %3")
                     .arg(c->TsType() ? "TS" : "TIT")
                     .arg(c->SCNumber())
                     .arg(c->IecAddr());
    }
    return lines;
}

// Each row's text is column 0 and column 1 joined by a space, as in "3 300".
QStringList gridRows(const TGridFrame* grid)
{
    QStringList rows;
    for (int row = 0; row < grid->GetRowCount(); ++row)
        rows << grid->GetCell(0, row) + u' ' + grid->GetCell(1, row);
    return rows;
}

class TM800ADevFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device lives in devices; d is the pointer the tests read back.
        d = devices.Add();
        addCycle(d->RecvSCycles(), true, 1, 100);
        addCycle(d->RecvSCycles(), false, 2, 200);
        addCycle(d->RecvSCycles(), true, 3, 300);
        addCycle(d->RecvSCycles(), false, 4, 400);
        addCycle(d->RecvSCycles(), false, 5, 500);
        addCycle(d->SendSCycles(), false, 7, 700);
        page = h.Bind<TTM800ADevFrame>(TrxKind::TM800ADevice, d);
        ASSERT_TRUE(page);
    }

    QString tabText(QWidget* tab) const { return page->Pages->tabText(page->Pages->indexOf(tab)); }

    TTM800ADevices devices;
    TTM800ADevice* d = nullptr;
    PageHarness h;
    TTM800ADevFrame* page = nullptr;
};

TEST_F(TM800ADevFrameTest, InterleavedSubcyclesLoadSplitAndStoreTsFirst)
{
    // TS entries go to the TS grid and TIT entries to the TIT grid, each keeping collection order.
    EXPECT_EQ(gridRows(page->GridTsRecvSubcycle), (QStringList{"1 100", "3 300"}));
    EXPECT_EQ(gridRows(page->GridTitRecvSubcycle), (QStringList{"2 200", "4 400", "5 500"}));
    EXPECT_EQ(gridRows(page->GridTsSendSubcycle), QStringList{});
    EXPECT_EQ(gridRows(page->GridTitSendSubcycle), QStringList{"7 700"});
    // The captions count every subcycle of a direction: 5 received, 1 sent.
    EXPECT_EQ(tabText(page->TabSheetTsGroups), QStringLiteral("Приём (5)"));
    EXPECT_EQ(tabText(page->TabSheetTitGroups), QStringLiteral("Передача (1)"));
    // The rows are numbered.
    QTableWidget* tit = page->GridTitRecvSubcycle->Grid();
    EXPECT_FALSE(tit->verticalHeader()->isHidden());
    // The header for row index 2 reads "3", so rows are numbered from 1.
    EXPECT_EQ(tit->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    EXPECT_FALSE(h.modified());

    page->Pages->setCurrentWidget(page->TabSheetTsGroups);
    // An edit in a TS grid makes the apply write all TS subcycles before the TIT ones, dropping
    // the interleave.
    typeCell(page->GridTsRecvSubcycle->Grid(), 1, 1, QStringLiteral("301"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(cyclesText(d->RecvSCycles()),
              (QStringList{"TS 1 100", "TS 3 301", "TIT 2 200", "TIT 4 400", "TIT 5 500"}));
    EXPECT_EQ(cyclesText(d->SendSCycles()), QStringList{"TIT 7 700"});

    // The captions count what was read, not what was applied.
    page->GridTitSendSubcycle->Clear();
    page->GridTitSendSubcycle->Change();
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->SendSCycles().Count(), 0);
    EXPECT_EQ(tabText(page->TabSheetTitGroups), QStringLiteral("Передача (1)"));
    // Rebinding the same device returns the same page and recounts, so the caption loses its
    // count.
    ASSERT_EQ(h.Bind<TTM800ADevFrame>(TrxKind::TM800ADevice, d), page);
    EXPECT_EQ(tabText(page->TabSheetTitGroups), QStringLiteral("Передача"));
}

// Left as shown, the subcycles keep the order they were held in, interleaved as they are, also where rows
// are deleted around them: the document says what it said.
TEST_F(TM800ADevFrameTest, SubcyclesLeftAsShownKeepTheirOrder)
{
    // An edit outside the grids leaves the subcycles in their interleaved order.
    retypeText(page->SpinEditTimeout, QStringLiteral("6000"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(cyclesText(d->RecvSCycles()),
              (QStringList{"TS 1 100", "TIT 2 200", "TS 3 300", "TIT 4 400", "TIT 5 500"}));

    // Deleting TIT row 1, "4 400", removes it in place, and the others keep their positions.
    page->GridTitRecvSubcycle->DeleteRow(1);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(cyclesText(d->RecvSCycles()), (QStringList{"TS 1 100", "TIT 2 200", "TS 3 300", "TIT 5 500"}));
}

TEST_F(TM800ADevFrameTest, BadCellsNameTheirRowWithinTheirGrid)
{
    struct Case
    {
        QTableWidget* grid;
        int row, col;
        const char* text;
        QString message; // "" when the apply passes
    };
    QTableWidget* ts = page->GridTsRecvSubcycle->Grid();
    QTableWidget* tit = page->GridTitRecvSubcycle->Grid();
    // The cases run in order on the same grids, so each passing value stays for the next case and
    // the final model reflects all of them.
    const Case cases[] = {
        {ts, 1, 0, "64", numberError(2, "64")},
        {ts, 1, 0, "63", QString()},
        {ts, 0, 1, "0", addressError(1, "0")},
        {ts, 0, 1, "16777151", QString()},
        {ts, 0, 1, "16777152", addressError(1, "16777152")},
        {ts, 0, 1, "5", QString()},
        // TIT rows count from 1 again.
        {tit, 1, 0, "x", numberError(2, "x")},
        {tit, 1, 0, "-1", numberError(2, "-1")},
        {tit, 1, 0, "0", QString()},
        {tit, 2, 1, "", addressError(3, "")},
    };
    page->Pages->setCurrentWidget(page->TabSheetTsGroups);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        typeCell(c.grid, c.row, c.col, QString::fromUtf8(c.text));
        EXPECT_EQ(h.Apply(), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(h.errors().last(), c.message);
        }
    }
    // TS row 1's number became 63, TS row 0's address became 5, and TIT row 1's number became 0.
    EXPECT_EQ(cyclesText(d->RecvSCycles()),
              (QStringList{"TS 1 5", "TS 63 300", "TIT 2 200", "TIT 0 400", "TIT 5 500"}));

    // An empty row between two filled ones goes; the row below it is counted after the removal.
    typeCell(tit, 2, 1, QStringLiteral("500"));
    typeCell(tit, 1, 0, QString());
    typeCell(tit, 1, 1, QString());
    typeCell(tit, 2, 0, QStringLiteral("99"));
    EXPECT_FALSE(h.Apply());
    // Once the empty row is dropped, the row holding 99 is reported as row 2, and the grid keeps
    // two rows.
    EXPECT_EQ(h.errors().last(), numberError(2, "99"));
    EXPECT_EQ(page->GridTitRecvSubcycle->GetRowCount(), 2);
}

TEST_F(TM800ADevFrameTest, ABadSendCellLeavesTheReceiveSubcyclesAndTheReserveAsTheyWere)
{
    page->Pages->setCurrentWidget(page->TabSheetTsGroups);
    // Leaving for the send tab applies this edit to the first TS receive row.
    typeCell(page->GridTsRecvSubcycle->Grid(), 0, 0, QStringLiteral("10"));
    page->Pages->setCurrentWidget(page->TabSheetTitGroups);
    // The tab change applied.
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(d->RecvSCycles().Items(0)->SCNumber(), 10);

    // Edits on the send tab and, left from before, on the receive and reserve tabs.
    typeCell(page->GridTitSendSubcycle->Grid(), 0, 1, QStringLiteral("0"));
    // SetCell changes the receive grid without typing; together with the reserve role and pause,
    // these are edits pending from other tabs.
    page->GridTsRecvSubcycle->SetCell(0, 0, QStringLiteral("11"));
    page->RadioButtonReserveMaster->click();
    retypeText(page->SpinEditReserveEnablePause, QStringLiteral("12"));
    EXPECT_FALSE(h.Apply());
    // Address 0 in the send grid fails the whole apply.
    EXPECT_EQ(h.errors().last(), addressError(1, "0"));
    EXPECT_EQ(d->RecvSCycles().Items(0)->SCNumber(), 10);
    EXPECT_EQ(cyclesText(d->SendSCycles()), QStringList{"TIT 7 700"});
    EXPECT_FALSE(d->ReserveMaster());
    // The model keeps its earlier 5000 ms pause.
    EXPECT_EQ(d->ReserveEnablePause(), 5000u);

    // The tab change fails too and shows the tab it came from.
    page->Pages->setCurrentWidget(page->TabSheet4);
    EXPECT_EQ(page->Pages->currentWidget(), page->TabSheetTitGroups);
    EXPECT_EQ(h.errors().size(), 2);
    // A valid address lets every pending edit apply; the 12 s pause is stored as 12000 ms.
    typeCell(page->GridTitSendSubcycle->Grid(), 0, 1, QStringLiteral("701"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->RecvSCycles().Items(0)->SCNumber(), 11);
    EXPECT_TRUE(d->ReserveMaster());
    EXPECT_EQ(d->ReserveEnablePause(), 12000u);
    EXPECT_EQ(page->SpinEditReserveEnablePause->Text(), QStringLiteral("12"));
}

TEST_F(TM800ADevFrameTest, EnterAppliesFromTheTsGridsButNotFromTheTitGrids)
{
    page->Pages->setCurrentWidget(page->TabSheetTsGroups);
    // Enter in a TIT grid does not apply: the page stays modified and 201 is not stored.
    typeCell(page->GridTitRecvSubcycle->Grid(), 0, 1, QStringLiteral("201"), true);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(d->RecvSCycles().Items(1)->IecAddr(), 200u);

    // Enter in a TS grid applies, and it stores the pending TIT edit too.
    typeCell(page->GridTsRecvSubcycle->Grid(), 1, 1, QStringLiteral("302"), true);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(cyclesText(d->RecvSCycles()),
              (QStringList{"TS 1 100", "TS 3 302", "TIT 2 201", "TIT 4 400", "TIT 5 500"}));

    // Down on the last row of a TS grid adds no row; a TIT grid opens one.
    QTableWidget* ts = page->GridTsRecvSubcycle->Grid();
    ts->setFocus();
    ts->setCurrentCell(1, 0);
    QTest::keyClick(ts, Qt::Key_Down);
    EXPECT_EQ(ts->rowCount(), 2);
    QTableWidget* tit = page->GridTitRecvSubcycle->Grid();
    tit->setFocus();
    tit->setCurrentCell(2, 0);
    QTest::keyClick(tit, Qt::Key_Down);
    // The TIT grid had 3 rows; Down on the last one opens a fourth.
    EXPECT_EQ(tit->rowCount(), 4);
}

TEST_F(TM800ADevFrameTest, TheSendPeriodIsStoredWhileTheModemProtocolKeepsItDisabled)
{
    d->SetPacketSendPeriod(800);
    d->SetNoModemProto(false);
    d->SetReserveEnablePause(12000);
    d->SetReserveSlave(true);
    // The model was changed after SetUp, so the page is rebound; the same page comes back.
    ASSERT_EQ(h.Bind<TTM800ADevFrame>(TrxKind::TM800ADevice, d), page);
    // With NoModemProto false, the send period and both labels are disabled.
    EXPECT_FALSE(page->SpinEditSendPeriod->isEnabled());
    EXPECT_FALSE(page->Label18->isEnabled());
    EXPECT_FALSE(page->Label19->isEnabled());
    EXPECT_TRUE(page->RadioButtonReserveSlave->isChecked());
    EXPECT_EQ(page->SpinEditReserveEnablePause->Text(), QStringLiteral("12"));
    EXPECT_TRUE(page->SpinEditReserveEnablePause->isEnabled());

    // Ticking the box enables the send period.
    page->CheckBoxNoModemProto->click();
    EXPECT_TRUE(page->SpinEditSendPeriod->isEnabled());
    retypeText(page->SpinEditSendPeriod, QStringLiteral("65536"));
    QTest::keyClick(page->SpinEditSendPeriod, Qt::Key_Return);
    // 65536 is one past the period's limit; the whole apply fails.
    EXPECT_EQ(h.errors().last(), QStringLiteral("Недопустимое значение поля \"Период отправки пакетов\": "
                                                "\"65536\"\r\nВозможные значения: 100..65535"));
    // The box before the refused period is not stored either.
    EXPECT_FALSE(d->NoModemProto());
    retypeText(page->SpinEditSendPeriod, QStringLiteral("900"));
    // Unticking again disables the field, yet the 900 typed into it is still stored.
    page->CheckBoxNoModemProto->click();
    page->RadioButtonReserveDisabled->click();
    EXPECT_FALSE(page->SpinEditReserveEnablePause->isEnabled());
    // Enter in the timeout field applies the page.
    QTest::keyClick(page->SpinEditTimeout, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(d->PacketSendPeriod(), 900u);
    EXPECT_FALSE(d->NoModemProto());
    EXPECT_FALSE(d->ReserveSlave());
    EXPECT_FALSE(d->ReserveMaster());

    // Entering the pause marks the page modified even without a change.
    page->Pages->setCurrentWidget(page->TabSheet3);
    // The role change is applied at once, so the page is clean before the focus below.
    page->RadioButtonReserveMaster->click();
    EXPECT_TRUE(h.Apply());
    // Focus alone, with nothing typed, marks the page modified.
    page->SpinEditReserveEnablePause->setFocus();
    EXPECT_TRUE(h.modified());
}

} // namespace

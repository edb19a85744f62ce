/*
 * Drives a Kompas device's additional-settings dialog and its PU-NU dialog with real clicks and
 * keys, against one device of a TTervix controller. The additional dialog loads TU-to-TS links, TS
 * inversions and flags from the device. It checks each cell as it is left and again on OK, and
 * writes back only through StoreDevice. The PU-NU dialog stores its rows into the device's
 * KPNUInfo when Button2 accepts. Boxes and error messages are recorded, so each test compares what
 * was reported since a saved count.
 */
#include "pages/formtuforpunu.h"
#include "pages/kompasdeviceadditionaldialog.h"

#include "editor/gridframe.h"
#include "model/kompas.h"
#include "model/tervix.h"
#include "support/messageboxanswerer.h"
#include "support/pageharness.h"
#include "gridtyping.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KompasDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts from one freshly added device of the controller's Kompas driver.
        device = controller.Kompas().Devices().Add();
        boxes.allowUnanswered();
    }

    TTervix controller{nullptr};
    TKompasDevice* device = nullptr;
    MessageBoxAnswerer boxes;
    ExceptionRecorder errors;
};

// Shown and active, so that keys and the focus reach its controls.
void showActive(QWidget& dialog)
{
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Cells without an item read as empty strings, so whole rows compare as lists of equal length.
QStringList rowTexts(const QTableWidget* grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid->columnCount(); ++col)
        texts << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
    return texts;
}

TEST_F(KompasDialogsTest, TuLinksShowAsNumbersOrGroupsAndOkStoresEightPerGroup)
{
    // Two TU groups give 16 links in two rows of eight. Links past the nine given show empty, so
    // 12 stands alone in row 1.
    device->SetNumGroupsTu(2);
    device->Controls().SetValues({1, 2, 3, 4, 5, 6, 7, 8, 12});
    TKompasDeviceAdditionalDialog dialog;
    dialog.LoadDevice(*device);
    showActive(dialog);
    EXPECT_EQ(rowTexts(dialog.TuGrid, 1), (QStringList{"12", "", "", "", "", "", "", ""}));
    QTest::mouseClick(dialog.ShowGroupsCheck, Qt::LeftButton, {},
                      QPoint(6, dialog.ShowGroupsCheck->height() / 2));
    // In group notation a link n shows as group (n-1)/8+1 and channel (n-1)%8+1: 8 gives 1.8, 12
    // gives 2.4 and 9 gives 2.1.
    EXPECT_EQ(rowTexts(dialog.TuGrid, 0)[7], QStringLiteral("1.8"));
    EXPECT_EQ(rowTexts(dialog.TuGrid, 1)[0], QStringLiteral("2.4"));
    EXPECT_EQ(dialog.FormatTuLink(9), QStringLiteral("2.1"));

    // Typed 3.1 means (3-1)*8+1 = 17.
    typeCell(dialog.TuGrid, 1, 1, QStringLiteral("3.1"), true);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.StoreDevice(*device);
    // Sixteen values: the nine loaded, the typed 17, and zeros for the empty cells.
    EXPECT_EQ(device->Controls().Values(),
              (std::vector<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 12, 17, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(KompasDialogsTest, ABadLinkKeepsItsCellAndOkStoresNothing)
{
    struct Case
    {
        QString typed;
        QString error;
    };
    // Each text fails at a different check: channel outside 1..8, group 0, a non-number, or a link
    // past the 16 TS objects. 268435457.1 gives 268435456*8+1 = 2147483649, beyond 32 bits, and
    // still gets the range message rather than a wrapped value.
    const Case cases[] = {
        {QStringLiteral("3.9"), QStringLiteral("Неверный номер канала 9")},
        {QStringLiteral("0.5"), QStringLiteral("Неверный номер группы 0")},
        {QStringLiteral("2.x"), QStringLiteral("'x' is not a valid integer value")},
        // Only the device's own 16 TS objects can be linked: the file holds no others.
        {QStringLiteral("3.1"),
         QStringLiteral("Недопустимое значение поля \"Связь объектов ТУ с ТС\": \"3.1\"\r\n"
                        "Возможные значения: 0..16")},
        {QStringLiteral("17"),
         QStringLiteral("Недопустимое значение поля \"Связь объектов ТУ с ТС\": \"17\"\r\n"
                        "Возможные значения: 0..16")},
        {QStringLiteral("-1"),
         QStringLiteral("Недопустимое значение поля \"Связь объектов ТУ с ТС\": \"-1\"\r\n"
                        "Возможные значения: 0..16")},
        {QStringLiteral("268435457.1"),
         QStringLiteral("Недопустимое значение поля \"Связь объектов ТУ с ТС\": \"268435457.1\"\r\n"
                        "Возможные значения: 0..16")},
    };
    // Two TS groups make 16 TS objects, hence the range 0..16 in the messages.
    device->SetNumGroupTS(2);
    device->SetNumGroupsTu(1);
    device->Controls().SetValues({4});
    device->TSInversions().SetValues({1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh dialog per case, so a refused cell from the previous case cannot linger.
        TKompasDeviceAdditionalDialog dialog;
        dialog.LoadDevice(*device);
        showActive(dialog);
        // Errors from earlier cases are sliced off by this count.
        const int before = int(errors.messages().size());
        // The editor opens as the cell becomes current; typed text goes into the cell at once.
        dialog.TuGrid->setFocus();
        dialog.TuGrid->setCurrentCell(0, 2);
        retypeText(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(dialog.TuGrid->item(0, 2)->text(), c.typed);
        // Leaving the cell is refused.
        dialog.TuGrid->setCurrentCell(0, 5);
        EXPECT_EQ(dialog.TuGrid->currentColumn(), 2);
        EXPECT_EQ(errors.messages().mid(before), QStringList{c.error});
        // OK too: the dialog stays open and the device keeps its links.
        dialog.TuGrid->item(0, 0)->setText(QString());
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        // OK repeats the same check and so gives the same message a second time.
        EXPECT_EQ(errors.messages().mid(before), (QStringList{c.error, c.error}));
        EXPECT_EQ(device->Controls().Values(), std::vector<qint32>{4});
    }
}

TEST_F(KompasDialogsTest, ABadLinkKeepsTheNotationAsItWas)
{
    device->SetNumGroupsTu(1);
    // The middle zero shows as an empty cell, which the test then overwrites with 2.0.
    device->Controls().SetValues({9, 0, 12});
    TKompasDeviceAdditionalDialog dialog;
    dialog.LoadDevice(*device);
    showActive(dialog);
    dialog.TuGrid->item(0, 1)->setText(QStringLiteral("2.0"));
    QTest::mouseClick(dialog.ShowGroupsCheck, Qt::LeftButton, {},
                      QPoint(6, dialog.ShowGroupsCheck->height() / 2));
    // Switching to group notation checks every cell first. Channel 0 stops it, the box returns to
    // unchecked and no cell is rewritten, so 9 stays 9 instead of becoming 2.1.
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("Неверный номер канала 0")});
    EXPECT_FALSE(dialog.ShowGroupsCheck->isChecked());
    EXPECT_EQ(rowTexts(dialog.TuGrid, 0).mid(0, 3), (QStringList{"9", "2.0", "12"}));
}

TEST_F(KompasDialogsTest, InversionsAreMarkedByDoubleClickOrSpaceAndFlagsKeepThePageFlag)
{
    device->SetNumGroupTS(2);
    // With these two flags set the TU grid is expected to be disabled.
    device->SetFlags(TKompasFlags((1u << KompasFlagKpPuNu) | (1u << KompasFlagPunu)));
    TKompasDeviceAdditionalDialog dialog;
    dialog.LoadDevice(*device);
    showActive(dialog);
    QTableWidget* grid = dialog.TsInversionGrid;
    EXPECT_FALSE(dialog.TuGrid->isEnabled());
    // The single click selects the cell and the double click toggles it. An inversion is indexed
    // row*8+col, so (1,0) and (1,7) are objects 8 and 15.
    for (int col : {0, 7}) {
        const QPoint at = grid->visualItemRect(grid->item(1, col)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("  *  "));
    // Space toggles every selected cell on its own.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    grid->setFocus();
    // Column 0 of both rows is selected: (0,0) gains the mark while (1,0), marked before, loses
    // it.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("  *  "));
    EXPECT_EQ(grid->item(1, 0)->text(), QString());
    // A second Space reverses both, so only objects 8 and 15 stay marked.
    QTest::keyClick(grid, Qt::Key_Space);

    QTest::mouseClick(dialog.NoTsArrayCheck, Qt::LeftButton, {},
                      QPoint(6, dialog.NoTsArrayCheck->height() / 2));
    // PunuCheck becomes disabled, but its flag is still kept in what is stored.
    EXPECT_FALSE(dialog.PunuCheck->isEnabled());
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    dialog.StoreDevice(*device);
    EXPECT_EQ(device->TSInversions().Values(), (std::vector<qint32>{8, 15}));
    EXPECT_EQ(device->Flags(),
              TKompasFlags((1u << KompasFlagKpPuNu) | (1u << KompasFlagPunu) | (1u << KompasFlagNoTsArray)));
    // With no TU groups one empty row is still stored.
    EXPECT_EQ(device->Controls().Count(), 8);
}

class PuNuDialogTest : public KompasDialogsTest
{
protected:
    // Sets the row count first and then each cell; SetCell takes the column before the row.
    void fill(TFormTUForPUNU& dialog, const std::vector<QStringList>& rows)
    {
        dialog.GridFrame->SetRowCount(int(rows.size()));
        for (int row = 0; row < int(rows.size()); ++row)
            for (int col = 0; col < rows[size_t(row)].size(); ++col)
                dialog.GridFrame->SetCell(col, row, rows[size_t(row)][col]);
    }
};

TEST_F(PuNuDialogTest, EveryCheckNamesItsCellAndKeepsTheDialogOpen)
{
    struct Case
    {
        QStringList row;
        QString message;
        int col;
    };
    // %1 is the column's name and %2 its upper bound; the lower bound is 1 for every column.
    const QString range =
        QStringLiteral("Ошибка: поле \"%1\" имеет некорректное значение\r\nВозможные значения: 1..%2");
    // Columns 0..7 are TU channel, channel count, three PU-NU hosts, direction, KP address and KP
    // TU channel. Hosts must be filled left to right, and the cursor goes to the empty host that
    // breaks the order.
    const Case cases[] = {
        {{"1", "x", "", "", "", "1", "1", "1"}, QStringLiteral("Текст \"x\" не является числом"), 1},
        {{"1", "1", "", "2", "", "1", "1", "1"},
         QStringLiteral("Ошибка: поле ПУ-НУ 2 заполнено, а ПУ-НУ 1 - нет"),
         2},
        {{"1", "1", "1", "", "2", "1", "1", "1"},
         QStringLiteral("Ошибка: поле ПУ-НУ 3 заполнено, а ПУ-НУ 2 - нет"),
         3},
        {{"1", "1", "5", "", "", "1", "1", "1"}, range.arg("ПУ-НУ", "4"), 2},
        {{"601", "1", "", "", "", "1", "1", "1"}, range.arg("Канал ТУ", "600"), 0},
        {{"1", "101", "", "", "", "1", "1", "1"}, range.arg("Число каналов", "100"), 1},
        {{"1", "1", "", "", "", "", "1", "1"}, range.arg("Направление", "4"), 5},
        {{"1", "1", "", "", "", "1", "256", "1"}, range.arg("Адрес КП", "255"), 6},
        {{"1", "1", "", "", "", "1", "1", "0"}, range.arg("Канал ТУ для КП", "255"), 7},
        // The KP's channel is one byte in the controller's file.
        {{"1", "1", "", "", "", "1", "1", "300"}, range.arg("Канал ТУ для КП", "255"), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TFormTUForPUNU dialog;
        dialog.LoadDevice(device);
        showActive(dialog);
        // Row 0 is always valid, so the error and the cursor land on row 1.
        fill(dialog, {{"1", "1", "", "", "", "1", "1", "1"}, c.row});
        const size_t before = boxes.requests().size();
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().back().text, c.message);
        EXPECT_EQ(boxes.requests().back().icon, QMessageBox::Critical);
        EXPECT_EQ(dialog.GridFrame->GetCurrentRow(), 1);
        EXPECT_EQ(dialog.GridFrame->Grid()->currentColumn(), c.col);
        EXPECT_TRUE(dialog.isVisible());
        // A refused OK stores no row at all.
        EXPECT_EQ(device->KPNUInfo().Count(), 0);
    }
}

TEST_F(PuNuDialogTest, ValidRowsAreStoredAsTheDeviceKeepsThemAndShownBackTheSame)
{
    TFormTUForPUNU dialog;
    dialog.LoadDevice(device);
    showActive(dialog);
    EXPECT_EQ(dialog.GridFrame->GetTitle(1, 1), QStringLiteral("    каналов"));
    EXPECT_EQ(dialog.GridFrame->GetTitle(0, 0), QStringLiteral("  Канал ТУ"));
    // Host cells are stored one lower, and a blank or empty host as -1. Direction 1 is stored as 0
    // and 4 as 3, and the all-empty middle row is skipped.
    fill(dialog, {{"5", "3", "1", "2", "  ", "1", "7", "9"},
                  {"", "", "", "", "", "", "", ""},
                  {"600", "100", "4", "", "", "4", "255", "255"}});
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(device->KPNUInfo().Count(), 2);
    const TKompasKPNUInfoItem& first = *device->KPNUInfo().Items(0);
    EXPECT_EQ(first.TUChannel(), 5);
    EXPECT_EQ(first.ChannelCount(), 3);
    EXPECT_EQ(first.Host1(), 0);
    EXPECT_EQ(first.Host2(), 1);
    EXPECT_EQ(first.Host3(), -1);
    EXPECT_EQ(first.Dir1(), 0);
    EXPECT_EQ(first.KPAddress(), 7);
    EXPECT_EQ(first.KPTUChannel(), 9);
    // Items(1) is the third grid row, because the empty row was not stored.
    EXPECT_EQ(device->KPNUInfo().Items(1)->Dir1(), 3);

    TFormTUForPUNU again;
    again.LoadDevice(device);
    // Read back, hosts and direction show one higher again, and the blank host shows as empty.
    EXPECT_EQ(rowTexts(again.GridFrame->Grid(), 0), (QStringList{"5", "3", "1", "2", "", "1", "7", "9"}));

    // Emptied completely: nothing left.
    fill(again, {{"", "", "", "", "", "", "", ""}});
    showActive(again);
    QTest::mouseClick(again.Button2, Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(device->KPNUInfo().Count(), 0);
}

} // namespace

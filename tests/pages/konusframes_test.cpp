// The Konus common, device and PU-PU pages driven through the page harness: typing into their fields
// and tables, Apply, Enter and the radio channel of the common settings.

#include "app/trxkinds.h"
#include "editor/gridframe.h"
#include "model/konus.h"
#include "pages/konuscmnframe.h"
#include "pages/konusframe.h"
#include "pages/konuspupuframe.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Presses the left button with no modifier keys at a point 4 pixels in from the button's left edge
// and halfway down its height.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Clear runs first, so cells that a shorter row does not reach are left as Clear leaves them; an
// empty vector gives a table of zero rows. SetCell takes the column before the row.
void fillRows(TGridFrame* grid, const std::vector<QStringList>& rows)
{
    grid->Clear();
    grid->SetRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row)
        for (int col = 0; col < rows[size_t(row)].size(); ++col)
            grid->SetCell(col, row, rows[size_t(row)][col]);
}

// Each test gets new members: konus is the first device of devices, and pupu stands apart from it.
class KonusPagesTest : public ::testing::Test
{
protected:
    TKonusDevices devices;
    // devices is declared above this line, so it is already constructed when this initializer adds
    // the device to it.
    TKonus* konus = devices.Add();
    TKonusPuPu pupu;
    // h is declared last, so it is destroyed first, while the objects its pages are bound to still
    // exist.
    PageHarness h;
};

// With the radio channel off, the common page shows the stored active level 5 as "1". It disables
// the radio controls, but the TS box keeps its checked state.
TEST_F(KonusPagesTest, CommonPageStoresDisabledValuesAndShowsTheActiveLevelAsABit)
{
    devices.SetUseRadio(false);
    devices.SetRTSActiveValue(5);
    devices.SetRTSPause(40);
    devices.SetTsRadioEnabled(true);
    devices.SetTsRadioAddr(9000);
    auto* page = h.Bind<TKonusCmnFrame>(TrxKind::KonusRoot, &devices);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SpinEditActiveState->Text(), QStringLiteral("1"));
    EXPECT_FALSE(page->SpinEditActiveState->isEnabled());
    EXPECT_FALSE(page->SpinEditTransmitPause->isEnabled());
    EXPECT_FALSE(page->CheckBoxRadioTSEnabled->isEnabled());
    EXPECT_TRUE(page->CheckBoxRadioTSEnabled->isChecked());
    EXPECT_FALSE(page->SpinEditRadioTSAddr->isEnabled());

    // Enter does nothing while nothing changed.
    page->SpinEditActiveState->setFocus();
    // Nothing has been edited yet, so Return stores nothing and the level stays 5.
    QTest::keyClick(page->SpinEditActiveState, Qt::Key_Return);
    EXPECT_EQ(devices.RTSActiveValue(), 5);

    // One click makes the page modified, and Return then applies it, which clears the modified
    // flag.
    click(page->CheckBoxListenOnIEC104);
    EXPECT_TRUE(h.modified());
    QTest::keyClick(page->SpinEditActiveState, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    // Shown as 1 and left so: the level held stays.
    EXPECT_EQ(devices.RTSActiveValue(), 5);
    // The disabled controls hand back the values they loaded, so the pause, the TS flag and the TS
    // address are stored unchanged.
    EXPECT_EQ(devices.RTSPause(), 40u);
    EXPECT_TRUE(devices.TsRadioEnabled());
    EXPECT_EQ(devices.TsRadioAddr(), 9000u);
    EXPECT_FALSE(devices.UseRadio());
    EXPECT_TRUE(devices.ListenOnIec104());

    // The radio channel switches its controls on; the TS address follows its own box as well.
    click(page->CheckBoxUseRadio);
    // Once UseRadio is checked, the pause and the TS address are enabled again. The TS address
    // still depends on its own box, as the next click shows.
    EXPECT_TRUE(page->SpinEditTransmitPause->isEnabled());
    EXPECT_TRUE(page->SpinEditRadioTSAddr->isEnabled());
    click(page->CheckBoxRadioTSEnabled);
    EXPECT_FALSE(page->SpinEditRadioTSAddr->isEnabled());
    // Typing 0 replaces the held level 5, so apply stores 0.
    retypeText(page->SpinEditActiveState, QStringLiteral("0"));
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(devices.UseRadio());
    EXPECT_EQ(devices.RTSActiveValue(), 0);
    EXPECT_FALSE(devices.TsRadioEnabled());

    // From 0, an active level chosen is the level 1 the spin shows.
    retypeText(page->SpinEditActiveState, QStringLiteral("1"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(devices.RTSActiveValue(), 1);
}

// Each case fills the TS table with rows of block and IEC address, fills the TU table, and names
// the expected error. An empty error means the apply must pass.
TEST_F(KonusPagesTest, DeviceBlockCellsAreCheckedBeforeAnythingIsStored)
{
    struct Case
    {
        std::vector<QStringList> ts;
        std::vector<QStringList> tu;
        QString error; // empty: stored
    };
    // The cases probe the bounds: 16777199 is the highest IEC address that passes and 16777200
    // fails; TU blocks start at 20, so 19 fails; 256 is one past the block range. " 7a" fails as
    // an IEC address even with its leading space, and its error names row 1 of the TU table.
    const Case cases[] = {
        {{{"0", "1"}}, {{"20", "16777199"}}, {}},
        {{{"0", "1"}},
         {{"20", "5"}, {"19", "6"}},
         "Ошибка: строка 2, некорректно заполнено поле \"№ блока ТУ\": \"19\"\r\nУкажите число от 20 до 255"},
        {{{"3", "16777200"}},
         {},
         "Ошибка: строка 1, некорректно заполнено поле \"Адрес МЭК\": \"16777200\"\r\nУкажите число от 0 до "
         "16777199"},
        {{{"256", "1"}},
         {},
         "Ошибка: строка 1, некорректно заполнено поле \"№ блока\": \"256\"\r\nУкажите число от 0 до 255"},
        {{{"1", "1"}},
         {{"20", " 7a"}},
         "Ошибка: строка 1, некорректно заполнено поле \"Адрес МЭК\": \" 7a\"\r\nУкажите число от 0 до "
         "16777199"},
    };
    // Every case starts from empty tables and KpAddr 1, then types 7. A refused apply can
    // therefore be seen leaving KpAddr at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        konus->TSGroups().Clear();
        konus->TUGroups().Clear();
        konus->SetKpAddr(1);
        auto* page = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
        ASSERT_TRUE(page);
        // The KpAddr spin sits on a tab that must be shown before it can be typed into.
        showTabOf(page->Pages, page->SpinEditKpAddr);
        retypeText(page->SpinEditKpAddr, QStringLiteral("7"));
        fillRows(page->GridTsGroup, c.ts);
        fillRows(page->GridFrameTu, c.tu);
        // Apply returns true exactly for the case with no expected error.
        const bool stored = h.Apply();
        EXPECT_EQ(stored, c.error.isEmpty());
        if (stored) {
            EXPECT_EQ(konus->KpAddr(), 7);
            ASSERT_EQ(konus->TUGroups().Count(), 1);
            EXPECT_EQ(konus->TUGroups()[0]->GrpNum(), 20);
            EXPECT_EQ(konus->TUGroups()[0]->IecAddr(), 16777199u);
            EXPECT_EQ(konus->TSGroups()[0]->GrpNum(), 0);
        } else {
            EXPECT_EQ(h.errors().last(), c.error);
            // Nothing of the page: neither a valid table nor the fields after the tables.
            EXPECT_EQ(konus->TSGroups().Count(), 0);
            EXPECT_EQ(konus->TUGroups().Count(), 0);
            EXPECT_EQ(konus->KpAddr(), 1);
        }
        // Cancel drops the page's edits before the next case binds the page again.
        h.Cancel();
    }
}

// Tab captions carry the row count only where the table has groups: "(1)" for one TS block and
// "(2)" for two TU blocks, while the empty TIT tab has no count.
TEST_F(KonusPagesTest, DeviceLoadsCaptionsAndServiceAddressesAndAppliesOnEnterInATable)
{
    konus->TSGroups().Add()->SetGrpNum(4);
    konus->TUGroups().Add()->SetGrpNum(21);
    konus->TUGroups().Add()->SetGrpNum(22);
    konus->SetDgmCounterIecAddr(300);
    auto* page = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
    ASSERT_TRUE(page);
    QStringList captions;
    for (int i = 0; i < page->Pages->count(); ++i)
        captions << page->Pages->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Протокол Конус", "Блоки ТС (1)", "Блоки ТИТ", "Телеуправление (2)",
                                     "Дополнительно"}));
    // Service address row 0 shows "не назначен", and row 1 shows the DgmCounter address 300.
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("не назначен"));
    EXPECT_EQ(page->SvcGrid->CellText(1), QStringLiteral("300"));

    // Enter in an open cell editor stores what was typed; Down on the last row adds none.
    showTabOf(page->Pages, page->GridFrameTu);
    // typeCell takes the row before the column, so this sets the IEC address of the second TU row
    // to 4500.
    typeCell(page->GridFrameTu->Grid(), 1, 1, QStringLiteral("4500"));
    QTest::keyClick(page->GridFrameTu->Grid(), Qt::Key_Down);
    EXPECT_EQ(page->GridFrameTu->GetRowCount(), 2);
    // The trailing true ends the edit with Enter, which applies the whole page. Both cells of row
    // 1 are stored and the page is no longer modified.
    typeCell(page->GridFrameTu->Grid(), 1, 0, QStringLiteral("30"), true);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(konus->TUGroups()[1]->GrpNum(), 30);
    EXPECT_EQ(konus->TUGroups()[1]->IecAddr(), 4500u);

    // Service addresses come after the tables and fields: a bad one leaves those unstored too.
    showTabOf(page->Pages, page->SvcGrid);
    // The upper-case spelling of "не назначен" raises no error of its own.
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("НЕ НАЗНАЧЕН"));
    // "-5" is not what stops the apply: once the page is applied, DgmCounter holds 0.
    typeCell(page->SvcGrid, 1, 1, QStringLiteral("-5"));
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("12x"));
    // This TS cell change is part of the refused apply, so the group keeps its IEC address of 1.
    page->GridTsGroup->SetCell(1, 0, QStringLiteral("77"));
    EXPECT_FALSE(h.Apply());
    // The one error recorded is for "12x", the error counter's cell.
    EXPECT_EQ(h.errors().last(), QStringLiteral("'12x' is not a valid integer value"));
    EXPECT_EQ(konus->TSGroups()[0]->IecAddr(), 1u);
    EXPECT_EQ(konus->DgmCounterIecAddr(), 300u);
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("12"), true);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(konus->TSGroups()[0]->IecAddr(), 77u);
    EXPECT_EQ(konus->DgmCounterIecAddr(), 0u);
    EXPECT_EQ(konus->ErrCounterIecAddr(), 12u);
}

// Over the radio channel the device page shows the modem protocol off and cannot change it: a device read
// back so keeps its option; switching the channel on, on the common page, is what turns it off.
TEST_F(KonusPagesTest, ModemProtocolIsTurnedOffBySwitchingTheRadioChannelOn)
{
    // A second device shows that switching the channel on changes every device, not only the bound
    // one.
    TKonus* second = devices.Add();
    konus->SetDisableModemProto(true);
    second->SetDisableModemProto(true);
    devices.SetUseRadio(true);
    auto* page = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
    ASSERT_TRUE(page);
    // With the radio channel on, the box is shown unchecked and disabled even though the device
    // has the option set.
    EXPECT_FALSE(page->CheckBoxNoModemProto->isChecked());
    EXPECT_FALSE(page->CheckBoxNoModemProto->isEnabled());
    EXPECT_FALSE(page->LabelModemOfByRadio->isHidden());
    EXPECT_EQ(page->LabelModemOfByRadio->text(), QStringLiteral("(отключено из-за радиоканала)"));
    // Applying another field leaves the option true, so the disabled box's unchecked state is not
    // written back.
    retypeText(page->SpinEditTimeout, QStringLiteral("3000"));
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(konus->DisableModemProto());
    EXPECT_EQ(konus->ReceiveTimeout(), 3000);

    // The common page applied with the channel as it was leaves the devices' option alone.
    auto* common = h.Bind<TKonusCmnFrame>(TrxKind::KonusRoot, &devices);
    ASSERT_TRUE(common);
    // Applying an unrelated change on the common page, with UseRadio as loaded, keeps the option.
    click(common->CheckBoxListenOnIEC104);
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(konus->DisableModemProto());

    // Switched off and on again: every device does without the modem protocol then.
    click(common->CheckBoxUseRadio);
    // Switching the channel off keeps the option true on apply.
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(konus->DisableModemProto());
    // Switching the channel back on and applying clears the option on both devices.
    click(common->CheckBoxUseRadio);
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(devices.UseRadio());
    EXPECT_FALSE(konus->DisableModemProto());
    EXPECT_FALSE(second->DisableModemProto());

    // Without the radio channel the box is the device's own again.
    devices.SetUseRadio(false);
    konus->SetDisableModemProto(true);
    // Binding the page again after the model change makes it show the device's own true value and
    // hide the radio label.
    page = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
    EXPECT_TRUE(page->CheckBoxNoModemProto->isChecked());
    EXPECT_TRUE(page->CheckBoxNoModemProto->isEnabled());
    EXPECT_TRUE(page->LabelModemOfByRadio->isHidden());
    click(page->CheckBoxNoModemProto);
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(konus->DisableModemProto());
}

// Each case names a spin by object name, a value one past the range its message gives, and that
// message.
TEST_F(KonusPagesTest, DeviceRefusesTimesTheFilesCannotHold)
{
    struct Case
    {
        const char* spin;
        QString text;
        QString error;
    };
    const Case cases[] = {
        {"SpinEditTimeout", "65536",
         "Недопустимое значение поля \"Таймаут ответа\": \"65536\"\r\nВозможные значения: 100..65535"},
        {"SpinEditLinkTimeout", "70000",
         "Недопустимое значение поля \"Таймаут связи\": \"70000\"\r\nВозможные значения: 5..65535"},
        {"SpinEditDataTopicalTime", "4294968",
         "Недопустимое значение поля \"Период деградации данных\": \"4294968\"\r\nВозможные значения: "
         "5..4294967"},
    };
    auto* page = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spin);
        // The spin is looked up by its object name on the bound page.
        auto* spin = h.find<VclSpinEdit>(QString::fromLatin1(c.spin));
        retypeText(spin, c.text);
        // Return with a value out of range records the error and leaves the page modified. Cancel
        // then clears the edit before the next case.
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(h.errors().last(), c.error);
        h.Cancel();
    }
    // No refused value reached the device, so all three times keep the values they had before the
    // page was bound.
    EXPECT_EQ(konus->ReceiveTimeout(), 1000);
    EXPECT_EQ(konus->LinkTimeout(), 300);
    EXPECT_EQ(konus->DataTopicalTime(), 300u);
}

// A PuPu group stores start plus count times 256 in GrpNum: start 10 with count 3 gives 10 + 3·256
// = 778.
TEST_F(KonusPagesTest, PuPuWordGroupsPackStartAndCountIntoOneNumber)
{
    auto* page = h.Bind<TKonusPuPuFrame>(TrxKind::KonusPuPu, &pupu);
    ASSERT_TRUE(page);
    showTabOf(page->Pages, page->GridTsGroup);
    typeCell(page->GridTsGroup->Grid(), 0, 0, QStringLiteral("10"));
    typeCell(page->GridTsGroup->Grid(), 0, 1, QStringLiteral("3"));
    typeCell(page->GridTsGroup->Grid(), 0, 2, QStringLiteral("500"), true);
    EXPECT_FALSE(h.modified());
    ASSERT_EQ(pupu.TSGroups().Count(), 1);
    EXPECT_EQ(pupu.TSGroups()[0]->GrpNum(), 778);
    EXPECT_EQ(pupu.TSGroups()[0]->IecAddr(), 500u);

    // A TIT group whose IEC address is 0 is shown as "не назначен" in the table's third column.
    pupu.TITGroups().Add()->SetIecAddr(0);
    page = h.Bind<TKonusPuPuFrame>(TrxKind::KonusPuPu, &pupu);
    EXPECT_EQ(page->Pages->tabText(1), QStringLiteral("Группы ТС (1)"));
    EXPECT_EQ(page->Pages->tabText(2), QStringLiteral("Группы ТИТ (1)"));
    // On loading, GrpNum 778 is split back into start 10 and count 3.
    EXPECT_EQ(page->GridTsGroup->GetCell(0, 0), QStringLiteral("10"));
    EXPECT_EQ(page->GridTsGroup->GetCell(1, 0), QStringLiteral("3"));
    EXPECT_EQ(page->GridTitGroup->GetCell(2, 0), QStringLiteral("не назначен"));

    struct Case
    {
        QStringList row;
        QString error;
    };
    // Here "не назначен" and 0 are refused as IEC addresses, because the range starts at 1. Count
    // runs from 1 to 8 and start from 0 to 255.
    const Case cases[] = {
        {{"1", "1", "не назначен"},
         "Ошибка: строка 1, некорректно заполнено поле \"Адрес МЭК\": \"не назначен\"\r\nУкажите число от 1 "
         "до "
         "16777207"},
        {{"1", "1", "0"},
         "Ошибка: строка 1, некорректно заполнено поле \"Адрес МЭК\": \"0\"\r\nУкажите число от 1 до "
         "16777207"},
        {{"1", "9", "5"},
         "Ошибка: строка 1, некорректно заполнено поле \"Кол-во\": \"9\"\r\nУкажите число от 1 до 8"},
        {{"256", "1", "5"},
         "Ошибка: строка 1, некорректно заполнено поле \"Старт\": \"256\"\r\nУкажите число от 0 до 255"},
    };
    // Each case also edits the timeout and the TS row's IEC address. The refused apply must store
    // neither of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        showTabOf(page->Pages, page->SpinEditTimeout);
        retypeText(page->SpinEditTimeout, QStringLiteral("2500"));
        fillRows(page->GridTitGroup, {c.row});
        page->GridTsGroup->SetCell(2, 0, QStringLiteral("600"));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.error);
        EXPECT_EQ(pupu.TSGroups()[0]->IecAddr(), 500u);
        EXPECT_NE(pupu.ReceiveTimeout(), 2500);
        h.Cancel();
    }
    // The upper bounds 255, 8 and 16777207 all pass. Return in the link timeout applies the page
    // and packs 255 + 8·256 = 2303.
    fillRows(page->GridTitGroup, {{"255", "8", "16777207"}});
    retypeText(page->SpinEditLinkTimeout, QStringLiteral("65535"));
    QTest::keyClick(page->SpinEditLinkTimeout, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(pupu.TITGroups()[0]->GrpNum(), 255 + 8 * 256);
    EXPECT_EQ(pupu.LinkTimeout(), 65535);
}

// 256 rows, one more than the limit, are refused with a message that names the table. The PuPu TIT
// table and the device TU table are both checked.
TEST_F(KonusPagesTest, TablesOfMoreThan255RowsAreRefused)
{
    auto* page = h.Bind<TKonusPuPuFrame>(TrxKind::KonusPuPu, &pupu);
    ASSERT_TRUE(page);
    std::vector<QStringList> rows(256, QStringList{"1", "1", "1"});
    fillRows(page->GridTitGroup, rows);
    // The timeout edit is refused along with the table, so nothing is stored and the table stays
    // empty.
    retypeText(page->SpinEditTimeout, QStringLiteral("2500"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("Ошибка: в таблице \"Группы ТИТ\" больше 255 строк"));
    EXPECT_EQ(pupu.TITGroups().Count(), 0);
    // Cancel drops the PuPu edits before the device page is bound.
    h.Cancel();

    auto* device = h.Bind<TKonusFrame>(TrxKind::KonusPu, konus);
    ASSERT_TRUE(device);
    std::vector<QStringList> blocks(256, QStringList{"20", "1"});
    fillRows(device->GridFrameTu, blocks);
    retypeText(device->SpinEditTimeout, QStringLiteral("2500"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("Ошибка: в таблице \"Телеуправление\" больше 255 строк"));
    EXPECT_EQ(konus->TUGroups().Count(), 0);
}

} // namespace

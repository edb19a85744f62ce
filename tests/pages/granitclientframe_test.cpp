// The Granit device page driven through the page harness as a user would: typing into its edits and
// grids, clicking its boxes, radio buttons and tabs, applying with the button and with Enter.

#include "app/trxkinds.h"
#include "editor/addrmapframe.h"
#include "model/granit.h"
#include "pages/granitclientframe.h"
#include "pages/granitframe.h"
#include "pages/pagecontrols.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "granitpagetesting.h"
#include "gridtyping.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

void clickCell(QAbstractItemView* grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
}

// Keys go wherever the focus is, as they would for a user: to a cell editor once it opened.
void typeKeys(const QString& text)
{
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
    }
}

void pressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    QCoreApplication::processEvents();
}

QString cellText(const QTableWidget* grid, int column)
{
    return grid->item(1, column)->text();
}

class GranitClientFrameTest : public ::testing::Test
{
protected:
    TGranitClientFrame* bind()
    {
        page = h.Bind<TGranitClientFrame>(TrxKind::GranitPU, client);
        return page;
    }
    void showTab(QWidget* tab)
    {
        QTabWidget* pages = page->Pages;
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                          pages->tabBar()->tabRect(pages->indexOf(tab)).center());
        QCoreApplication::processEvents();
    }
    QString hint() const { return page->FGroupHint->isHidden() ? QString() : page->FGroupHint->text(); }

    TGranitClients clients;
    TGranitClient* client = clients.Add();
    PageHarness h;
    TGranitClientFrame* page = nullptr;
};

TEST_F(GranitClientFrameTest, HexFramingTextsAreCheckedBeforeAnythingIsStored)
{
    client->SetMeandrIn(QStringLiteral("55"));
    client->SetMeandrInEmpty(false);
    client->SetMeandrOutEmpty(true);
    client->SetMessPreamble(QStringLiteral("FFF"));
    client->SetMessPreambleEmpty(false);
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->EditMeandrIn->text(), QStringLiteral("55"));
    EXPECT_EQ(page->EditMeandrOut->text(), QString());
    EXPECT_EQ(page->EditPreamble->text(), QStringLiteral("0FFF"));

    struct Case
    {
        const char* field;
        QString typed;
        QString shown;
        bool red;
        QString error;
    };
    const QString longHex(511, u'a');
    const Case cases[] = {
        {"EditMeandrOut", QStringLiteral("0aag"), QStringLiteral("0AAG"), true,
         QStringLiteral(
             "Указан неверный исходящий меандр '0AAG'. Введите число в формате Hex (пример: 0AAA)")},
        {"EditMeandrIn", QStringLiteral("1 2"), QStringLiteral("1 2"), true,
         QStringLiteral("Указан неверный входящий меандр '1 2'. Введите число в формате Hex (пример: 0AAA)")},
        {"EditPreamble", QStringLiteral("x"), QStringLiteral("X"), true,
         QStringLiteral("Указана неверная преамбула 'X'. Введите число в формате Hex (пример: 0AAA)")},
        // 511 digits take 256 bytes, one more than the controller file can count.
        {"EditMeandrIn", longHex, longHex.toUpper(), false,
         QStringLiteral("Поле \"Меандр входящий (Hex)\" длиннее 510 шестнадцатеричных цифр")},
        // Of a long wrong text the message quotes the start.
        {"EditPreamble", QString(1000, u'g'), QString(1000, u'G'), true,
         QStringLiteral("Указана неверная преамбула '") + QString(60, u'G') +
             QStringLiteral("…'. Введите число в формате Hex (пример: 0AAA)")},
    };
    const quint8 address = client->Address();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* edit = h.find<QLineEdit>(QString::fromLatin1(c.field));
        retypeText(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(HasRedText(edit), c.red);
        retypeText(page->SpinEditAddr, QStringLiteral("77"));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.error);
        // The refused field is brought into sight.
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // Nothing stored, not even what comes before the framing texts.
        EXPECT_EQ(client->MeandrIn(), QStringLiteral("55"));
        EXPECT_TRUE(client->MeandrOutEmpty());
        EXPECT_EQ(client->Address(), address);
        h.Cancel();
    }

    // Blanks around the letters do not count; the stored form has whole bytes; an empty edit is empty.
    retypeText(page->EditMeandrIn, QStringLiteral(" aaa "));
    EXPECT_EQ(page->EditMeandrIn->text(), QStringLiteral(" AAA "));
    EXPECT_FALSE(HasRedText(page->EditMeandrIn));
    retypeText(page->EditMeandrOut, QString(510, u'F'));
    retypeText(page->EditPreamble, QString());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->MeandrIn(), QStringLiteral("0AAA"));
    EXPECT_FALSE(client->MeandrInEmpty());
    EXPECT_EQ(client->MeandrOut(), QString(510, u'F'));
    EXPECT_EQ(client->MessPreamble(), QString());
    EXPECT_TRUE(client->MessPreambleEmpty());
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->EditMeandrIn->text(), QStringLiteral("0AAA"));
    EXPECT_EQ(page->EditPreamble->text(), QString());
}

TEST_F(GranitClientFrameTest, WorkModeLoadsByItsBitsAndIsForcedByRetranslation)
{
    struct Case
    {
        quint32 flags;
        const char* checked;
    };
    const Case cases[] = {
        {0, "RadioButtonQueryState"},
        {TGranitClient::kDisableQuery, "RadioButtonDisableQuery"},
        {TGranitClient::kDisableQuery | TGranitClient::kQueryMeandr, "RadioButtonQueryMeandr"},
        {TGranitClient::kQueryMeandr | TGranitClient::kListen, "RadioButtonListen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        client->SetFlags(c.flags);
        ASSERT_TRUE(bind());
        for (QRadioButton* radio : {page->RadioButtonQueryState, page->RadioButtonQueryMeandr,
                                    page->RadioButtonDisableQuery, page->RadioButtonListen})
            EXPECT_EQ(radio->isChecked(), radio->objectName() == QString::fromLatin1(c.checked));
        // Listening has no poll periods of its own.
        const bool listen = c.flags & TGranitClient::kListen;
        EXPECT_EQ(page->CheckBoxEnablePoll->isEnabled(), !listen);
        EXPECT_EQ(page->CheckBoxEnableTitPoll->isEnabled(), !listen);
    }

    // Retranslation greys the modes and stores "no query", whatever stays checked.
    client->SetFlags(0);
    client->SetProto(3);
    ASSERT_TRUE(bind());
    click(page->RadioButtonQueryMeandr);
    page->ComboBoxProto->setFocus();
    QTest::keyClick(page->ComboBoxProto, Qt::Key_Down); // the last item: Ретрансляция МТК-30-1
    EXPECT_EQ(page->ComboBoxProto->currentText(), QStringLiteral("Ретрансляция МТК-30-1"));
    EXPECT_FALSE(page->RadioButtonQueryState->isEnabled());
    EXPECT_FALSE(page->RadioButtonQueryMeandr->isEnabled());
    EXPECT_FALSE(page->RadioButtonListen->isEnabled());
    EXPECT_TRUE(page->RadioButtonDisableQuery->isEnabled());
    EXPECT_TRUE(page->RadioButtonQueryMeandr->isChecked());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Proto(), 4);
    EXPECT_EQ(client->Flags() &
                  (TGranitClient::kQueryMeandr | TGranitClient::kDisableQuery | TGranitClient::kListen),
              TGranitClient::kDisableQuery);
    ASSERT_TRUE(bind());
    EXPECT_TRUE(page->RadioButtonDisableQuery->isChecked());
}

TEST_F(GranitClientFrameTest, PollingDisabledOnTheCommonPageForcesTheDevice)
{
    client->SetFlags(TGranitClient::kQueryMeandr);
    // The common page of the same controller: polling off for all devices.
    auto* common = h.Bind<TGranitFrame>(TrxKind::GranitRoot, &clients);
    ASSERT_TRUE(common);
    click(common->RadioButtonDisablePoll);
    EXPECT_TRUE(h.Apply());

    ASSERT_TRUE(bind());
    EXPECT_TRUE(page->RadioButtonDisableQuery->isChecked());
    EXPECT_FALSE(page->RadioButtonQueryMeandr->isEnabled());
    EXPECT_FALSE(page->CheckBoxEnablePoll->isEnabled());
    EXPECT_FALSE(page->SpinEditTitPollTime->isEnabled());
    EXPECT_EQ(page->GroupBoxWorkMode->title(), QStringLiteral("Режим работы*"));
    EXPECT_EQ(page->GroupBoxPoll->title(), QStringLiteral("Периоды запросов на обновление данных*"));
    EXPECT_FALSE(page->LabelDisabledPollInfo->isHidden());
    EXPECT_EQ(page->LabelDisabledPollInfo->text(),
              QStringLiteral("*некоторые настройки отключены, т.к. включена\n"
                             "  опция \"общий опрос для всех устройств\""));
    click(page->CheckBoxBytesRevers);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Flags() & (TGranitClient::kQueryMeandr | TGranitClient::kDisableQuery),
              TGranitClient::kDisableQuery);

    // Only a common poll: the periods are off, the work mode is the device's own.
    clients.SetMasterEmptyCommonPoll(false);
    clients.SetMasterCommonPollTS(true);
    clients.SetMasterCommonPollPeriod(240000);
    client->SetFlags(TGranitClient::kQueryMeandr);
    ASSERT_TRUE(bind());
    EXPECT_TRUE(page->RadioButtonQueryMeandr->isChecked());
    EXPECT_TRUE(page->RadioButtonQueryState->isEnabled());
    EXPECT_FALSE(page->CheckBoxEnablePoll->isEnabled());
    EXPECT_EQ(page->GroupBoxWorkMode->title(), QStringLiteral("Режим работы"));
    EXPECT_EQ(page->GroupBoxPoll->title(), QStringLiteral("Периоды запросов на обновление данных*"));
    EXPECT_FALSE(page->LabelDisabledPollInfo->isHidden());

    // Neither: no stars, no label.
    clients.SetMasterCommonPollTS(false);
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->GroupBoxPoll->title(), QStringLiteral("Периоды запросов на обновление данных"));
    EXPECT_TRUE(page->LabelDisabledPollInfo->isHidden());
    EXPECT_TRUE(page->CheckBoxEnablePoll->isEnabled());
}

TEST_F(GranitClientFrameTest, PollPeriodsLoadWithTheirUnitAndStoreMilliseconds)
{
    struct Case
    {
        quint32 ms;
        QString number;
        QString unit;
        bool checked;
        quint32 stored;
    };
    // A period of 0 shows the box off and stays 0, its flag as held.
    const Case cases[] = {
        {0, QStringLiteral("1"), QStringLiteral("секунда"), false, 0},
        {1500, QStringLiteral("1"), QStringLiteral("секунда"), true, 1500},
        {5400000, QStringLiteral("90"), QStringLiteral("минут"), true, 5400000},
        {7200000, QStringLiteral("2"), QStringLiteral("часа"), true, 7200000},
        {259200000, QStringLiteral("72"), QStringLiteral("часа"), true, 259200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        client->SetTSPollPeriod(c.ms);
        client->SetDisableTsPoll(false);
        ASSERT_TRUE(bind());
        EXPECT_EQ(page->SpinEditPollTime->Text(), c.number);
        EXPECT_EQ(page->ComboBoxTimeDiv->currentText(), c.unit);
        EXPECT_EQ(page->CheckBoxEnablePoll->isChecked(), c.checked);
        EXPECT_EQ(page->SpinEditPollTime->isEnabled(), c.checked);
        click(page->CheckBoxNoModemProto);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->TSPollPeriod(), c.stored);
        EXPECT_FALSE(client->DisableTsPoll());
    }

    // Minutes while the spin shows 5000 bring it to 1440.
    client->SetTITPollPeriod(5000000);
    client->SetDisableTITPoll(false);
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->SpinEditTitPollTime->Text(), QStringLiteral("5000"));
    page->ComboBoxTitTimeDiv->setFocus();
    QTest::keyClick(page->ComboBoxTitTimeDiv, Qt::Key_Down);
    EXPECT_EQ(page->SpinEditTitPollTime->Text(), QStringLiteral("1440"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->TITPollPeriod(), 1440u * 60000u);
}

TEST_F(GranitClientFrameTest, NumbersThatTheDeviceCannotHoldAreRefused)
{
    client->SetAddress(9);
    client->SetTITIecAddr(0);
    ASSERT_TRUE(bind());
    showTab(page->TabSheet4);
    struct Case
    {
        VclSpinEdit* spin;
        QString typed;
        QString error;
    };
    const Case cases[] = {
        {page->SpinEditAddr, QStringLiteral("256"),
         QStringLiteral(
             "Недопустимое значение поля \"Адрес устройства\": \"256\"\r\nВозможные значения: 0..255")},
        {page->SpinEditAddr, QStringLiteral("-1"),
         QStringLiteral(
             "Недопустимое значение поля \"Адрес устройства\": \"-1\"\r\nВозможные значения: 0..255")},
        // Seconds that the controller file holds as milliseconds in 32 bits.
        {page->SpinEditLinkTimeout, QStringLiteral("4294968"),
         QStringLiteral("Недопустимое значение поля \"Таймаут связи\": \"4294968\"\r\nВозможные значения: "
                        "5..4294967")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        retypeText(c.spin, c.typed);
        QTest::keyClick(c.spin, Qt::Key_Return);
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(h.errors().last(), c.error);
        // Nothing is stored, what comes before the bad value included.
        EXPECT_EQ(client->Address(), 9);
        retypeText(c.spin, QStringLiteral("100"));
    }
    QTest::keyClick(page->SpinEditLinkTimeout, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(client->Address(), 100);
    EXPECT_EQ(client->LinkTimeout(), 100u);

    // A checked start address must be greater than 0: a negative one is refused.
    showTab(page->TabSheet2);
    EXPECT_FALSE(page->SpinEditTitAddr->isEnabled());
    click(page->CheckBoxTitAddr);
    EXPECT_TRUE(page->SpinEditTitAddr->isEnabled());
    retypeText(page->SpinEditTitAddr, QStringLiteral("-5"));
    QTest::keyClick(page->SpinEditTitAddr, Qt::Key_Return);
    EXPECT_EQ(
        h.errors().last(),
        QStringLiteral("Недопустимое значение поля \"Адреса ТИТ начиная с\": \"-5\"\r\nВозможные значения: "
                       "0..4294967295"));
    EXPECT_EQ(client->TITIecAddr(), 0u);
    retypeText(page->SpinEditTitAddr, QStringLiteral("3000000000"));
    QTest::keyClick(page->SpinEditTitAddr, Qt::Key_Return);
    retypeText(page->SpinEditTitAddr, QStringLiteral("1000"));
    QTest::keyClick(page->SpinEditTitAddr, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(client->TITIecAddr(), 1000u);
    click(page->CheckBoxTitAddr);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->TITIecAddr(), 0u);
    h.Cancel();
    EXPECT_EQ(page->SpinEditTitAddr->Text(), QStringLiteral("1000"));
    EXPECT_FALSE(page->CheckBoxTitAddr->isChecked());
}

TEST_F(GranitClientFrameTest, TuTypeSetsAtMostOneOfItsBits)
{
    struct Case
    {
        quint32 flags;
        int item;
        quint32 stored;
    };
    const Case cases[] = {
        {0, 0, 0},
        {TGranitClient::kTuTwoStage, 1, TGranitClient::kTuTwoStage},
        {TGranitClient::kTuCode91, 2, TGranitClient::kTuCode91},
        // Both bits show as the first item and stay while the user chooses none.
        {TGranitClient::kTuTwoStage | TGranitClient::kTuCode91, 0,
         TGranitClient::kTuTwoStage | TGranitClient::kTuCode91},
    };
    const quint32 bits = TGranitClient::kTuTwoStage | TGranitClient::kTuCode91;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        client->SetFlags(c.flags);
        ASSERT_TRUE(bind());
        EXPECT_EQ(page->RadioGroupTuType->ItemIndex(), c.item);
        click(page->CheckBoxAllowOfflineTU);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Flags() & bits, c.stored);
    }
    for (int item : {2, 1, 0}) {
        click(page->RadioGroupTuType->Button(item));
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Flags() & bits, cases[item].stored);
    }
}

// Each TU type chosen in one apply with the other edits of its tab: every one of them is stored, and a TIT
// cell the device cannot hold refuses the whole apply.
TEST_F(GranitClientFrameTest, EachTuTypeIsStoredWithTheOtherEditsOfItsTab)
{
    const quint32 bits = TGranitClient::kTuTwoStage | TGranitClient::kTuCode91;
    const struct
    {
        int item;
        quint32 stored;
    } cases[] = {{1, TGranitClient::kTuTwoStage}, {2, TGranitClient::kTuCode91}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        client->SetFlags(c.item == 0 ? TGranitClient::kTuCode91 : 0);
        client->AfbMapTS().Clear();
        client->AfbMapTI().Clear();
        ASSERT_TRUE(bind());
        showTab(page->TabSheet1);
        click(page->RadioGroupTuType->Button(c.item));
        click(page->CheckBoxAllowOfflineTU);
        click(page->CBAfbTS);
        typeCell(page->GridAfbTS, 1, 3, QStringLiteral("9"));
        click(page->CBAfbTIT);
        QTableView* tit = page->GridAfbTIT->Grid();
        for (int column = 0; column < 3; ++column)
            typeCell(tit, 0, column, QStringLiteral("4"));
        page->CBAfbTS->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Flags() & bits, c.stored);
        EXPECT_TRUE(client->AllowOfflineTU());
        EXPECT_TRUE(client->GetAfbMapTSEnabled());
        ASSERT_EQ(client->AfbMapTS().Count(), 16);
        EXPECT_EQ(client->AfbMapTS().Items(3)->Value(), 9);
        EXPECT_TRUE(client->GetAfbMapTIEnabled());
        ASSERT_EQ(client->AfbMapTI().Count(), 1);
        EXPECT_EQ(client->AfbMapTI().Items(0)->Count(), 4);

        // The same choice with an output group beyond 16: refused, and the TU type stays as stored.
        click(page->RadioGroupTuType->Button(c.item == 0 ? 1 : 0));
        click(page->RadioGroupTuType->Button(c.item));
        typeCell(tit, 0, 0, QStringLiteral("16"));
        page->CBAfbTS->setFocus();
        QCoreApplication::processEvents();
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), QStringLiteral("Ошибка: строка 1, Недопустимое значение поля \"АФБ\": "
                                                    "\"16\"\r\nВозможные значения: 0..15"));
        EXPECT_EQ(client->AfbMapTI().Items(0)->SourceAddress(), 4);
        h.Cancel();
    }
}

// A work mode clicked alone is an edit: the page is changed, and applying stores the mode; listening
// takes the poll boxes away.
TEST_F(GranitClientFrameTest, AWorkModeClickedAloneIsStored)
{
    const quint32 modeBits =
        TGranitClient::kQueryMeandr | TGranitClient::kDisableQuery | TGranitClient::kListen;
    const struct
    {
        const char* radio;
        quint32 stored;
    } cases[] = {{"RadioButtonListen", TGranitClient::kListen},
                 {"RadioButtonQueryMeandr", TGranitClient::kQueryMeandr},
                 {"RadioButtonDisableQuery", TGranitClient::kDisableQuery},
                 {"RadioButtonQueryState", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        client->SetFlags(c.stored == 0 ? TGranitClient::kDisableQuery : 0);
        ASSERT_TRUE(bind());
        EXPECT_FALSE(h.modified());
        click(h.find<QRadioButton>(QString::fromLatin1(c.radio)));
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(page->CheckBoxEnablePoll->isEnabled(), c.stored != TGranitClient::kListen);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Flags() & modeBits, c.stored);
    }
}

// The page shown again for a device whose mode is forced (retranslation, or polling off for all) shows
// "Без опроса" as the mode, not the device's bits: a protocol chosen then stores the mode on screen, not
// the bits of the device shown before or those the forced device holds.
TEST_F(GranitClientFrameTest, AModeForcedOnTheDeviceShownIsStoredWithAnotherProtocol)
{
    TGranitClient* shownBefore = client;
    shownBefore->SetProto(3);
    shownBefore->SetFlags(TGranitClient::kQueryMeandr);
    TGranitClient* forced = clients.Add();
    forced->SetProto(TGranitClient::kRetranslationProto);
    forced->SetFlags(TGranitClient::kListen | TGranitClient::kQueryMeandr);
    ASSERT_TRUE(bind());
    EXPECT_TRUE(page->RadioButtonQueryMeandr->isChecked());
    client = forced;
    ASSERT_TRUE(bind());
    EXPECT_TRUE(page->RadioButtonDisableQuery->isChecked());
    page->ComboBoxProto->setFocus();
    QTest::keyClick(page->ComboBoxProto, Qt::Key_Up);
    EXPECT_EQ(page->ComboBoxProto->currentText(), QStringLiteral("Гранит"));
    EXPECT_TRUE(page->RadioButtonDisableQuery->isChecked());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(forced->Proto(), 3);
    EXPECT_EQ(forced->Flags(), TGranitClient::kDisableQuery);
}

// A start address of 0 shows its box off and the spin at a fresh page's number, never the address of the
// device shown before: ticked, the box stores that number.
TEST_F(GranitClientFrameTest, AStartAddressOfZeroNeverShowsTheDeviceShownBefore)
{
    client->SetOnlineIecAddr(777);
    client->SetTSIecAddr(778);
    client->SetTITIecAddr(779);
    client->SetTUIecAddr(780);
    TGranitClient* second = clients.Add();
    second->SetOnlineIecAddr(0);
    second->SetTSIecAddr(0);
    second->SetTITIecAddr(0);
    second->SetTUIecAddr(0);
    ASSERT_TRUE(bind());
    client = second;
    ASSERT_TRUE(bind());
    showTab(page->TabSheet2);
    const struct
    {
        QCheckBox* box;
        VclSpinEdit* spin;
        QString shown;
    } pairs[] = {{page->CheckBoxOnlineAddr, page->SpinEditOnlineAddr, QStringLiteral("5001")},
                 {page->CheckBoxTsAddr, page->SpinEditTsAddr, QStringLiteral("1")},
                 {page->CheckBoxTitAddr, page->SpinEditTitAddr, QStringLiteral("1")},
                 {page->CheckBoxTuAddr, page->SpinEditTuAddr, QStringLiteral("1")}};
    for (const auto& pair : pairs) {
        EXPECT_FALSE(pair.box->isChecked());
        EXPECT_EQ(pair.spin->Text(), pair.shown);
        click(pair.box);
    }
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(second->OnlineIecAddr(), 5001u);
    EXPECT_EQ(second->TSIecAddr(), 1u);
    EXPECT_EQ(second->TITIecAddr(), 1u);
    EXPECT_EQ(second->TUIecAddr(), 1u);
}

// A protocol beyond the list shows as Гранит, bits that exclude each other show as one choice: applied
// without a choice there, the device keeps them; a choice stores exactly what it shows.
TEST_F(GranitClientFrameTest, ValuesShownOnlyInPartAreKeptUntilTheUserChooses)
{
    const quint32 modeBits =
        TGranitClient::kQueryMeandr | TGranitClient::kDisableQuery | TGranitClient::kListen;
    const quint32 tuBits = TGranitClient::kTuTwoStage | TGranitClient::kTuCode91;
    const quint32 held = modeBits | tuBits | TGranitClient::kRetranslation;
    client->SetProto(200);
    client->SetFlags(held);
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->ComboBoxProto->currentText(), QStringLiteral("Гранит"));
    EXPECT_TRUE(page->RadioButtonListen->isChecked());
    EXPECT_EQ(page->RadioGroupTuType->ItemIndex(), 0);
    // The controller file keeps the option only for Гранит itself: not offered for a number it shows so.
    EXPECT_FALSE(page->CheckBoxSporadicGranit->isEnabled());

    showTab(page->TabSheet1);
    click(page->CheckBoxAllowOfflineTU);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Proto(), 200);
    EXPECT_EQ(client->Flags(), held | TGranitClient::kAllowOfflineTU);

    // Chosen, even as shown: Гранит from the list, listening, the first TU item.
    showTab(page->TabSheet4);
    page->ComboBoxProto->setFocus();
    QTest::keyClick(page->ComboBoxProto, Qt::Key_Up);
    QTest::keyClick(page->ComboBoxProto, Qt::Key_Down);
    EXPECT_EQ(page->ComboBoxProto->currentText(), QStringLiteral("Гранит"));
    EXPECT_TRUE(page->CheckBoxSporadicGranit->isEnabled());
    click(page->RadioButtonListen);
    showTab(page->TabSheet1);
    click(page->RadioGroupTuType->Button(0));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Proto(), 3);
    EXPECT_EQ(client->Flags(), TGranitClient::kListen | TGranitClient::kAllowOfflineTU);
}

TEST_F(GranitClientFrameTest, TsGroupsShowTheirHintAndStoreOneItemPerAfb)
{
    TIntCollection groups;
    for (int value : {5, 7, 0, 17})
        groups.Add()->SetValue(value);
    client->SetAfbMapTS(groups);
    client->SetAfbMapTSEnabled(true);
    ASSERT_TRUE(bind());
    showTab(page->TabSheet1);
    QTableWidget* grid = page->GridAfbTS;
    // The cell under AFB 0 is always empty; groups outside 1 to 16 are not shown, and both are kept.
    EXPECT_EQ(cellText(grid, 0), QString());
    EXPECT_EQ(cellText(grid, 1), QStringLiteral("7"));
    EXPECT_EQ(cellText(grid, 3), QString());

    clickCell(grid, 1, 1);
    EXPECT_EQ(hint(), QStringLiteral("385 - 448"));
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    const QPoint cellBottom = grid->viewport()->mapTo(page, QPoint(cell.center().x(), cell.bottom() + 1));
    EXPECT_EQ(page->FGroupHint->geometry().top(), cellBottom.y() + 2);
    EXPECT_LE(std::abs(page->FGroupHint->geometry().center().x() - cellBottom.x()), 1);

    // A group typed into a cell shows its hint; 17 and 0 are gone once the edit is done.
    clickCell(grid, 1, 4);
    EXPECT_EQ(hint(), QString());
    typeKeys(QStringLiteral("16"));
    EXPECT_EQ(hint(), QStringLiteral("961 - 1024"));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(cellText(grid, 4), QStringLiteral("16"));
    for (const QString& bad : {QStringLiteral("17"), QStringLiteral("0"), QStringLiteral("x")}) {
        clickCell(grid, 1, 6);
        typeKeys(bad);
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(cellText(grid, 6), QString());
    }

    // Delete empties the selected cells; leaving the grid hides the hint.
    clickCell(grid, 1, 2);
    typeKeys(QStringLiteral("3"));
    pressKey(Qt::Key_Tab);
    clickCell(grid, 1, 1);
    EXPECT_FALSE(hint().isEmpty());
    page->CBAfbTS->setFocus();
    EXPECT_EQ(hint(), QString());
    EXPECT_FALSE(grid->currentIndex().isValid());
    clickCell(grid, 1, 2);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(cellText(grid, 2), QString());

    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(client->AfbMapTS().Count(), 16);
    const int stored[16] = {5, 7, 0, 17, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(client->AfbMapTS().Items(i)->Value(), stored[i]) << i;

    // Delete over a range of cells empties them all.
    clickCell(grid, 1, 1);
    {
        const QRect last = grid->visualRect(grid->model()->index(1, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, last.center());
    }
    pressKey(Qt::Key_Delete);
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(cellText(grid, column), QString()) << column;
    EXPECT_TRUE(h.Apply());
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(client->AfbMapTS().Items(column)->Value(), 0) << column;
    EXPECT_EQ(client->AfbMapTS().Items(0)->Value(), 5);

    // A group the grid cannot show again never reaches the model.
    grid->item(1, 5)->setText(QStringLiteral("17"));
    click(page->CBAfbTS);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(
        h.errors().last(),
        QStringLiteral("Недопустимое значение поля \"Группа АФБ 5\": \"17\"\r\nВозможные значения: 0..16"));
    EXPECT_EQ(client->AfbMapTS().Items(5)->Value(), 0);

    // The hint goes with the page.
    h.Cancel();
    // The refused apply stored nothing, the bit before the failure included.
    EXPECT_TRUE(grid->isEnabled());
    clickCell(grid, 1, 1);
    typeKeys(QStringLiteral("7"));
    EXPECT_EQ(hint(), QStringLiteral("385 - 448"));
    ASSERT_TRUE(h.Bind<TGranitFrame>(TrxKind::GranitRoot, &clients));
    EXPECT_TRUE(page->FGroupHint->isHidden());
}

TEST_F(GranitClientFrameTest, TitMapShowsAnyInputGroupAsStarAndStoresIt)
{
    TAddressMap map;
    auto* item = map.Add();
    item->SetSourceAddress(3);
    item->SetLocalAddress(17);
    item->SetCount(2);
    item = map.Add();
    item->SetSourceAddress(4);
    item->SetLocalAddress(10);
    item->SetCount(5);
    client->SetAfbMapTI(map);
    client->SetAfbMapTIEnabled(true);
    client->SetTITIecAddr(1000);
    ASSERT_TRUE(bind());
    showTab(page->TabSheet1);
    TAddrMapFrame* frame = page->GridAfbTIT;
    QTableView* grid = frame->Grid();
    EXPECT_EQ(frame->GetCell(1, 0), QStringLiteral("*"));

    // Hints: the output group's TIT numbers and IEC addresses, the input group's code.
    clickCell(grid, 0, 2);
    EXPECT_EQ(hint(), QStringLiteral("17 - 32 (1016 - 1031)"));
    const QRect output = grid->visualRect(grid->model()->index(0, 2));
    const QPoint corner = grid->viewport()->mapTo(page, output.topLeft());
    EXPECT_EQ(page->FGroupHint->geometry().top(), corner.y());
    EXPECT_EQ(page->FGroupHint->geometry().right() + 1, corner.x() - 5);
    clickCell(grid, 1, 1);
    EXPECT_EQ(hint(), QStringLiteral("Код 0x69"));
    clickCell(grid, 0, 1);
    EXPECT_EQ(hint(), QString());

    showTab(page->TabSheet2);
    click(page->CheckBoxTitAddr);
    showTab(page->TabSheet1); // the edit is applied on the way
    EXPECT_EQ(client->TITIecAddr(), 0u);
    clickCell(grid, 0, 2);
    EXPECT_EQ(hint(), QStringLiteral("17 - 32 (16 - 31)"));
    // A group far beyond the grid's, while it is typed: numbers beyond 32 bits, not wrapped.
    typeKeys(QStringLiteral("999999999"));
    EXPECT_EQ(hint(), QStringLiteral("15999999969 - 15999999984 (15999999968 - 15999999983)"));
    for (int i = 0; i < 9; ++i)
        pressKey(Qt::Key_Backspace);
    typeKeys(QStringLiteral("2"));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(frame->GetCell(2, 0), QStringLiteral("2"));

    // A new row with "*" typed as input group, then Apply: stored as 17, shown as "*" again.
    QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_TRUE(h.modified());
    clickCell(grid, 2, 0);
    typeKeys(QStringLiteral("5"));
    pressKey(Qt::Key_Tab);
    typeKeys(QStringLiteral("*"));
    pressKey(Qt::Key_Tab);
    typeKeys(QStringLiteral("16"));
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(client->AfbMapTI().Count(), 3);
    EXPECT_EQ(client->AfbMapTI().Items(2)->SourceAddress(), 5);
    EXPECT_EQ(client->AfbMapTI().Items(2)->LocalAddress(), 17);
    EXPECT_EQ(client->AfbMapTI().Items(2)->Count(), 16);
    EXPECT_EQ(frame->GetCell(1, 2), QStringLiteral("*"));
    h.Cancel();
    EXPECT_EQ(frame->GetCell(1, 2), QStringLiteral("*"));

    // Every other key is the grid's own: the arrows move the cursor and empty nothing.
    clickCell(grid, 0, 2);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    EXPECT_EQ(frame->GetCell(2, 0), QStringLiteral("2"));
    EXPECT_EQ(frame->GetCell(2, 1), QStringLiteral("5"));
    EXPECT_EQ(frame->GetCell(2, 2), QStringLiteral("16"));
    EXPECT_FALSE(h.modified());

    // Down on the last row opens no new row here; Delete empties the one cell; the frame's "Удалить"
    // removes the row and counts as an edit.
    clickCell(grid, 2, 2);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    clickCell(grid, 2, 2);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(frame->GetCell(2, 2), QString());
    EXPECT_EQ(frame->GetCell(1, 2), QStringLiteral("*"));
    EXPECT_EQ(frame->GetCell(0, 2), QStringLiteral("5"));
    h.Cancel();
    EXPECT_FALSE(h.modified());
    clickCell(grid, 1, 0);
    QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(page->ApplyButton()->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->AfbMapTI().Count(), 2);
}

TEST_F(GranitClientFrameTest, BadTitCellStopsTheApplyWithNothingStored)
{
    TAddressMap map;
    auto* item = map.Add();
    item->SetSourceAddress(3);
    item->SetLocalAddress(17);
    item->SetCount(2);
    client->SetAfbMapTI(map);
    client->SetAfbMapTIEnabled(false);
    client->SetAllowOfflineTU(false);
    client->SetRetryCount(3);
    ASSERT_TRUE(bind());
    showTab(page->TabSheet1);
    TAddrMapFrame* frame = page->GridAfbTIT;

    struct Case
    {
        QString afb;
        QString output;
        QString error;
    };
    const Case cases[] = {
        // An empty cell is no number.
        {QStringLiteral("4"), QString(),
         QStringLiteral("Ошибка: строка 1, Недопустимое значение поля \"Вых. группа\": \"\"\r\nВозможные "
                        "значения: 1..16")},
        {QStringLiteral("16"), QStringLiteral("1"),
         QStringLiteral("Ошибка: строка 1, Недопустимое значение поля \"АФБ\": \"16\"\r\nВозможные значения: "
                        "0..15")},
        {QStringLiteral("4"), QStringLiteral("17"),
         QStringLiteral("Ошибка: строка 1, Недопустимое значение поля \"Вых. группа\": \"17\"\r\nВозможные "
                        "значения: 1..16")},
    };
    click(page->CBAfbTIT);
    click(page->CheckBoxAllowOfflineTU);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afb.toStdString());
        frame->SetCell(0, 0, c.afb);
        frame->SetCell(2, 0, c.output);
        page->Pages->setCurrentWidget(page->TabSheet4);
        retypeText(page->SpinEditRetries, QStringLiteral("7"));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.error);
        // Nothing is stored, neither the fields before the TIT map nor its bit; the star is back.
        EXPECT_EQ(client->RetryCount(), 3);
        EXPECT_FALSE(client->GetAfbMapTIEnabled());
        EXPECT_EQ(client->AfbMapTI().Items(0)->SourceAddress(), 3);
        EXPECT_FALSE(client->AllowOfflineTU());
        EXPECT_EQ(frame->GetCell(1, 0), QStringLiteral("*"));
    }
}

// A tab change whose apply refuses a cell of the TIT grid stays on the grid's tab, with the refused cell
// current, whichever tab was asked for.
TEST_F(GranitClientFrameTest, FailedTabChangeStaysOnTheRefusedCell)
{
    client->SetAfbMapTIEnabled(true);
    ASSERT_TRUE(bind());
    EXPECT_EQ(page->Pages->currentWidget(), page->TabSheet1);
    QTableView* grid = page->GridAfbTIT->Grid();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // A new row whose AFB is left empty cannot be stored.
        QTest::mouseClick(page->GridAfbTIT->findChild<QPushButton*>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 1));
        typeKeys(QStringLiteral("5"));
        showTab(attempt == 0 ? page->TabSheet2 : page->TabSheet4);
        EXPECT_EQ(
            h.errors().last(),
            QStringLiteral(
                "Ошибка: строка 1, Недопустимое значение поля \"АФБ\": \"\"\r\nВозможные значения: 0..15"));
        EXPECT_EQ(page->Pages->currentWidget(), page->TabSheet1);
        // The row the message names: the blank one the grid showed before the row was added.
        EXPECT_EQ(grid->currentIndex().row(), 0);
        EXPECT_EQ(grid->currentIndex().column(), 0);
        EXPECT_TRUE(h.modified());
        h.Cancel();
    }
}

// A device as the controller sends it back in granit.dat: TIT pairs on AFB 0 and AFB 15 and a TS group under
// AFB 0 and one beyond the grid's 16, all shown as far as the page shows them, and written back unchanged by
// an apply that changes one other field.
TEST_F(GranitClientFrameTest, ReadBackAfbMapsSurviveAnApplyOfAnotherField)
{
    TTervixCollection controllers;
    TTervix& source = *controllers.Add();
    TGranitClient& sent = *source.GranitClients().Add();
    sent.SetAfbMapTSEnabled(true);
    sent.SetAfbMapTIEnabled(true);
    sent.SetAllowOfflineTU(false);
    for (int afb = 0; afb < 16; ++afb)
        sent.AfbMapTS().Add()->SetValue(afb == 0 ? 1 : afb == 5 ? 200 : 0);
    const struct
    {
        qint32 afb, input, output;
    } pairs[] = {{0, 1, 1}, {0, 16, 16}, {15, 17, 16}, {15, 17, 1}};
    for (const auto& pair : pairs) {
        TAddressMapItem* item = sent.AfbMapTI().Add();
        item->SetSourceAddress(pair.afb);
        item->SetLocalAddress(pair.input);
        item->SetCount(pair.output);
    }
    const QByteArray file = writeParamFiles(source).value(QStringLiteral("granit.dat"));

    TTervix& readBack = *controllers.Add();
    ASSERT_EQ(importParamFiles(readBack, {{QStringLiteral("granit.dat"), file}}), QStringList{});
    client = readBack.GranitClients().Items(0);
    ASSERT_TRUE(bind());
    showTab(page->TabSheet1);
    EXPECT_EQ(cellText(page->GridAfbTS, 0), QString());
    EXPECT_EQ(cellText(page->GridAfbTS, 1), QString());
    EXPECT_EQ(cellText(page->GridAfbTS, 5), QString());
    const char* const shown[][3] = {{"0", "1", "1"}, {"0", "16", "16"}, {"15", "*", "16"}, {"15", "*", "1"}};
    ASSERT_EQ(page->GridAfbTIT->GetRowCount(), 4);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(page->GridAfbTIT->GetCell(column, row), QLatin1StringView(shown[row][column]))
                << row << "," << column;

    click(page->CheckBoxAllowOfflineTU);
    EXPECT_TRUE(h.Apply());
    // Only the flags differ, by the one bit.
    QByteArray expected = file;
    constexpr int kFlagsOffset = 10; // version 2, count 1, protocol 1, address 1, time-out 4, retries 1
    expected[kFlagsOffset + 1] =
        char(quint8(expected[kFlagsOffset + 1]) | (TGranitClient::kAllowOfflineTU >> 8));
    EXPECT_EQ(writeParamFiles(readBack).value(QStringLiteral("granit.dat")).toHex(' '), expected.toHex(' '));
}

// Each column of the TIT grid at its lowest and highest value and just outside them, typed into a new row:
// taken, written and shown again as typed, or refused naming the column, the map then left as it was.
TEST_F(GranitClientFrameTest, TitCellsTakeTheirWholeRangeAndRefuseJustBeyondIt)
{
    const QString range[] = {QStringLiteral("0..15"), QStringLiteral("1..17"), QStringLiteral("1..16")};
    const QString title[] = {QStringLiteral("АФБ"), QStringLiteral("Вх. группа"),
                             QStringLiteral("Вых. группа")};
    struct Case
    {
        int column;
        QString typed;
        qint32 stored;       // -1: refused
        QString quoted = {}; // the text the refusal quotes, when not the one typed
    };
    const Case cases[] = {
        {0, QStringLiteral("0"), 0},   {0, QStringLiteral("15"), 15},    {0, QStringLiteral("16"), -1},
        {0, QStringLiteral("-1"), -1}, {1, QStringLiteral("1"), 1},      {1, QStringLiteral("16"), 16},
        {1, QStringLiteral("*"), 17},  {1, QStringLiteral("0"), -1, {}}, {1, QStringLiteral("18"), -1, {}},
        {2, QStringLiteral("1"), 1},   {2, QStringLiteral("16"), 16},    {2, QStringLiteral("0"), -1, {}},
        {2, QStringLiteral("17"), -1},
    };
    TTervixCollection controllers;
    TTervix& t = *controllers.Add();
    client = t.GranitClients().Add();
    client->SetAfbMapTIEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(title[c.column], c.typed).toStdString());
        // A pair of its own, with "*" in both pairs of AFB 15, which is what the controller takes.
        const QString others[3] = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4")};
        client->AfbMapTI().Clear();
        ASSERT_TRUE(bind());
        showTab(page->TabSheet1);
        QTableView* grid = page->GridAfbTIT->Grid();
        for (int column = 0; column < 3; ++column)
            typeCell(grid, 0, column, column == c.column ? c.typed : others[column]);
        page->setFocus();
        QCoreApplication::processEvents();
        const int before = int(h.errors().size());
        if (c.stored < 0) {
            EXPECT_FALSE(h.Apply());
            // The group columns show only groups 1 to 17: a number outside them is gone once typed.
            const QString quoted = c.column == 0 || c.typed == QStringLiteral("17") ? c.typed : QString();
            EXPECT_EQ(h.errors().mid(before),
                      QStringList{QStringLiteral("Ошибка: строка 1, Недопустимое значение поля \"%1\": "
                                                 "\"%2\"\r\nВозможные значения: %3")
                                      .arg(title[c.column], quoted, range[c.column])});
            EXPECT_EQ(client->AfbMapTI().Count(), 0);
            h.Cancel();
            continue;
        }
        EXPECT_TRUE(h.Apply());
        ASSERT_EQ(client->AfbMapTI().Count(), 1);
        const TAddressMapItem& item = *client->AfbMapTI().Items(0);
        const qint32 fields[3] = {item.SourceAddress(), item.LocalAddress(), item.Count()};
        EXPECT_EQ(fields[c.column], c.stored);
        // "*" alone in an AFB's first pair is no file's: the other pair of that AFB takes it too.
        if (c.stored == 17)
            client->AfbMapTI().Add()->Assign(item);
        const TParamFiles files = writeParamFiles(t);
        TTervix& readBack = *controllers.Add();
        ASSERT_EQ(importParamFiles(readBack, {{QStringLiteral("granit.dat"), files.value("granit.dat")}}),
                  QStringList{});
        const TAddressMapItem& back = *readBack.GranitClients().Items(0)->AfbMapTI().Items(0);
        const qint32 read[3] = {back.SourceAddress(), back.LocalAddress(), back.Count()};
        EXPECT_EQ(read[c.column], c.stored);
        h.Cancel();
        EXPECT_EQ(page->GridAfbTIT->GetCell(c.column, 0), c.typed);
    }
}

// Devices as a controller holds them, with what the page shows only in part: the three work-mode bits and
// both TU bits at once, a TS period of 0 with its poll on, a TIT period in no whole unit, TS groups under
// AFB 0 and beyond 16, TIT pairs on AFB 0 and "any input group", a protocol beyond the list, a retranslation
// device beside it; and a device of the document itself, with empty AFB lists, as no file gives it.
void heldDevices(TGranitClients& g)
{
    TGranitClient& held = *g.Add();
    held.SetProto(3);
    held.SetFlags(TGranitClient::kDisableQuery | TGranitClient::kQueryMeandr | TGranitClient::kListen |
                  TGranitClient::kTuTwoStage | TGranitClient::kTuCode91 | TGranitClient::kSporadicGranit |
                  TGranitClient::kAfbMapTSEnabled | TGranitClient::kAfbMapTIEnabled | 0x80000000);
    held.SetTSPollPeriod(0);
    held.SetTITPollPeriod(90500);
    held.SetTSIecAddr(0);
    held.SetOnlineIecAddr(70000);
    held.SetMeandrInEmpty(true);
    held.SetMessPreamble(QStringLiteral("0ABC"));
    for (int afb = 0; afb < 16; ++afb)
        held.AfbMapTS().Add()->SetValue(afb == 0 ? 3 : afb == 5 ? 200 : afb == 6 ? 16 : 0);
    for (const auto& [afb, input, output] :
         {std::array{0, 1, 1}, std::array{15, 17, 16}, std::array{15, 17, 2}}) {
        TAddressMapItem& item = *held.AfbMapTI().Add();
        item.SetSourceAddress(afb);
        item.SetLocalAddress(input);
        item.SetCount(output);
    }
    TGranitClient& beyond = *g.Add();
    beyond.SetProto(9);
    beyond.SetFlags(TGranitClient::kRetranslation | TGranitClient::kDisableQuery);
    g.Add()->SetProto(TGranitClient::kRetranslationProto);
}

// Every control of the device page changed and changed back, each in an apply of its own, and an apply
// without an edit: neither the files nor the document change, for every device read back and for one the
// document made. (A choice clicked where the page shows held bits only in part is stored as shown: those
// controls are left out.)
TEST(GranitClientFrameReadBackTest, EditsUndoneKeepWhatTheDeviceHolds)
{
    using granittesting::ReadBackController;
    const auto documentDevice = [](ReadBackController& c) {
        TGranitClient& device = *c.t->GranitClients().Add();
        device.SetTSPollPeriod(0);
        device.SetTITPollPeriod(0);
        device.SetDisableTITPoll(true);
        // As no file gives them: framing texts of an odd number of digits in small letters, one empty but
        // not marked so, and the sporadic option beside a protocol beyond the list.
        device.SetMeandrIn(QStringLiteral("abc"));
        device.SetMeandrOut(QString());
        device.SetMessPreamble(QStringLiteral("1"));
        device.SetProto(9);
        device.SetSporadicGranit(true);
        c.text = ComponentToText(*c.t);
        c.files = c.granitFiles();
    };
    const int devices = 4;
    for (int index = 0; index < devices; ++index) {
        SCOPED_TRACE(index);
        const auto controller = [index, &documentDevice] {
            auto c = std::make_unique<ReadBackController>(heldDevices);
            if (index == 3)
                documentDevice(*c);
            return c;
        };
        granittesting::expectEditsUndoneKeepTheDevice<TGranitClientFrame>(
            TrxKind::GranitPU, index, controller,
            [](const TGranitClientFrame& page, const TGranitClient& device, const QWidget* control) {
                // A protocol beyond the list, work-mode or TU bits shown as one item: a click there is a
                // choice, stored as shown.
                const quint32 mode = device.Flags() & (TGranitClient::kQueryMeandr |
                                                       TGranitClient::kDisableQuery | TGranitClient::kListen);
                const bool modeInPart = mode != 0 && mode != TGranitClient::kQueryMeandr &&
                                        mode != TGranitClient::kDisableQuery &&
                                        mode != TGranitClient::kListen;
                const quint32 tuBits = TGranitClient::kTuTwoStage | TGranitClient::kTuCode91;
                const bool tuInPart = (device.Flags() & tuBits) == tuBits;
                const bool protoInPart =
                    GranitProtoFromName(GranitProtoName(device.Proto())) != device.Proto();
                return (modeInPart && page.GroupBoxWorkMode->isAncestorOf(control)) ||
                       (tuInPart && page.RadioGroupTuType->isAncestorOf(control)) ||
                       (protoInPart && control == page.ComboBoxProto);
            });
        // A cell of each grid retyped and typed back: the TS cell showing nothing of group 200, and the
        // output group of the first TIT pair.
        auto c = controller();
        PageHarness h;
        auto* page = h.Bind<TGranitClientFrame>(TrxKind::GranitPU, c->t->GranitClients().Items(index));
        ASSERT_TRUE(page);
        showTabOf(page->Pages, page->GridAfbTS);
        if (page->GridAfbTS->isEnabled()) {
            typeCell(page->GridAfbTS, 1, 5, QStringLiteral("7"));
            typeCell(page->GridAfbTS, 1, 5, QString());
        }
        QTableView* tit = page->GridAfbTIT->Grid();
        if (tit->isEnabled() && page->GridAfbTIT->GetRowCount() > 0) {
            const QString shown = page->GridAfbTIT->GetCell(2, 0);
            typeCell(tit, 0, 2, QStringLiteral("5"));
            typeCell(tit, 0, 2, shown);
        }
        page->CBAfbTS->setFocus();
        QCoreApplication::processEvents();
        h.frame()->SetPageModified(true);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{});
        c->expectUnchanged();
    }
}

} // namespace

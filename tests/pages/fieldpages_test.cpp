// The controller, serial port, modem, subscriber, subscription, server and signal-list pages driven
// through the page harness as a user would: typing, clicking, Enter, Apply and Cancel.

#include "app/trxkinds.h"
#include "model/helpers.h"
#include "model/tervix.h"
#include "pages/commframe.h"
#include "pages/deviceframe.h"
#include "pages/modemframe.h"
#include "pages/pagecontrols.h"
#include "pages/radiogroup.h"
#include "pages/serverframe.h"
#include "pages/serverslistframe.h"
#include "pages/subscriberfrm.h"
#include "pages/subscriptionfrm.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Template of the range refusal the pages report: %1 is the field's label, %2 the text as typed,
// %3 the allowed range, with CRLF between the two sentences.
const QString kPortRange =
    QStringLiteral("Недопустимое значение поля \"%1\": \"%2\"\r\nВозможные значения: %3");

QString rangeMessage(const QString& label, const QString& text, const QString& range)
{
    // The three-argument arg fills %1 to %3 in one pass, so a '%' inside the typed text is not
    // substituted again, and the expected message matches the page's character for character.
    return kPortRange.arg(label, text, range);
}

void retype(QWidget* w, const QString& text)
{
    retypeText(w, text);
}

void click(QAbstractButton* b)
{
    // Clicks four pixels in from the left, at mid-height, so on check boxes and radio buttons the
    // click lands on the indicator rather than on empty space past the label, which would not
    // toggle the box.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Each test gets a fresh collection holding one controller, plus a harness that binds pages to
// model objects and runs Apply and Cancel as the frame around a page would.
class FieldPagesTest : public ::testing::Test
{
protected:
    TTervixCollection controllers;
    // Initialised from controllers, which is why it is declared after it: members are built in
    // declaration order.
    TTervix* tervix = controllers.Add();
    PageHarness h;
};

TEST_F(FieldPagesTest, ControllerPageStoresTheDebugAddressOnlyWhileWatchingIsOn)
{
    tervix->SetName(QStringLiteral("ПС Северная"));
    tervix->SetDebug(true);
    tervix->SetDebugIP(QStringLiteral("10.0.0.5"));
    tervix->SetDebugPort(4000);
    // Bind returns the page shown for that kind, already loaded from the controller, or null,
    // hence the ASSERT before any use.
    auto* page = h.Bind<TDeviceFrame>(TrxKind::Tervix, tervix);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->DebugPortEdit->isEnabled());

    // Watching off: the port edit may hold anything; address and port keep their values.
    retype(page->DebugPortEdit, QStringLiteral("abc"));
    // Unchecking disables the port edit, and the apply then skips converting it, so "abc" does not
    // block the apply and the held port 4000 survives.
    click(page->DebugCheck);
    EXPECT_FALSE(page->DebugPortEdit->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(tervix->Debug());
    EXPECT_EQ(tervix->DebugPort(), 4000);
    EXPECT_EQ(tervix->DebugIP(), QStringLiteral("10.0.0.5"));

    // Watching on: the conversion of the port fails, and nothing typed before it is stored either.
    click(page->DebugCheck);
    retype(page->NameEdit, QStringLiteral("ПС Южная"));
    retype(page->DebugIPEdit, QStringLiteral("10.0.0.9"));
    retype(page->DebugPortEdit, QStringLiteral("abc"));
    click(page->cbIgnoreAnswerIP);
    // The apply is all or nothing: the port conversion fails, so the name, address and NAT box
    // changed above are not stored either.
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_EQ(tervix->Name(), QStringLiteral("ПС Северная"));
    EXPECT_FALSE(tervix->Debug());
    EXPECT_EQ(tervix->DebugIP(), QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(tervix->IgnoreAnswerIP());
    // The refused text stays in the edit so the user can correct it in place.
    EXPECT_EQ(page->DebugPortEdit->text(), QStringLiteral("abc"));

    // A port beyond 16 bits is refused instead of losing its high bits.
    retype(page->DebugPortEdit, QStringLiteral("70000"));
    // 70000 does not fit in 0..65535; the range check refuses it, where storing it in 16 bits
    // would keep only 70000 - 65536 = 4464.
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(),
              rangeMessage(QStringLiteral("Порт"), QStringLiteral("70000"), QStringLiteral("0..65535")));
    retype(page->DebugPortEdit, QStringLiteral("65535"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tervix->Name(), QStringLiteral("ПС Южная"));
    EXPECT_TRUE(tervix->Debug());
    EXPECT_EQ(tervix->DebugIP(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(tervix->DebugPort(), 65535);
    EXPECT_TRUE(tervix->IgnoreAnswerIP());

    // The label beside the NAT box toggles it too.
    QTest::mouseClick(page->lIgnoreAnswerIP, Qt::LeftButton);
    EXPECT_FALSE(page->cbIgnoreAnswerIP->isChecked());
    EXPECT_TRUE(h.modified());
    // Cancel reloads the page from the controller, which still holds the box checked from the last
    // apply, and clears the modified flag.
    h.Cancel();
    EXPECT_TRUE(page->cbIgnoreAnswerIP->isChecked());
    EXPECT_FALSE(h.modified());
}

TEST_F(FieldPagesTest, ControllerPageShowsTheModelAndTakesANewAddress)
{
    struct Case
    {
        TTervixModel model;
        bool red;
    };
    const Case cases[] = {{TervixModel1, false}, {TervixModelUnknown, false}, {TTervixModel(9), true}};
    auto* page = h.Bind<TDeviceFrame>(TrxKind::Tervix, tervix);
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model));
        tervix->SetModel(c.model);
        // ShowModel is reached through the IControllerPage interface, as code outside the page
        // would call it.
        static_cast<IControllerPage*>(page)->ShowModel();
        QString expected;
        if (!ModelToStr(c.model, expected))
            expected = QStringLiteral("???");
        EXPECT_EQ(page->EditModel->text(), expected);
        EXPECT_EQ(HasRedText(page->EditModel), c.red);
    }
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("EditModel"))->text(), QStringLiteral("???"));

    retype(page->NameEdit, QStringLiteral("Новое имя"));
    // Taking a new address stores it and also applies the name typed above, leaving the page
    // unmodified.
    static_cast<IControllerPage*>(page)->TakeNewAddress(QStringLiteral("192.168.0.77"));
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(tervix->SourceIP(), QStringLiteral("192.168.0.77"));
    EXPECT_EQ(tervix->Name(), QStringLiteral("Новое имя"));
}

TEST_F(FieldPagesTest, SerialPortPageStoresTheChoicesAndKeepsWhatNothingSelects)
{
    TCommProps& comm = tervix->CommPort();
    comm.SetBaudRate(br19200);
    comm.SetParity(cpEven);
    auto* page = h.Bind<TCommFrame>(TrxKind::CommPort, &comm);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->BaudRateCombo->currentText(), QStringLiteral("19200"));
    // Even parity is item 1 of the parity group.
    EXPECT_EQ(page->ParityGroup->ItemIndex(), 1);

    page->BaudRateCombo->setFocus();
    // Down moves the combo from 19200 to the next listed rate, 38400.
    QTest::keyClick(page->BaudRateCombo, Qt::Key_Down);
    click(page->FlowCtlGroup->Button(2));
    click(page->StopBitsGroup->Button(1));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(comm.BaudRate(), br38400);
    EXPECT_EQ(comm.FlowCtl(), fwcHardware);
    EXPECT_EQ(comm.StopBits(), sbTwo);
    EXPECT_EQ(comm.Parity(), cpEven);

    // A rate the list does not hold selects nothing and is kept; so is a field whose group shows none.
    comm.SetBaudRate(TBaudRate(14));
    // Binding the same kind again reuses the same page and reloads it from the changed port
    // settings.
    ASSERT_EQ(h.Bind<TCommFrame>(TrxKind::CommPort, &comm), page);
    // Rate 14 is not in the combo's list, so nothing is selected, and the apply below leaves 14 as
    // held.
    EXPECT_EQ(page->BaudRateCombo->currentIndex(), -1);
    // With no parity item selected, the apply keeps the held even parity instead of writing some
    // default.
    page->ParityGroup->SetItemIndex(-1);
    click(page->BitCountGroup->Button(0));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(int(comm.BaudRate()), 14);
    EXPECT_EQ(comm.Parity(), cpEven);
    EXPECT_EQ(comm.BitCount(), btc7);
}

TEST_F(FieldPagesTest, ModemPageConvertsItsFieldsAndStopsAtTheFirstBadOne)
{
    TModemProps& modem = tervix->Modem();
    // The spin shows whole seconds: 45500 ms shows as "45", and since the spin is not edited the
    // apply keeps 45500, not 45000.
    modem.SetActivityTimeoutFn2(45500);
    modem.SetTraceFlags(0xF0);
    // A value of 0 means the time-out is off, so its spin starts disabled; checking the box later
    // stores -1.
    modem.SetUseTimeoutFn2(0);
    auto* page = h.Bind<TModemFrame>(TrxKind::Modem, &modem);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SpinTimeoutFn2->Text(), QStringLiteral("45"));
    EXPECT_FALSE(page->SpinTimeoutFn2->isEnabled());
    // The time-out out of use shows by its text in the button-face colour, on the window's background.
    const QPalette app = QApplication::palette(page->SpinTimeoutFn2);
    // Reads the colour group that matches the spin's enabled state, so the disabled look is
    // checked in the Disabled group.
    const auto colour = [&](QPalette::ColorRole role) {
        return page->SpinTimeoutFn2->palette().color(
            page->SpinTimeoutFn2->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
    };
    EXPECT_EQ(colour(QPalette::Text), app.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(colour(QPalette::Base), app.color(QPalette::Active, QPalette::Base));

    // The three trace boxes are bits 0x01, 0x02 and 0x04: from 0xF0 they give 0xF7, and unchecking
    // output below gives 0xF7 & ~0x02 = 0xF5.
    for (QCheckBox* trace : {page->TraceInputCheck, page->TraceOutputCheck, page->TraceFunCodesCheck})
        click(trace);
    click(page->CBUseTimeoutFn2);
    EXPECT_TRUE(page->SpinTimeoutFn2->isEnabled());
    EXPECT_EQ(colour(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(colour(QPalette::Base), app.color(QPalette::Active, QPalette::Base));
    EXPECT_TRUE(h.Apply());
    // The bits without a box of their own stay as the modem held them.
    EXPECT_EQ(modem.TraceFlags(), 0xF7);
    EXPECT_EQ(modem.UseTimeoutFn2(), -1);
    EXPECT_EQ(modem.ActivityTimeoutFn2(), 45500u);

    click(page->TraceOutputCheck);
    click(page->CBUseTimeoutFn2);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(modem.TraceFlags(), 0xF5);
    EXPECT_EQ(modem.UseTimeoutFn2(), 0);

    struct Case
    {
        const char* address;
        const char* readTimeout;
        const char* activity;
        QString message;
    };
    // Each row breaks a different field in page order: address, read time-out, activity time-out
    // (65536 past 0..65535), then an empty read time-out; the message names the first bad one.
    const Case cases[] = {
        {"300", "10", "10", rangeMessage("Адрес", "300", "0..255")},
        {"7", "x", "10", QStringLiteral("'x' is not a valid integer value")},
        {"8", "65535", "65536", rangeMessage("Контроль активности модема (мс)", "65536", "0..65535")},
        {"0", "", "1", QStringLiteral("'' is not a valid integer value")},
    };
    // A refused apply stores none of the fields, the ones before the refused one included.
    const int address = modem.Address();
    const int readTimeout = modem.ReadTimeout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        retype(page->AddressEdit, QString::fromUtf8(c.address));
        retype(page->ReadTimeoutEdit, QString::fromUtf8(c.readTimeout));
        retype(page->ActivityTimeoutEdit, QString::fromUtf8(c.activity));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.message);
        EXPECT_EQ(modem.Address(), address);
        EXPECT_EQ(modem.ReadTimeout(), readTimeout);
    }
}

TEST_F(FieldPagesTest, EnterAppliesFromTheModemSpinsButNotFromItsPlainEdits)
{
    TModemProps& modem = tervix->Modem();
    auto* page = h.Bind<TModemFrame>(TrxKind::Modem, &modem);
    ASSERT_TRUE(page);
    click(page->CheckBoxEnableLevelQuery);
    retype(page->AddressEdit, QStringLiteral("12"));
    // Return in a plain edit does not apply: the page stays modified and address 12 is not stored.
    QTest::keyClick(page->AddressEdit, Qt::Key_Return);
    EXPECT_TRUE(h.modified());
    EXPECT_NE(modem.Address(), 12);

    retype(page->SpinEditLevelQueryPeriod, QStringLiteral("90"));
    // Return in a spin applies the whole page, the address typed earlier and the level-query box
    // included.
    QTest::keyClick(page->SpinEditLevelQueryPeriod, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(modem.Address(), 12);
    EXPECT_EQ(modem.LevelQueryPeriod(), 90);
    EXPECT_TRUE(modem.LevelQueryEnabled());

    // A period typed beyond the field is refused, not cut, also while the spin still shows it.
    retype(page->SpinEditLevelQueryPeriod, QStringLiteral("70000"));
    // 70000 is past the period's range 1..60000; the apply is refused, the page stays modified and
    // 90 is kept.
    QTest::keyClick(page->SpinEditLevelQueryPeriod, Qt::Key_Return);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(h.errors().last(), rangeMessage("Период запроса", "70000", "1..60000"));
    EXPECT_EQ(modem.LevelQueryPeriod(), 90);
}

TEST_F(FieldPagesTest, SubscriberPageStoresFieldByFieldAndRefusesNumbersTooWideForTheirField)
{
    TSubscriber* subscriber = tervix->Subscribers().Add();
    subscriber->SetName(QStringLiteral("АРМ"));
    subscriber->SetPort(5000);
    auto* page = h.Bind<TSubscriberFrm>(TrxKind::Subscriber, subscriber);
    ASSERT_TRUE(page);
    // The page hands out its name edit as the control that holds the subscriber's name.
    EXPECT_EQ(page->GetNameControl(), page->NameEdit);

    retype(page->NameEdit, QStringLiteral("АРМ 2"));
    retype(page->IPEdit, QStringLiteral("10.1.1.1"));
    retype(page->PortEdit, QStringLiteral("5x"));
    click(page->DisableCheck);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'5x' is not a valid integer value"));
    // Nor are the name and the address typed before the port.
    EXPECT_EQ(subscriber->Name(), QStringLiteral("АРМ"));
    EXPECT_EQ(subscriber->IP(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(subscriber->Port(), 5000);
    EXPECT_FALSE(subscriber->Disabled());

    struct Case
    {
        const char* maxCount;
        const char* maxMerge;
        QString message; // "" when the apply passes
    };
    // Each field takes the range its label names.
    const Case cases[] = {
        {"300", "0", rangeMessage("Максимальная длина (1-255)", "300", "1..255")},
        {"0", "0", rangeMessage("Максимальная длина (1-255)", "0", "1..255")},
        {"1", "256", rangeMessage("Максимальное расстояние (0-255)", "256", "0..255")},
        {"1", "255", QString()},
    };
    // The port is corrected first, so only the two numbers below decide each apply.
    retype(page->PortEdit, QStringLiteral("5001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxCount);
        retype(page->MaxCountEdit, QString::fromUtf8(c.maxCount));
        retype(page->MaxMergeEdit, QString::fromUtf8(c.maxMerge));
        // An apply passes exactly when the row expects no message; the last row passes, so 1 and
        // 255 are stored.
        EXPECT_EQ(h.Apply(), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(h.errors().last(), c.message);
        }
    }
    EXPECT_EQ(subscriber->MaxCount(), 1);
    EXPECT_EQ(subscriber->MaxMerge(), 255);
    // The disable box clicked before the first refused apply is stored by the last, passing one,
    // since the page kept it checked.
    EXPECT_TRUE(subscriber->Disabled());
    EXPECT_EQ(subscriber->Port(), 5001);
}

TEST_F(FieldPagesTest, AFieldFromAnOldDocumentThatIsLeftAloneNeverBlocksTheApply)
{
    TSubscriber* subscriber = tervix->Subscribers().Add();
    // 100000 does not fit in 16 bits, yet as long as its edit is left untouched the apply passes
    // and the value is kept; once retyped it is range-checked and refused.
    subscriber->SetPort(100000);
    auto* page = h.Bind<TSubscriberFrm>(TrxKind::Subscriber, subscriber);
    ASSERT_TRUE(page);
    retype(page->NameEdit, QStringLiteral("Новый"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(subscriber->Port(), 100000);
    retype(page->PortEdit, QStringLiteral("100001"));
    EXPECT_FALSE(h.Apply());
}

TEST_F(FieldPagesTest, SubscriptionAndServerPagesStoreTheirNumbers)
{
    TSubscription* subscription = tervix->Subscribers().Add()->Subscriptions().Add();
    auto* page = h.Bind<TSubscriptionFrm>(TrxKind::Subscription, subscription);
    ASSERT_TRUE(page);
    // subscr.dat holds both numbers in 16 bits.
    retype(page->AddressEdit, QStringLiteral("-100"));
    // The '$' prefix reads as hexadecimal: "$10" stores 16.
    retype(page->CountEdit, QStringLiteral("$10"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), rangeMessage("Начальный адрес", "-100", "0..65535"));
    retype(page->AddressEdit, QStringLiteral("65535"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(subscription->StartingAddress(), 65535);
    EXPECT_EQ(subscription->Count(), 16);
    retype(page->AddressEdit, QStringLiteral("5"));
    retype(page->CountEdit, QString());
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'' is not a valid integer value"));
    EXPECT_EQ(subscription->StartingAddress(), 65535);
    // Cancel reloads the count edit from the subscription, which holds 16 from the last passing
    // apply.
    h.Cancel();
    EXPECT_EQ(page->CountEdit->text(), QStringLiteral("16"));

    TServer* server = tervix->Servers().Add();
    auto* serverPage = h.Bind<TServerFrame>(TrxKind::Server, server);
    ASSERT_TRUE(serverPage);
    retype(serverPage->IPEdit, QStringLiteral("10.0.0.7"));
    retype(serverPage->PortEdit, QStringLiteral("65536"));
    EXPECT_FALSE(h.Apply());
    // The address is not stored while the port is refused.
    EXPECT_EQ(server->IP(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(h.errors().last(), rangeMessage("Порт", "65536", "0..65535"));
    retype(serverPage->PortEdit, QStringLiteral("502"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(server->IP(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(server->Port(), 502);
}

TEST_F(FieldPagesTest, SignalListIsStoredTrimmedWithCrLfLineEnds)
{
    tervix->SetServersList(QStringLiteral("a\r\nb"));
    auto* page = h.Bind<TServersListFrame>(TrxKind::ServersList, tervix);
    ASSERT_TRUE(page);
    // The stored CRLF shows as LF in the memo, and loading the text does not mark the page
    // modified.
    EXPECT_EQ(page->Memo1->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_FALSE(h.modified());
    page->Memo1->setFocus();
    page->Memo1->selectAll();
    // Replaces the whole text. The apply drops the blank "\t " line at the start and the empty
    // lines at the end, keeps the inner empty line, and stores CRLF endings: "// первая\r\n\r\nS:
    // 1 = 2".
    typeText(page->Memo1, QStringLiteral("\t \n// первая\n\nS: 1 = 2\n\n"));
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tervix->ServersList(), QStringLiteral("// первая\r\n\r\nS: 1 = 2"));
}

// A list as a controller may send it back: blanks and control characters at both ends and a line that ends
// in LF alone. Nobody edited it, so an apply keeps it whole; an edit stores the page's trimmed form.
TEST_F(FieldPagesTest, SignalListNobodyEditedIsKeptAsHeld)
{
    // Starts with CRLF and two spaces, has an LF-only line end and a trailing space, and ends with
    // CRLF and three NUL characters.
    const QString held = QStringLiteral("\r\n  S: 1 = 2\nS: 3 = 4 \r\n") + QString(3, QChar(0));
    tervix->SetServersList(held);
    auto* page = h.Bind<TServersListFrame>(TrxKind::ServersList, tervix);
    ASSERT_TRUE(page);
    // Marks the page modified without any edit, so the apply runs over an untouched memo and must
    // keep the list byte for byte.
    h.frame()->SetPageModified(true);
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(tervix->ServersList() == held);

    page->Memo1->setFocus();
    page->Memo1->moveCursor(QTextCursor::End);
    // After an edit the stored form is trimmed only at its ends: the leading CRLF and spaces go,
    // the trailing space and NULs now lie inside and stay, and LF becomes CRLF.
    typeText(page->Memo1, QStringLiteral("\nS: 5 = 6"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tervix->ServersList(), QStringLiteral("S: 1 = 2\r\nS: 3 = 4 \r\n") + QString(3, QChar(0)) +
                                         QStringLiteral("\r\nS: 5 = 6"));
}

// Typed at the end of one line of a memo, as a user does.
void typeAtEndOfLine(QPlainTextEdit* memo, int line, const QString& text)
{
    memo->setFocus();
    // Blocks are the memo's lines, numbered from 0.
    QTextCursor cursor(memo->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(cursor);
    typeText(memo, text);
}

// The list shows every line whole: a line of thousands of characters beside short ones is never stored cut,
// whatever the user changes and whether or not anything was typed.
TEST_F(FieldPagesTest, SignalListKeepsALongLineWholeWhateverIsEdited)
{
    // 3 + 5016 + 1 = 5020 characters.
    const QString longLine = QStringLiteral("// ") + QString(5016, u'д') + u'!';
    ASSERT_EQ(longLine.size(), 5020);
    const QString stored = QStringLiteral("S: 1 = 2\r\n") + longLine + QStringLiteral("\r\nS: 3 = 4");
    // The lambdas capture page by reference, so each one uses the page bound for its own row.
    TServersListFrame* page = nullptr;
    const struct
    {
        const char* what;
        std::function<void()> edit;
        QString expected;
    } cases[] = {
        {"applied with nothing typed", [&] { page->ApplyChanges(); }, stored},
        {"a character typed and taken back",
         [&] {
             typeAtEndOfLine(page->Memo1, 2, QStringLiteral("5"));
             QTest::keyClick(page->Memo1, Qt::Key_Backspace);
             EXPECT_TRUE(h.Apply());
         },
         stored},
        {"the first line edited",
         [&] {
             typeAtEndOfLine(page->Memo1, 0, QStringLiteral(" comment"));
             EXPECT_TRUE(h.Apply());
         },
         QStringLiteral("S: 1 = 2 comment\r\n") + longLine + QStringLiteral("\r\nS: 3 = 4")},
        {"the long line typed at its end",
         [&] {
             typeAtEndOfLine(page->Memo1, 1, QStringLiteral("x"));
             EXPECT_TRUE(h.Apply());
         },
         QStringLiteral("S: 1 = 2\r\n") + longLine + QStringLiteral("x\r\nS: 3 = 4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row restores the list and binds again, so no row sees an earlier row's edit.
        tervix->SetServersList(stored);
        page = h.Bind<TServersListFrame>(TrxKind::ServersList, tervix);
        ASSERT_TRUE(page);
        // The long line reaches the memo whole, as block 1.
        EXPECT_TRUE(page->Memo1->document()->findBlockByNumber(1).text() == longLine);
        c.edit();
        // On failure the length is printed instead of thousands of characters.
        EXPECT_TRUE(tervix->ServersList() == c.expected) << tervix->ServersList().size() << " characters";
    }
}

// The controller's name is edited whole on its page: typed at its end, nothing before is lost.
TEST_F(FieldPagesTest, ControllerPageEditsALongNameWhole)
{
    // 4995 + 5 = 5000 characters.
    const QString name = QString(4995, u'ж') + QStringLiteral("конец");
    ASSERT_EQ(name.size(), 5000);
    tervix->SetName(name);
    auto* page = h.Bind<TDeviceFrame>(TrxKind::Tervix, tervix);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->NameEdit->text() == name);
    page->NameEdit->setFocus();
    // End puts the cursor after the last character, so 'x' is appended and the name grows to 5001.
    QTest::keyClick(page->NameEdit, Qt::Key_End);
    typeText(page->NameEdit, QStringLiteral("x"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tervix->Name().size(), 5001);
    EXPECT_TRUE(tervix->Name() == name + u'x');
}

} // namespace

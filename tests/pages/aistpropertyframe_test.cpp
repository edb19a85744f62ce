// The AIST page: the line grammar of the address maps, and the page driven through the harness as a user
// would.

#include "pages/aistpropertyframe.h"

#include "app/trxkinds.h"
#include "model/aist.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An entry in one line: "S 2.1 <1:S:1> c6 'comment'".
QString describe(const TAistAddressEntry& e)
{
    // Writes the type letter (S for bit entries, T for word entries, ? for any other type such as
    // the sum entries), then address.bit, the source in angle brackets, the conversion as its
    // number and the comment in quotes. The bit is always written, so T 3.0 appears even where the
    // line omits the bit.
    return QStringLiteral("%1 %2.%3 <%4> c%5 '%6'")
        .arg(e.SourceType() == AistSourceBit    ? "S"
             : e.SourceType() == AistSourceWord ? "T"
                                                : "?")
        .arg(e.AistAddress())
        .arg(e.AistBit())
        .arg(e.Source())
        .arg(int(e.Conversion()))
        .arg(e.Comment());
}

// What ParseEntry makes of a line, or the message it raises.
QString parse(const QString& line)
{
    // ParseEntry fills a fresh entry of a throwaway map. Messages get a leading "! " so they can
    // never be mistaken for a parsed result.
    TAistAddressMap map;
    try {
        TAistPropertyFrame::ParseEntry(line, *map.Add());
        return describe(*map.Items(0));
    } catch (const Exception& e) {
        return QStringLiteral("! ") + e.Message();
    }
}

TEST(AistLineTest, ParsesEveryFormAndRejectsBadLinesWithTheirOwnMessage)
{
    struct Case
    {
        const char* line;
        const char* result;
    };
    const Case cases[] = {
        // The help's examples.
        {"S: 1 = 2000", "S 1.0 <2000> c0 ''"},
        {"S: 2.1 = 1:S:1", "S 2.1 <1:S:1> c0 ''"},
        {"T: 3 = 1:T:1, R1", "T 3.0 <1:T:1> c1 ''"},
        {"T: 4 = 1000, R2", "T 4.0 <1000> c2 ''"},
        // Letter case, blanks, flags, comments.
        {"s:5.8=7,i", "S 5.8 <7> c6 ''"},
        {"t: 6 = 8, r4", "T 6.0 <8> c4 ''"},
        {"T: 7.0 = 9", "T 7.0 <9> c0 ''"},
        {"S: 1 = 2000 , I", "S 1.0 <2000> c6 ''"},
        {"S: 255.8 = ПС\\Сигнал", "S 255.8 <ПС\\Сигнал> c0 ''"},
        {"S: $10 = 2", "S 16.0 <2> c0 ''"},
        {"S: 1 = 2000\t'Ввод 1", "S 1.0 <2000> c0 'Ввод 1'"},
        {"T: 1 = 5, R3'a'b", "T 1.0 <5> c3 'a'b'"},
        {"S: 1 =", "S 1.0 <> c0 ''"},
        // Errors.
        {"S 1 = 2", "! Не найдено \":\""},
        {"S: 1 2", "! Не найдено \"=\""},
        {" S: 1 = 2", "! Неверный тип записи \" S\""},
        {"X: 1 = 2", "! Неверный тип записи \"X\""},
        {"'S: 1 = 2", "! Не найдено \":\""},
        {"T: 7.1 = 9", "! Для типа T не допустимо указание бита"},
        {"t: 7.1 = 9", "! Для типа t не допустимо указание бита"},
        {"S: 1.1 = 5, R1", "! Неверный флаг \"R1\""},
        {"T: 1 = 5, I", "! Неверный флаг \"I\""},
        {"T: 1 = 5, R5", "! Неверный флаг \"R5\""},
        {"S: 1 = 5, I, I", "! Неверный флаг \"I, I\""},
        {"S: a = 2", "! 'a' is not a valid integer value"},
        {"S: 1.x = 2", "! 'x' is not a valid integer value"},
        {"S: 1. = 2", "! '' is not a valid integer value"},
        // The AIST address is one byte and the bit 0..8: nothing is cut to fit.
        {"S: 300.9 = 2", "! Неверный адрес АИСТ \"300\""},
        {"S: -1 = 2", "! Неверный адрес АИСТ \"-1\""},
        {"S: 3.9 = 2", "! Неверный номер бита \"9\""},
        {"S: 3.-1 = 2", "! Неверный номер бита \"-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(QString::fromUtf8(c.line)), QString::fromUtf8(c.result));
    }
}

// Writes each entry with EntryToText and reads the line back with ParseEntry. A bit entry always
// shows its bit and a word entry never does. Conversion 2 on a bit entry is written without a flag
// and comes back as none. R5 and R6 on a word entry are written but refused on the way back.
TEST(AistLineTest, EntriesComeBackFromTheirLines)
{
    struct Case
    {
        TAistSourceType type;
        int address, bit;
        TAistConversion conversion;
        const char* comment;
        const char* line;
        int parsed; // the conversion the line gives back; -1: the line is refused
    };
    const Case cases[] = {
        {AistSourceBit, 2, 1, AistConversionNone, "", "S: 2.1 = 1:S:1", AistConversionNone},
        {AistSourceBit, 1, 0, AistConversionInvert, "Ввод", "S: 1.0 = 1:S:1, I\t'Ввод", AistConversionInvert},
        {AistSourceBit, 1, 8, AistConversion2, "", "S: 1.8 = 1:S:1", AistConversionNone},
        {AistSourceWord, 255, 0, AistConversionNone, "a'b", "T: 255 = 1:S:1\t'a'b", AistConversionNone},
        {AistSourceWord, 3, 0, AistConversion1, "", "T: 3 = 1:S:1, R1", AistConversion1},
        {AistSourceWord, 3, 0, AistConversion4, "", "T: 3 = 1:S:1, R4", AistConversion4},
        {AistSourceWord, 3, 0, AistConversion5, "", "T: 3 = 1:S:1, R5", -1},
        {AistSourceWord, 3, 0, AistConversionInvert, "", "T: 3 = 1:S:1, R6", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TAistAddressMap map;
        TAistAddressEntry* e = map.Add();
        e->SetSourceType(c.type);
        e->SetAistAddress(quint8(c.address));
        e->SetAistBit(quint8(c.bit));
        e->SetConversion(c.conversion);
        e->SetSource(QStringLiteral("1:S:1"));
        e->SetComment(QString::fromUtf8(c.comment));
        const QString line = TAistPropertyFrame::EntryToText(*e);
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        TAistAddressEntry* back = map.Add();
        // For a refused line the written text was still compared above; only the read-back is
        // skipped.
        if (c.parsed < 0) {
            EXPECT_THROW(TAistPropertyFrame::ParseEntry(line, *back), Exception);
            continue;
        }
        TAistPropertyFrame::ParseEntry(line, *back);
        // Sets the expected conversion to what the line gives back, so the comparison also covers
        // conversions that change on the way.
        e->SetConversion(TAistConversion(c.parsed));
        EXPECT_EQ(describe(*back), describe(*e));
    }
    // An entry of the sum type has no line form: its text is empty.
    TAistAddressMap map;
    TAistAddressEntry* sum = map.Add();
    sum->SetSourceType(AistSourceSum);
    EXPECT_EQ(TAistPropertyFrame::EntryToText(*sum), QString());
}

// Binds the AIST page to one controller. Its transmit map holds a bit, a sum and a word entry, and
// its receive map one word entry. The link-state channel is switched off at address 55, the
// counter address is 66 and the receive time-out 3000. The harness tracks the page's modified
// state, applies or cancels it and keeps the messages a failed Apply raises.
class AistPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAist& aist = tervix->Aist();
        aist.SetMode(AistModeClientServer);
        addEntry(aist.AddressMap(), AistSourceBit, 1, QStringLiteral("100"));
        addEntry(aist.AddressMap(), AistSourceSum, 2, QStringLiteral("сумма"));
        addEntry(aist.AddressMap(), AistSourceWord, 3, QStringLiteral("300"));
        addEntry(aist.AddressMapRecv(), AistSourceWord, 9, QStringLiteral("900"));
        aist.SetLinkStateIecAddr(55);
        aist.SetLinkStateIecAddrEnabled(false);
        aist.SetDgmCounterIecAddr(66);
        aist.SetReceiveTimeout(3000);
        // Binding again with the same controller returns this same page, which the tests below use
        // to reload the memos from the model.
        page = h.Bind<TAistPropertyFrame>(TrxKind::Aist, tervix);
        ASSERT_TRUE(page);
    }

    // Sets only type, address and source; the bit, conversion and comment keep the defaults that
    // describe shows as .0, c0 and ''.
    static void addEntry(TAistAddressMap& map, TAistSourceType type, int address, const QString& source)
    {
        TAistAddressEntry* e = map.Add();
        e->SetSourceType(type);
        e->SetAistAddress(quint8(address));
        e->SetSource(source);
    }

    static QStringList entries(const TAistAddressMap& map)
    {
        QStringList lines;
        for (int i = 0; i < map.Count(); ++i)
            lines << describe(*map.Items(i));
        return lines;
    }

    // Selects the whole text and types the new one through key events, so the page sees the edit
    // as a user's.
    static void retypeMemo(QPlainTextEdit* memo, const QString& text)
    {
        memo->setFocus();
        memo->selectAll();
        typeText(memo, text);
    }

    // Declared in this order because tervix is taken from controllers in its initializer and the
    // page pointer is filled in by SetUp.
    TTervixCollection controllers;
    TTervix* tervix = controllers.Add();
    PageHarness h;
    TAistPropertyFrame* page = nullptr;
};

// The sum entry gets no line, so the memo shows two lines for three entries. After Apply the lines
// replace the entries they came from, blank and all-blank lines are skipped, and the sum entry
// follows them. The memo keeps the text as typed until the page is bound again; it then shows each
// entry in the written form.
TEST_F(AistPageTest, ShowsTheMapsAsLinesAndKeepsEntriesWithoutALine)
{
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("S: 1.0 = 100\nT: 3 = 300"));
    EXPECT_EQ(page->MemoRecv->toPlainText(), QStringLiteral("T: 9 = 900"));
    EXPECT_EQ(page->LabelICAtoAIST->text(), QStringLiteral("АИСТ <- ВАК"));
    EXPECT_EQ(page->LabelAISTtoICA->text(), QStringLiteral("АИСТ -> ВАК"));
    EXPECT_TRUE(page->Memo2->isReadOnly());
    EXPECT_TRUE(page->Memo2->toPlainText().endsWith(QStringLiteral("T: 4 = 1000, R2")));
    EXPECT_FALSE(h.modified());

    retypeMemo(page->Memo, QStringLiteral("S: 1 = 2000\t'первый\n\n  \nt: 4 = 400, r2\n"));
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(entries(tervix->Aist().AddressMap()),
              (QStringList{"S 1.0 <2000> c0 'первый'", "T 4.0 <400> c2 ''", "? 2.0 <сумма> c0 ''"}));
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("S: 1 = 2000\t'первый\n\n  \nt: 4 = 400, r2\n"));
    ASSERT_EQ(h.Bind<TAistPropertyFrame>(TrxKind::Aist, tervix), page);
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("S: 1.0 = 2000\t'первый\nT: 4 = 400, R2"));
}

TEST_F(AistPageTest, ABadReceiveLineLeavesTheAistAsItWas)
{
    // The transmit memo, mode, counter, time-out and listen flag all change before a receive line
    // with a bit on type T fails the Apply. The page stays modified so the user can correct it.
    retypeMemo(page->Memo, QStringLiteral("T: 5 = 500"));
    retypeMemo(page->MemoRecv, QStringLiteral("T: 10 = 1000\nT: 11.2 = 1100\n"));
    page->ServerCheck->click();
    page->PageControl1->setCurrentIndex(1);
    // Row 1 of the service grid holds the datagram counter address, shown as 66.
    typeCell(page->SvcGrid, 1, 1, QStringLiteral("77"));
    retypeText(page->SpinEditRecvTimeout, QStringLiteral("500"));
    page->CheckBoxListenOnIEC104->click();
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("Для типа T не допустимо указание бита"));
    // Neither the mode nor the transmit map before the bad line is stored.
    const TAist& aist = tervix->Aist();
    EXPECT_EQ(aist.Mode(), AistModeClientServer);
    EXPECT_EQ(entries(aist.AddressMap()),
              (QStringList{"S 1.0 <100> c0 ''", "? 2.0 <сумма> c0 ''", "T 3.0 <300> c0 ''"}));
    EXPECT_EQ(entries(aist.AddressMapRecv()), QStringList{"T 9.0 <900> c0 ''"});
    EXPECT_EQ(aist.DgmCounterIecAddr(), 66u);
    EXPECT_EQ(aist.ReceiveTimeout(), 3000u);
    EXPECT_FALSE(aist.ListenOnIec104());
    EXPECT_TRUE(h.modified());
    // The disabled receive memo is still parsed and stored.
    page->RadioButtonBoth->click();
    retypeMemo(page->MemoRecv, QStringLiteral("T: 10 = 1000"));
    page->ServerCheck->click();
    EXPECT_FALSE(page->MemoRecv->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(aist.Mode(), AistModeServer);
    EXPECT_EQ(entries(aist.AddressMap()), (QStringList{"T 5.0 <500> c0 ''", "? 2.0 <сумма> c0 ''"}));
    EXPECT_EQ(entries(aist.AddressMapRecv()), QStringList{"T 10.0 <1000> c0 ''"});
    EXPECT_EQ(aist.DgmCounterIecAddr(), 77u);
    EXPECT_EQ(aist.ReceiveTimeout(), 500u);
    EXPECT_TRUE(aist.ListenOnIec104());
}

TEST_F(AistPageTest, TheModeDecidesWhichMapsCanBeEdited)
{
    struct Case
    {
        QRadioButton* radio;
        bool transmit, receive;
        TAistMode mode;
    };
    // Client mode leaves neither memo editable, server mode only the transmit memo, and both
    // directions both.
    const Case cases[] = {
        {page->ClientCheck, false, false, AistModeClient},
        {page->ServerCheck, true, false, AistModeServer},
        {page->RadioButtonBoth, true, true, AistModeClientServer},
    };
    EXPECT_TRUE(page->RadioButtonBoth->isChecked());
    EXPECT_TRUE(page->MemoRecv->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio->text().toStdString());
        c.radio->click();
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(page->Memo->isEnabled(), c.transmit);
        EXPECT_EQ(page->MemoRecv->isEnabled(), c.receive);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(tervix->Aist().Mode(), c.mode);
    }
    // No button checked counts as both directions.
    page->RadioButtonBoth->setAutoExclusive(false);
    page->RadioButtonBoth->click();
    EXPECT_FALSE(page->RadioButtonBoth->isChecked());
    page->ServerCheck->setAutoExclusive(false);
    tervix->Aist().SetMode(AistModeServer);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(tervix->Aist().Mode(), AistModeClientServer);
    EXPECT_FALSE(page->Memo->isEnabled());
}

TEST_F(AistPageTest, TheLinkStateCellSwitchesTheLinkStateChannel)
{
    // While the channel is off, the link-state cell shows a text instead of an address.
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("не назначен"));
    EXPECT_EQ(page->SvcGrid->CellText(1), QStringLiteral("66"));
    EXPECT_EQ(page->SvcGrid->horizontalHeaderItem(0)->text(), QStringLiteral("     НАИМЕНОВАНИЕ"));
    EXPECT_EQ(page->SvcGrid->horizontalHeaderItem(1)->text(), QStringLiteral("   ВАК"));
    page->PageControl1->setCurrentIndex(1);
    // A change of letter case alone is no edit.
    QLineEdit* editor = openCell(page->SvcGrid, 0, 1);
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    typeText(editor, QStringLiteral("Н"));
    EXPECT_EQ(page->SvcGrid->CellText(0), QStringLiteral("не назначеН"));
    EXPECT_FALSE(h.modified());
    typeText(editor, QStringLiteral("x"));
    EXPECT_TRUE(h.modified());
    h.Cancel();
    struct Case
    {
        const char* text;
        quint32 address;
        bool enabled;
    };
    // A number enables the channel at that address. The unassigned text in any letter case, or a
    // negative number, switches it off with address 0.
    const Case cases[] = {{"4001", 4001, true}, {"НЕ НАЗНАЧЕН", 0, false}, {"-5", 0, false}, {"1", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Enter in the grid applies.
        typeCell(page->SvcGrid, 0, 1, QString::fromUtf8(c.text), true);
        EXPECT_FALSE(h.modified());
        EXPECT_EQ(tervix->Aist().LinkStateIecAddr(), c.address);
        EXPECT_EQ(tervix->Aist().LinkStateIecAddrEnabled(), c.enabled);
    }
    // A cell that is not a whole number fails the Apply with the integer conversion's own message.
    typeCell(page->SvcGrid, 2, 1, QStringLiteral("12x"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'12x' is not a valid integer value"));
}

// A switched-off link-state channel shows as unassigned: its address stays as held while the cell is left
// as shown, whatever else is applied, and so does the place of an entry the memo shows no line for.
TEST_F(AistPageTest, WhatTheLinkStateCellAndTheMemosShowOnlyInPartStaysUntilEdited)
{
    TAist& aist = tervix->Aist();
    // 1024 with the channel still off: the cell shows unassigned. Applying another field must keep
    // both the address and the switched-off state, and leave the map, sum entry included, as it
    // was.
    aist.SetLinkStateIecAddr(1024);
    ASSERT_EQ(h.Bind<TAistPropertyFrame>(TrxKind::Aist, tervix), page);
    const QStringList map = entries(aist.AddressMap());
    retypeText(page->SpinEditRecvTimeout, QStringLiteral("500"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(aist.ReceiveTimeout(), 500u);
    EXPECT_EQ(aist.LinkStateIecAddr(), 1024u);
    EXPECT_FALSE(aist.LinkStateIecAddrEnabled());
    EXPECT_EQ(entries(aist.AddressMap()), map);

    // Edited, the cell is what it says; an edit of the cell undone by hand is no edit.
    page->PageControl1->setCurrentIndex(1);
    // Typing 7 and then the unassigned text returns the cell to what was shown, so the stored
    // address stays 1024.
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("7"));
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("не назначен"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(aist.LinkStateIecAddr(), 1024u);
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("7"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(aist.LinkStateIecAddr(), 7u);
    EXPECT_TRUE(aist.LinkStateIecAddrEnabled());
}

// A long comment is shown and kept whole: editing another line, or typing at the end of its own, never
// stores it cut.
TEST_F(AistPageTest, ALongCommentIsKeptWholeWhateverLineIsEdited)
{
    // 5000 letters and a closing mark, so the end of a stored comment shows whether it survived
    // whole.
    const QString comment = QString(5000, u'к') + u'!';
    TAist& aist = tervix->Aist();
    // Each case names the memo through a member pointer and the map through a function, so the map
    // is looked up after Apply. line is where the cursor goes (at its end), and entry is the entry
    // whose comment is checked. Typing 0 edits the line before the long comment, typing x
    // lengthens the comment itself, and in the receive memo a new line follows the commented one.
    const struct
    {
        const char* what;
        QPlainTextEdit* TAistPropertyFrame::*memo;
        std::function<TAistAddressMap&()> map;
        int line;
        QString typed;
        int entry;
        QString expected;
    } cases[] = {{"transmit, the line before edited",
                  &TAistPropertyFrame::Memo, [&]() -> auto& {return aist.AddressMap();
}
, 0, QStringLiteral("0"), 1, comment
} // namespace
, {"transmit, typed at the end of the comment",
   &TAistPropertyFrame::Memo, [&]() -> auto& {return aist.AddressMap();
}
, 1, QStringLiteral("x"), 1, comment + u'x'
}
, {"receive, a line added after it",
   &TAistPropertyFrame::MemoRecv, [&]() -> auto& {return aist.AddressMapRecv();
}
, 0, QStringLiteral("\nT: 10 = 1000"), 0, comment
}
,
}
;
for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The maps are rebuilt for each case because Apply replaces their entries with what the memos
    // held.
    aist.AddressMap().Clear();
    aist.AddressMapRecv().Clear();
    addEntry(aist.AddressMap(), AistSourceBit, 1, QStringLiteral("100"));
    addEntry(aist.AddressMap(), AistSourceWord, 3, QStringLiteral("300"));
    addEntry(aist.AddressMapRecv(), AistSourceWord, 9, QStringLiteral("900"));
    aist.AddressMap().Items(1)->SetComment(comment);
    aist.AddressMapRecv().Items(0)->SetComment(comment);
    // Binding again refills the memos from the rebuilt maps, long comments included.
    ASSERT_EQ(h.Bind<TAistPropertyFrame>(TrxKind::Aist, tervix), page);
    QPlainTextEdit* memo = page->*c.memo;
    memo->setFocus();
    // Puts the cursor at the end of the chosen line, so the typed text lands there.
    QTextCursor cursor(memo->document()->findBlockByNumber(c.line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(cursor);
    typeText(memo, c.typed);
    EXPECT_TRUE(h.Apply());
    ASSERT_GT(c.map().Count(), c.entry);
    const QString stored = c.map().Items(c.entry)->Comment();
    // Compared with EXPECT_TRUE so that a failure reports the stored length rather than printing
    // two strings of thousands of characters.
    EXPECT_TRUE(stored == c.expected) << stored.size() << " characters";
}
}

} // namespace

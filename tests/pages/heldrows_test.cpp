// Rows of the driver pages' tables and lines of the AIST maps that a controller holds and the user never
// edits: shown and left alone they keep what the controller holds, values the page would refuse or shows
// only in part included, whatever else is edited on the page; a row is checked once it is edited.

#include "app/trxkinds.h"
#include "model/aist.h"
#include "model/konus.h"
#include "model/servers.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "model/tk113.h"
#include "model/tm800a.h"
#include "support/extremefiles.h"
#include "support/modelfill.h"
#include "support/pageharness.h"
#include "gridtyping.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A controller of a document that also holds the data supplier the filled blocks name.
struct Installation
{
    Installation()
    {
        TTervix& supplier = *controllers.Add();
        supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
        supplier.Kompas().Devices().Add()->SetName(QStringLiteral("D1"));
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
};

void addAistEntry(TAistAddressMap& map, quint8 address, quint8 bit, TAistConversion conversion)
{
    TAistAddressEntry& e = *map.Add();
    e.SetSourceType(bit != 0 ? AistSourceBit : AistSourceWord);
    e.SetAistAddress(address);
    e.SetAistBit(bit);
    e.SetSource(QStringLiteral("4097"));
    e.SetConversion(conversion);
}

// What a controller holds beyond every block filled once: rows and entries its pages cannot take as typed.
void holdRowsThePagesRefuse(TTervix& t)
{
    // A group of 0 words on the PU-PU link, as the filled block holds it already.
    t.KonusPuPu().TITGroups().Add()->SetGrpNum(quint16(3 + 256 * 200));
    t.KonusDevices().Items(0)->TUGroups().Add()->SetGrpNum(5);
    t.TK113().TsGroups().Items(0)->SetKPNum(0);
    t.TK113().SetUseDecontTu(true);
    // A delay that asks whether to keep it.
    t.TK113().TuTable().Add()->SetExecTime(1000);
    TTM800ADevice& tm800a = *t.Tm800aDevices().Items(0);
    tm800a.SendSCycles().Items(0)->SetIecAddr(0);
    tm800a.SendSCycles().Items(1)->SetSCNumber(255);
    TAist& aist = t.Aist();
    aist.SetMode(AistModeClientServer);
    // A bit beyond the parameter's 8, a bit entry with a word's conversion, a word entry with the bit one's.
    addAistEntry(aist.AddressMap(), 7, 255, AistConversionNone);
    addAistEntry(aist.AddressMap(), 8, 2, AistConversion2);
    addAistEntry(aist.AddressMapRecv(), 9, 0, AistConversionInvert);
}

struct PageCase
{
    const char* what;
    int kind;
    // The field the user changes, and the same change made on the model.
    const char* spin;
    std::function<void(TTervix&)> change;
};

const PageCase kPages[] = {
    {"Конус ПУ-ПУ", TrxKind::KonusPuPu, "SpinEditTimeout",
     [](TTervix& t) { t.KonusPuPu().SetReceiveTimeout(6000); }},
    {"Конус КП", TrxKind::KonusPu, "SpinEditTimeout",
     [](TTervix& t) { t.KonusDevices().Items(0)->SetReceiveTimeout(6000); }},
    {"ТК-113", TrxKind::TK113, "SpinEditTimeout", [](TTervix& t) { t.TK113().SetReceiveTimeout(6000); }},
    {"TM800A", TrxKind::TM800ADevice, "SpinEditTimeout",
     [](TTervix& t) { t.Tm800aDevices().Items(0)->SetPacketRecvTimeout(6000); }},
    {"АИСТ", TrxKind::Aist, "SpinEditRecvTimeout", [](TTervix& t) { t.Aist().SetReceiveTimeout(6000); }},
};

// The controller read back, one field changed on its page and applied: the document says what the same
// change made on the model says, and the controller is sent what it held but that field. Before, these
// pages refused on every apply ("строка 1, некорректно заполнено поле "Кол-во": "0"", "Неверный номер
// бита"), asked about a TU delay nobody typed, or stored a bit entry without its conversion.
TEST(HeldRowsTest, RowsNobodyEditedKeepWhatTheControllerHolds)
{
    for (const bool refused : {false, true}) {
        Installation sample;
        fillEveryParamBlock(*sample.t);
        if (refused)
            holdRowsThePagesRefuse(*sample.t);
        const TParamFiles files = writeParamFiles(*sample.t);
        for (const PageCase& c : kPages) {
            SCOPED_TRACE(std::string(c.what) + (refused ? ", rows the page refuses" : ", as filled"));
            Installation doc;
            ASSERT_EQ(importParamFiles(*doc.t, files), QStringList{});
            Installation expected;
            ASSERT_EQ(importParamFiles(*expected.t, files), QStringList{});
            c.change(*expected.t);

            PageHarness h;
            ASSERT_NE(h.Bind<TPropertyFrame>(c.kind, PageObject(*doc.t, c.kind)), nullptr);
            retypeText(h.find<QWidget>(QString::fromLatin1(c.spin)), QStringLiteral("6000"));
            EXPECT_TRUE(h.Apply());
            EXPECT_EQ(h.errors(), QStringList{});
            EXPECT_EQ(h.boxes().texts(), QStringList{});
            EXPECT_EQ(ComponentToString(doc.controllers), ComponentToString(expected.controllers));
            EXPECT_EQ(differingFiles(writeParamFiles(*expected.t), writeParamFiles(*doc.t)), QStringList{});
        }
    }
}

QTableWidget* grid(PageHarness& h, const char* name)
{
    auto* frame = h.find<QWidget>(QString::fromLatin1(name));
    return frame ? frame->findChild<QTableWidget*>(QStringLiteral("Grid")) : nullptr;
}

// Once the user edits such a row, it is checked as any typed row, and the apply changes nothing.
TEST(HeldRowsTest, ARowIsCheckedOnceEdited)
{
    Installation sample;
    fillEveryParamBlock(*sample.t);
    holdRowsThePagesRefuse(*sample.t);
    const TParamFiles files = writeParamFiles(*sample.t);
    struct Case
    {
        const char* what;
        int kind;
        std::function<void(PageHarness&)> edit;
        QString refusal;
    };
    const Case cases[] = {
        {"Конус ПУ-ПУ, another cell of the row", TrxKind::KonusPuPu,
         [](PageHarness& h) { typeCell(grid(h, "GridTsGroup"), 0, 2, QStringLiteral("5")); },
         QStringLiteral("Ошибка: строка 1, некорректно заполнено поле \"Кол-во\": \"0\"\r\n"
                        "Укажите число от 1 до 8")},
        {"TM800A, the subcycle number retyped", TrxKind::TM800ADevice,
         [](PageHarness& h) { typeCell(grid(h, "GridTsSendSubcycle"), 0, 0, QStringLiteral("254")); },
         QStringLiteral("Ошибка: строка 1, некорректно заполнено поле \"№ подцикла\": \"254\"\r\n"
                        "Укажите число от 0 до 63")},
        {"АИСТ, a comment added to the line", TrxKind::Aist,
         [](PageHarness& h) {
             auto* memo = h.find<QPlainTextEdit>(QStringLiteral("Memo"));
             memo->setFocus();
             QTextCursor cursor(memo->document()->findBlockByNumber(1));
             cursor.movePosition(QTextCursor::EndOfBlock);
             memo->setTextCursor(cursor);
             typeText(memo, QStringLiteral(" 'x"));
         },
         QStringLiteral("Неверный номер бита \"255\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation doc;
        ASSERT_EQ(importParamFiles(*doc.t, files), QStringList{});
        const QString before = ComponentToString(doc.controllers);
        const TParamFiles readBack = writeParamFiles(*doc.t);
        PageHarness h;
        ASSERT_NE(h.Bind<TPropertyFrame>(c.kind, PageObject(*doc.t, c.kind)), nullptr);
        c.edit(h);
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{c.refusal});
        EXPECT_EQ(ComponentToString(doc.controllers), before);
        EXPECT_EQ(differingFiles(readBack, writeParamFiles(*doc.t)), QStringList{});
    }
}

} // namespace

// The Konus, AIST, TM800A, TM512 and TK-113 pages over controllers read back. Rows of their tables and lines
// of the AIST maps that the user never edits keep what the controller holds, values the page would refuse
// or shows only in part included, whatever else is edited on the page; a row is checked once it is edited.
// And every control changed and changed back by hand, then applied, leaves the document's text and the
// controller's files as they were, over controllers that hold their fields at either end, every block
// filled, and option words with every bit pattern a seeded generator gives.

#include "app/trxkinds.h"
#include "model/aist.h"
#include "model/konus.h"
#include "model/servers.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "model/tk113.h"
#include "model/tm512.h"
#include "model/tm800a.h"
#include "support/extremefiles.h"
#include "support/modelfill.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "gridtyping.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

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
    // A bit beyond the parameter's 8, a word entry with the bit entries' conversion.
    addAistEntry(aist.AddressMap(), 7, 255, AistConversionNone);
    addAistEntry(aist.AddressMapRecv(), 9, 0, AistConversionInvert);
}

// An entry whose line shows it only in part: a bit entry with a word's conversion, which its line leaves out.
void holdEntriesShownInPart(TTervix& t)
{
    addAistEntry(t.Aist().AddressMap(), 8, 2, AistConversion2);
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
TEST(HeldValuesTest, RowsNobodyEditedKeepWhatTheControllerHolds)
{
    const std::pair<const char*, void (*)(TTervix&)> held[] = {
        {"as filled", nullptr},
        {"entries shown in part", holdEntriesShownInPart},
        {"rows the page refuses", holdRowsThePagesRefuse},
    };
    for (const auto& [what, hold] : held) {
        Installation sample;
        fillEveryParamBlock(*sample.t);
        if (hold)
            hold(*sample.t);
        const TParamFiles files = writeParamFiles(*sample.t);
        for (const PageCase& c : kPages) {
            SCOPED_TRACE(std::string(c.what) + ", " + what);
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
TEST(HeldValuesTest, ARowIsCheckedOnceEdited)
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

// Option words of every pattern, groups of every shape, AIST entries of every bit and conversion, service
// channel addresses of any width.
void holdRandomWords(TTervix& t, std::mt19937& random)
{
    const auto word = [&random] { return quint32(random()); };
    const auto byte = [&random] { return quint8(random()); };
    TKonusDevices& konus = t.KonusDevices();
    konus.SetOptions(word());
    konus.SetRTSActiveValue(byte());
    konus.Items(0)->SetOptions(word());
    t.KonusPuPu().SetOptions(word());
    for (TKonusGroups* groups : {&konus.Items(0)->TSGroups(), &konus.Items(0)->TUGroups()})
        groups->Add()->SetGrpNum(byte());
    t.KonusPuPu().TITGroups().Add()->SetGrpNum(quint16(random()));
    t.Tm512Devices().Items(0)->SetOptions(word());
    t.Tm800aDevices().Items(0)->SetOptions(word());
    t.Tm800aDevices().Items(0)->RecvSCycles().Add()->SetSCNumber(byte());
    t.TK113().SetOptions(word());
    // Delays the TU check takes, asks about or refuses.
    t.TK113().TuTable().Add()->SetExecTime(quint16(random() % 9 * 1000));
    TAist& aist = t.Aist();
    aist.SetOptions(word());
    aist.SetMode(TAistMode(random() % 3));
    aist.SetMaxParamTx(byte());
    // Service channels anywhere in 32 bits, none at times.
    const auto address = [&random] { return random() % 4 == 0 ? 0u : quint32(random()); };
    aist.SetLinkStateIecAddr(address());
    aist.SetLinkStateIecAddrEnabled(true);
    aist.SetErrCounterIecAddr(address());
    konus.Items(0)->SetDgmCounterIecAddr(address());
    t.KonusPuPu().SetLinkStateIecAddr(address());
    t.Tm512Devices().Items(0)->SetLinkStateIecAddr(address());
    t.Tm800aDevices().Items(0)->SetErrCounterIecAddr(address());
    t.TK113().SetLinkStateIecAddr(address());
    for (TAistAddressMap* map : {&aist.AddressMap(), &aist.AddressMapRecv()}) {
        for (int i = 0; i < 3; ++i) {
            TAistAddressEntry& e = *map->Add();
            e.SetAistAddress(byte());
            e.SetAistBit(quint8(random() % 2 ? 0 : byte()));
            e.SetSourceType(e.AistBit() != 0 ? AistSourceBit : AistSourceWord);
            e.SetConversion(TAistConversion(random() % (AistConversionInvert + 1)));
            e.SetSource(QString::number(random() % 65536));
        }
    }
}

struct FileSet
{
    std::string name;
    TParamFiles files;
};

std::vector<FileSet> readBackSets()
{
    std::vector<FileSet> sets;
    for (const bool highest : {false, true}) {
        Installation start;
        fillEveryParamBlock(*start.t);
        sets.push_back({highest ? "highest" : "lowest", extremeParamFiles(*start.t, highest)});
    }
    for (unsigned seed = 0; seed < 8; ++seed) {
        Installation start;
        fillEveryParamBlock(*start.t);
        std::mt19937 random(seed);
        if (seed > 0)
            holdRandomWords(*start.t, random);
        sets.push_back({"seed " + std::to_string(seed), writeParamFiles(*start.t)});
    }
    return sets;
}

TEST(HeldValuesTest, EveryControlChangedAndChangedBackLeavesTheDocumentAsItWas)
{
    const int kinds[] = {TrxKind::KonusRoot,    TrxKind::KonusPu,     TrxKind::KonusPuPu, TrxKind::Aist,
                         TrxKind::TM800ADevice, TrxKind::TM512Device, TrxKind::TK113};
    for (const FileSet& set : readBackSets()) {
        SCOPED_TRACE(set.name);
        for (const int kind : kinds) {
            SCOPED_TRACE(kind);
            Installation doc;
            ASSERT_EQ(importParamFiles(*doc.t, set.files), QStringList{});
            const QString text = ComponentToString(doc.controllers);
            const TParamFiles files = writeParamFiles(*doc.t);
            PageHarness h;
            TPropertyFrame* page = h.Bind<TPropertyFrame>(kind, PageObject(*doc.t, kind));
            ASSERT_NE(page, nullptr);
            h.boxes().allowUnanswered();
            EXPECT_EQ(changeEveryFieldAndBack(page), QStringList{});
            h.frame()->SetPageModified(true);
            EXPECT_TRUE(h.Apply());
            EXPECT_EQ(h.errors(), QStringList{});
            EXPECT_EQ(h.boxes().texts(), QStringList{});
            EXPECT_EQ(ComponentToString(doc.controllers), text);
            EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
        }
    }
}

} // namespace

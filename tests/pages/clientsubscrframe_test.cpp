/*
 * Tests for the client subscription page: turning a range (start, count, target) into a per-bit
 * address map, switching back to a range, editing map cells, removing entries and applying the
 * range spins. SetUp adds one subscription to the fixture's collection. bind() shows it through
 * PageHarness, makeMap fills its map, and mapTexts flattens the entries into "local/bit/source"
 * strings for comparison. click() presses a widget by object name: Label5 converts to a map,
 * Label7 returns to a range, Button3 adds an entry and Button4 removes one.
 */
#include "pages/clientsubscrframe.h"

#include "app/trxkinds.h"
#include "model/addressmap.h"
#include "model/servers.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"
#include "gridtyping.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ClientSubscrFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { subscr = subscrs.Add(); }

    TClientSubscrFrame* bind()
    {
        // EXPECT_NE is used because ASSERT macros only compile in functions returning void; a null
        // page makes the caller crash, but the failure is still reported.
        auto* page = h.Bind<TClientSubscrFrame>(TrxKind::ClientSubscr, subscr);
        EXPECT_NE(page, nullptr);
        return page;
    }

    // A map subscription with entries (local address, bit, source).
    void makeMap(std::initializer_list<std::tuple<int, int, const char*>> entries)
    {
        // The kind is set before any entries are added, and the entries keep the order given,
        // which is also the order mapTexts reports.
        subscr->SetKind(CSKindMap);
        for (const auto& [address, bit, source] : entries) {
            TAddressMapItem* item = subscr->AddressMap().Add();
            item->SetLocalAddress(address);
            item->SetLocalBitNo(quint8(bit));
            item->SetSource(QString::fromUtf8(source));
        }
    }

    QStringList mapTexts() const
    {
        QStringList texts;
        for (int i = 0; i < subscr->AddressMap().Count(); ++i) {
            const TAddressMapItem& item = *subscr->AddressMap().Items(i);
            // For example, local 10, bit 1 and source "100.1" give "10/1/100.1".
            texts << QStringLiteral("%1/%2/%3")
                         .arg(item.LocalAddress())
                         .arg(item.LocalBitNo())
                         .arg(item.Source());
        }
        return texts;
    }

    void click(const char* name)
    {
        QTest::mouseClick(h.find<QWidget>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    TClientSubscrs subscrs;
    TClientSubscr* subscr = nullptr;
    PageHarness h;
};

TEST_F(ClientSubscrFrameTest, ConvertingARangeBuildsOneEntryPerWordAndBitFromTheSpinsAsShown)
{
    subscr->SetStartingAddress(1);
    subscr->SetCount(5);
    subscr->SetTargetAddress(1);
    bind();
    EXPECT_FALSE(h.find<QWidget>("RangePanel")->isHidden());
    EXPECT_TRUE(h.find<QWidget>("MapPanel")->isHidden());

    // Typed but not applied: the conversion takes what the spins show.
    retypeText(h.find<VclSpinEdit>("StartAddressSpin"), QStringLiteral("100"));
    // retypeText only edits the spin text. The stored start address stays 1, as the check after
    // Cancel shows.
    retypeText(h.find<VclSpinEdit>("TargetSpin"), QStringLiteral("10"));
    retypeText(h.find<VclSpinEdit>("CountSpin"), QStringLiteral("2"));
    click("Label5");

    // Each source word w and bit b yields local 10+w, bit b, source "(100+w).b". Count 2 gives 2×8
    // = 16 entries, from 10/1/100.1 to 11/8/101.8.
    QStringList expected;
    for (int word = 0; word < 2; ++word)
        for (int bit = 1; bit <= 8; ++bit)
            expected << QStringLiteral("%1/%2/%3.%2").arg(10 + word).arg(bit).arg(100 + word);
    EXPECT_EQ(mapTexts(), expected);
    EXPECT_EQ(subscr->Kind(), CSKindMap);
    EXPECT_TRUE(h.find<QWidget>("RangePanel")->isHidden());
    EXPECT_FALSE(h.find<QWidget>("MapPanel")->isHidden());
    auto* tree = h.find<QTableView>("Tree");
    ASSERT_EQ(tree->model()->rowCount(), 16);
    // Row 9 is word 1 (9 = 1×8 + 1), bit 2, so it holds 11 / 2 / 101.2.
    EXPECT_EQ(tree->model()->index(9, 0).data().toString(), QStringLiteral("11"));
    EXPECT_EQ(tree->model()->index(9, 1).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(tree->model()->index(9, 2).data().toString(), QStringLiteral("101.2"));
    // The conversion changed the document, which Cancel cannot undo.
    EXPECT_TRUE(h.frame()->Modified());
    // Cancel drops the unapplied spin texts only; the 16 converted entries stay.
    h.Cancel();
    EXPECT_EQ(subscr->AddressMap().Count(), 16);
    // The range values were never applied.
    EXPECT_EQ(subscr->StartingAddress(), 1);
}

TEST_F(ClientSubscrFrameTest, CountZeroGivesAnEmptyMapAndBackToARangeKeepsTheEntries)
{
    // The stale entry checks that converting with count 0 clears the map rather than appending to
    // it.
    makeMap({{1, 1, "old"}});
    subscr->SetCount(0);
    subscr->SetKind(CSKindRange);
    bind();
    click("Label5");
    EXPECT_EQ(subscr->AddressMap().Count(), 0);
    EXPECT_FALSE(h.find<QWidget>("MapPanel")->isHidden());

    // Each Button3 click appends one entry. The two entries then survive the switch back to a
    // range.
    click("Button3");
    click("Button3");
    EXPECT_EQ(subscr->AddressMap().Count(), 2);
    click("Label7");
    EXPECT_EQ(subscr->Kind(), CSKindRange);
    EXPECT_EQ(subscr->AddressMap().Count(), 2);
    EXPECT_FALSE(h.find<QWidget>("RangePanel")->isHidden());
    EXPECT_EQ(h.find<VclSpinEdit>("CountSpin")->Text(), QStringLiteral("0"));
    // Switching panels is no pending edit of the page.
    EXPECT_FALSE(h.modified());
}

TEST_F(ClientSubscrFrameTest, CellEditsAreStoredAtOnceOrRefusedWithTheEntryUnchanged)
{
    struct Case
    {
        int column;
        QString typed;
        QString expectedEntry;
        QString shown;
        QString error;
    };
    // Per case: the column typed into, the entry afterwards, the cell text afterwards and the one
    // expected error. A refused value leaves 5/3/src and its old text. An emptied bit cell stores
    // 0.
    const Case cases[] = {
        {0, QStringLiteral("77"), QStringLiteral("77/3/src"), QStringLiteral("77"), {}},
        {0, QStringLiteral("abc"), QStringLiteral("5/3/src"), QStringLiteral("5"),
         QStringLiteral("'abc' is not a valid integer value")},
        // client.map holds the address in 16 bits.
        {0, QStringLiteral("65535"), QStringLiteral("65535/3/src"), QStringLiteral("65535"), {}},
        {0, QStringLiteral("70000"), QStringLiteral("5/3/src"), QStringLiteral("5"),
         QStringLiteral("Недопустимое значение поля \"Адрес\": \"70000\"\r\nВозможные значения: 0..65535")},
        {1, QString(), QStringLiteral("5/0/src"), QString(), {}},
        {1, QStringLiteral("8"), QStringLiteral("5/8/src"), QStringLiteral("8"), {}},
        {1, QStringLiteral("x1"), QStringLiteral("5/3/src"), QStringLiteral("3"),
         QStringLiteral("'x1' is not a valid integer value")},
        {1, QStringLiteral("256"), QStringLiteral("5/3/src"), QStringLiteral("3"),
         QStringLiteral("Недопустимое значение поля \"Разряд\": \"256\"\r\nВозможные значения: 0..255")},
        {2, QStringLiteral("КП 7.1"), QStringLiteral("5/3/КП 7.1"), QStringLiteral("КП 7.1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from the single entry 5/3/src and a freshly bound page.
        subscr->AddressMap().Clear();
        makeMap({{5, 3, "src"}});
        bind();
        // The frame flag is cleared so Modified reflects only this case's edit.
        h.frame()->SetModified(false);
        auto* tree = h.find<QTableView>("Tree");
        // Errors accumulate over all cases, so only those after this index belong to the current
        // case.
        const int before = h.errors().size();
        typeCell(tree, 0, c.column, c.typed, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(mapTexts(), QStringList{c.expectedEntry});
        EXPECT_EQ(tree->model()->index(0, c.column).data().toString(), c.shown);
        const QStringList newErrors = h.errors().mid(before);
        EXPECT_EQ(newErrors, c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        // Only an accepted cell edit marks the document. Neither outcome leaves a pending page
        // edit, because cells are stored at once.
        EXPECT_EQ(h.frame()->Modified(), c.error.isEmpty());
        EXPECT_FALSE(h.modified());
    }
}

TEST_F(ClientSubscrFrameTest, RemoveNeedsAFocusedRowAndDeletesThatEntry)
{
    makeMap({{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}});
    bind();
    // Remove stays disabled until a grid row has focus.
    auto* remove = h.find<QPushButton>("Button4");
    EXPECT_FALSE(remove->isEnabled());
    auto* tree = h.find<QTableView>("Tree");
    // Clicking row 1 focuses the entry 2/2/b, the one expected to disappear.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->model()->index(1, 2)).center());
    EXPECT_TRUE(remove->isEnabled());
    h.frame()->SetModified(false);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(mapTexts(), (QStringList{QStringLiteral("1/1/a"), QStringLiteral("3/3/c")}));
    EXPECT_TRUE(h.frame()->Modified());
    EXPECT_EQ(tree->model()->rowCount(), 2);
}

TEST_F(ClientSubscrFrameTest, ApplyStoresTheRangeAndRefusesWordsBeyondSixteenBits)
{
    bind();
    retypeText(h.find<VclSpinEdit>("StartAddressSpin"), QStringLiteral("300"));
    retypeText(h.find<VclSpinEdit>("TargetSpin"), QStringLiteral("40"));
    retypeText(h.find<VclSpinEdit>("CountSpin"), QStringLiteral("70000"));
    EXPECT_TRUE(h.modified());
    // Apply refuses the count of 70000, and the start of 300 and target of 40 typed before it are
    // not stored either.
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors(),
              QStringList{QStringLiteral(
                  "Недопустимое значение поля \"Количество\": \"70000\"\r\nВозможные значения: 0..65535")});
    // The range before the refused count is not stored either.
    EXPECT_EQ(subscr->StartingAddress(), 1);
    EXPECT_EQ(subscr->Count(), 1);

    // The conversion refuses a count whose addresses would run beyond the file's 16 bits.
    click("Label5");
    // The limit follows from the typed start: 300 + count − 1 ≤ 65535 gives a count of at most
    // 65236. The conversion reads the spins, not the stored start of 1.
    EXPECT_EQ(h.errors().last(),
              QStringLiteral(
                  "Недопустимое значение поля \"Количество\": \"70000\"\r\nВозможные значения: 0..65236"));
    EXPECT_EQ(subscr->AddressMap().Count(), 0);
    retypeText(h.find<VclSpinEdit>("CountSpin"), QStringLiteral("65236"));
    click("Label5");
    // 65236 words × 8 bits = 521888 entries. The last source word is 300 + 65235 = 65535, bit 8.
    EXPECT_EQ(subscr->AddressMap().Count(), 65236 * 8);
    EXPECT_EQ(subscr->AddressMap().Items(65236 * 8 - 1)->Source(), QStringLiteral("65535.8"));
}

} // namespace

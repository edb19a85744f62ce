/*
 * Tests the TAist model: its property listing with constructor values, ListenOnIec104 as bit 0 of
 * the options word, Clear, deep Assign including Unresolved marks, and
 * TAistAddressMap::BuildOldRecord. BuildOldRecord is driven by a case table that states, for
 * parameter 5, the return value, the eight bit cells and the word record expected from a list of
 * map entries, plus one case for where its walk over the entries ends.
 */
#include "model/aist.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

TEST(Aist, PropertiesInDocumentOrderWithConstructorValues)
{
    TAist aist;
    // Both the property order and each constructor value are compared as listed lines.
    EXPECT_EQ(listProperties(aist), lines({
                                        "Mode enum AistModeServer",
                                        "AddressMap obj <0>",
                                        "AddressMapRecv obj <0>",
                                        "ReceiveTimeout u32 8000",
                                        "LinkStateIecAddr u32 1024",
                                        "LinkStateIecAddrEnabled bool False",
                                        "DgmCounterIecAddr u32 0",
                                        "ErrCounterIecAddr u32 0",
                                        "MaxParamTx u8 31",
                                        "ListenOnIec104 bool False",
                                    }));
    // Options starts at zero, which is why ListenOnIec104 lists as False.
    EXPECT_EQ(aist.Options(), 0u);
    EXPECT_EQ(listProperties(*aist.AddressMap().Add()), lines({
                                                            "SourceType enum AistSourceBit",
                                                            "SourceAddress u16 0",
                                                            "SourceAddress2 u16 0",
                                                            "SourceBit u8 0",
                                                            "AistAddress u8 0",
                                                            "AistBit u8 0",
                                                            "Conversion enum AistConversionNone",
                                                            "Source str ''",
                                                            "Comment str ''",
                                                        }));
    // A freshly added entry carries no resolution mark.
    EXPECT_EQ(aist.AddressMap().Items(0)->Unresolved(), 0);
}

TEST(Aist, ListenOnIec104IsBitZeroOfTheOptionsWord)
{
    TAist aist;
    // 0xF0 has bit 0 clear; setting the flag gives 0xF1 and clearing it returns 0xF0, leaving the
    // upper bits alone, and 0x3 reads as set.
    aist.SetOptions(0xF0);
    aist.SetListenOnIec104(true);
    EXPECT_EQ(aist.Options(), 0xF1u);
    EXPECT_TRUE(aist.ListenOnIec104());
    aist.SetListenOnIec104(false);
    EXPECT_EQ(aist.Options(), 0xF0u);
    aist.SetOptions(0x3);
    EXPECT_TRUE(aist.ListenOnIec104());
}

TEST(Aist, ClearEmptiesBothMapsAndRestoresTheDefaults)
{
    TAist aist;
    fillWithDistinctValues(aist, 2);
    // 0x81 has bit 0 set, so Clear must zero the options word as well as the properties.
    aist.SetOptions(0x81);
    ASSERT_EQ(aist.AddressMapRecv().Count(), 2);
    aist.Clear();
    const TAist fresh;
    // An empty difference means every property matches a fresh object.
    EXPECT_EQ(propertyDifference(aist, fresh), QString());
    EXPECT_EQ(aist.Options(), 0u);
}

TEST(Aist, AssignCopiesDeepAndKeepsTheResolutionMark)
{
    TAist source;
    fillWithDistinctValues(source, 8);
    // Different marks on different items of each map show that marks are copied per item, not as
    // one value.
    source.AddressMap().Items(0)->SetUnresolved(1);
    source.AddressMapRecv().Items(1)->SetUnresolved(3);

    TAist copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());
    EXPECT_TRUE(copy.ListenOnIec104());
    EXPECT_EQ(copy.AddressMap().Items(0)->Unresolved(), 1);
    EXPECT_EQ(copy.AddressMapRecv().Items(1)->Unresolved(), 3);

    // Changing the copy leaves the source alone, so the entries were copied rather than shared.
    copy.AddressMap().Items(0)->SetSource("другой");
    EXPECT_NE(source.AddressMap().Items(0)->Source(), "другой");
}

namespace {

// One address map entry to add for a case; conversion is none unless given.
struct Entry
{
    TAistSourceType type;
    quint8 aistAddress;
    quint8 aistBit;
    quint16 sourceAddress;
    quint8 sourceBit;
    TAistConversion conversion = AistConversionNone;
};

// An expected bit cell at position index; invert is 1 for entries with AistConversionInvert.
struct Cell
{
    int index;
    quint16 sourceAddress;
    quint8 sourceBit;
    quint8 invert;
};

} // namespace

TEST(AistAddressMap, BuildOldRecord)
{
    const struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        int result;
        std::vector<Cell> cells; // every other cell is zero
        // The expected word record, all zero when given as {}.
        TAistOldWordRecord word;
    } cases[] = {
        {"no entry for the parameter",
         {{AistSourceBit, 6, 1, 10, 1}, {AistSourceWord, 4, 0, 11, 0}},
         0,
         {},
         {}},
        {"bits 1 and 8",
         {{AistSourceBit, 5, 1, 100, 2},
          {AistSourceBit, 6, 2, 1, 1},
          {AistSourceBit, 5, 8, 107, 9, AistConversionInvert}},
         1,
         {{0, 100, 2, 0}, {7, 107, 9, 1}},
         {}},
        {"word entry", {{AistSourceWord, 5, 0, 300, 0, AistConversion3}}, 2, {}, {300, 3}},
        {"last entry decides: word then bit",
         {{AistSourceWord, 5, 0, 300, 0, AistConversion2}, {AistSourceBit, 5, 3, 12, 4}},
         1,
         {{2, 12, 4, 0}},
         {300, 2}},
        {"last entry decides: bit then word",
         {{AistSourceBit, 5, 3, 12, 4}, {AistSourceWord, 5, 0, 300, 0, AistConversion1}},
         2,
         {{2, 12, 4, 0}},
         {300, 1}},
        {"later word overwrites",
         {{AistSourceWord, 5, 0, 1, 0}, {AistSourceWord, 5, 0, 2, 0, AistConversionInvert}},
         2,
         {},
         {2, 6}},
        {"other source types are ignored",
         {{AistSourceSum, 5, 1, 1, 1}, {AistSourceDif, 5, 0, 2, 0}, {AistSourceNone, 5, 2, 3, 3}},
         0,
         {},
         {}},
        // Bits outside 1..8 have no cell: nothing is written past the record and nothing counts.
        {"bits without a cell",
         {{AistSourceBit, 5, 0, 1, 1}, {AistSourceBit, 5, 9, 2, 2}, {AistSourceBit, 5, 255, 3, 3}},
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAistAddressMap map;
        for (const Entry& e : c.entries) {
            TAistAddressEntry* item = map.Add();
            item->SetSourceType(e.type);
            item->SetAistAddress(e.aistAddress);
            item->SetAistBit(e.aistBit);
            item->SetSourceAddress(e.sourceAddress);
            item->SetSourceBit(e.sourceBit);
            item->SetConversion(e.conversion);
        }
        TAistOldBitRecords bits;
        // All cells start as all ones so a case with no cells shows that BuildOldRecord zeroes
        // every cell it does not fill.
        bits.fill({0xFFFF, 0xFF, 0xFF});
        TAistOldWordRecord word;
        // Per the table, entries for other addresses are skipped, the result is 0 with no match, 1
        // when the last match is a bit and 2 when it is a word; in "bits 1 and 8" entry bit 1
        // fills cell 0 with 100 and 2, the address 6 entry is skipped, and bit 8 fills cell 7 with
        // 107, 9 and invert 1.
        EXPECT_EQ(map.BuildOldRecord(5, bits, word), c.result);
        TAistOldBitRecords expected{};
        // Cell index is the entry's AistBit minus one, so bit 3 lands in cell 2.
        for (const Cell& cell : c.cells)
            expected[cell.index] = {cell.sourceAddress, cell.sourceBit, cell.invert};
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bits[i].SourceAddress, expected[i].SourceAddress);
            EXPECT_EQ(bits[i].SourceBit, expected[i].SourceBit);
            EXPECT_EQ(bits[i].Invert, expected[i].Invert);
        }
        EXPECT_EQ(word.SourceAddress, c.word.SourceAddress);
        EXPECT_EQ(word.Conversion, c.word.Conversion);
    }
}

TEST(AistAddressMap, BuildOldRecordStopsOnceAllEightCellsAreFilled)
{
    TAistAddressMap map;
    // Source bit and conversion stay at their defaults; only type, bit and source address vary.
    auto add = [&](TAistSourceType type, quint8 bit, quint16 source) {
        TAistAddressEntry* e = map.Add();
        e->SetSourceType(type);
        e->SetAistAddress(1);
        e->SetAistBit(bit);
        e->SetSourceAddress(source);
    };
    // Cell 1 twice and an out-of-range bit: eight entries that fill only seven distinct cells.
    for (quint8 bit : {1, 1, 2, 3, 4, 5, 9, 6, 7})
        add(AistSourceBit, bit, 10 + bit);
    add(AistSourceWord, 0, 500); // still taken: only seven cells are filled
    add(AistSourceBit, 8, 18);   // the eighth cell ends the walk
    add(AistSourceWord, 0, 600); // never reached
    add(AistSourceBit, 1, 999);

    TAistOldBitRecords bits;
    TAistOldWordRecord word;
    // The last entry taken is the bit-8 one, so the result is 1; each cell holds 10 plus its bit,
    // which is 11 plus its index, and the later entries for bit 1 and word 600 never apply.
    EXPECT_EQ(map.BuildOldRecord(1, bits, word), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bits[i].SourceAddress, 11 + i) << i;
    EXPECT_EQ(word.SourceAddress, 500);
}

/*
 * Checks three small model containers. TIntegerList is checked for order, bounds, copying and its
 * text stream form. TAddressMap is checked for its lookup rules, its fixed-size binary form, its
 * behaviour on short streams and on more entries than its 16-bit count holds. Assign is checked to
 * copy every published property of the map and the int collection. addEntry builds a map entry
 * from one row of numbers so each case reads as a table.
 */
#include "model/addressmap.h"
#include "model/binarystream.h"
#include "model/intcollection.h"
#include "model/integerlist.h"
#include "model/streaming.h"
#include "model/sysutils.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Appends a fresh item through map.Add and sets all five fields, with count 0 unless given; the
// item is returned so a caller can set more, such as Source.
TAddressMapItem* addEntry(TAddressMap& map, qint32 source, quint8 sourceBit, qint32 local, quint8 localBit,
                          qint32 count = 0)
{
    TAddressMapItem* e = map.Add();
    e->SetSourceAddress(source);
    e->SetSourceBitNo(sourceBit);
    e->SetLocalAddress(local);
    e->SetLocalBitNo(localBit);
    e->SetCount(count);
    return e;
}

} // namespace

TEST(IntegerList, KeepsOrderAndDuplicates)
{
    TIntegerList list;
    for (qint32 v : {5, -3, 5, 2147483647})
        list.Add(v);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(2), 5);
    // IndexOf gives the first of duplicate values, so 5 is found at 0 and not at 2; an absent
    // value gives -1.
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_EQ(list.IndexOf(7), -1);
    // Index 4 equals Count, so both ends of the valid range 0..3 are probed and each raises
    // EListError.
    EXPECT_THROW(list.Items(4), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(IntegerList, AssignMakesAnExactCopy)
{
    TIntegerList source, target;
    for (qint32 v : {1, 2, 3})
        source.Add(v);
    for (qint32 v : {9, 9, 9, 9, 9})
        target.Add(v);
    // Assign replaces rather than merges: the five nines are gone and exactly the source's three
    // values remain.
    target.Assign(source);
    EXPECT_EQ(target.Values(), (std::vector<qint32>{1, 2, 3}));
    TIntCollection other;
    // A source of another class is not converted; Assign raises EConvertError.
    EXPECT_THROW(target.Assign(other), EConvertError);
}

TEST(IntegerList, StoresItselfAsTheDataListOnlyWhenNotEmpty)
{
    TIntegerList list;
    // An empty list writes no Data property at all, only the header and end.
    EXPECT_EQ(ComponentToText(list), "object TIntegerList\r\nend\r\n");
    list.Add(10);
    // The smallest qint32 is written as an expression because 2147483648 is not an int literal;
    // the text must keep its sign.
    list.Add(-2147483647 - 1);
    const QByteArray text = ComponentToText(list);
    EXPECT_EQ(text, "object TIntegerList\r\n  Data = (\r\n    10\r\n    -2147483648)\r\nend\r\n");

    TIntegerList back;
    back.Add(77);
    // back already held 77, so equal values afterwards show that reading replaces the list's
    // contents.
    ReadComponentBytes(back, text, TStreamFormat::Auto, {});
    EXPECT_EQ(back.Values(), list.Values()) << "reading replaces what the list held";
    TIntegerList untouched;
    // A text without Data leaves an empty list empty and raises nothing.
    ReadComponentBytes(untouched, "object TIntegerList\r\nend\r\n", TStreamFormat::Auto, {});
    EXPECT_EQ(untouched.Count(), 0);
}

TEST(AddressMap, LookupTranslatesSingleAddressesInEntryOrder)
{
    TAddressMap whole;
    addEntry(whole, 100, 0, 7, 0);
    TAddressMap bits;
    addEntry(bits, 100, 3, 7, 1);
    addEntry(bits, 100, 0, 9, 0);
    TAddressMap bitOnly;
    addEntry(bitOnly, 100, 3, 7, 1, 50);
    TAddressMap high;
    addEntry(high, 65535, 0, 0x12345, 0);

    // found is Lookup's result; local and localBit are what the outputs hold afterwards, where
    // 0xEEEE and 0xEE mean the output was not written. A source bit of 0 acts as a whole-word
    // entry that passes the asked bit through, as in 100 bit 5 giving 7 bit 5. Entries are tried
    // in order, so bit 3 hits the first entry of bits and bit 4 falls to the second. Count 50 does
    // not make 101 match. 65535 matches unsigned, and local 0x12345 comes back as 0x2345.
    const struct
    {
        const char* name;
        const TAddressMap& map;
        quint16 address;
        quint8 bit;
        bool found;
        quint16 local;
        quint8 localBit;
    } cases[] = {
        {"whole word keeps the bit", whole, 100, 5, true, 7, 5},
        {"other address", whole, 101, 0, false, 0xEEEE, 0xEE},
        {"matching bit", bits, 100, 3, true, 7, 1},
        {"falls through to the whole-word entry", bits, 100, 4, true, 9, 4},
        // the local address is handed out as soon as the address matches, even when the bit does not
        {"address matched, bit not", bitOnly, 100, 4, false, 7, 0xEE},
        {"count is not a range", bitOnly, 101, 3, false, 0xEEEE, 0xEE},
        {"address widened without sign, local cut to 16 bits", high, 65535, 2, true, 0x2345, 2},
    };
    // Each case starts both outputs at the sentinel values, so a case can show exactly which
    // outputs Lookup wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quint16 local = 0xEEEE;
        quint8 localBit = 0xEE;
        EXPECT_EQ(c.map.Lookup(c.address, c.bit, local, localBit), c.found);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(localBit, c.localBit);
    }
}

// Only SourceAddress, LocalAddress and Count are written, each in four little-endian bytes, after
// a two-byte entry count. Bit numbers and Source are dropped, as the read-back shows.
TEST(AddressMap, StreamFormHoldsTwelveBytesPerEntry)
{
    TAddressMap map;
    addEntry(map, 100, 3, 7, 1, 2)->SetSource("kp\\ts1");
    addEntry(map, -1, 0, 0x01020304, 0, 65536);
    TBinaryWriter w;
    w.writeU8(0xAA); // the map sits inside a larger file
    map.SaveToStream(w);
    EXPECT_EQ(w.data().toHex(' '), QByteArray::fromHex("aa"
                                                       "0200"      // count
                                                       "64000000"  // SourceAddress 100
                                                       "07000000"  // LocalAddress 7
                                                       "02000000"  // Count 2
                                                       "ffffffff"  // SourceAddress -1
                                                       "04030201"  // LocalAddress
                                                       "00000100") // Count 65536
                                       .toHex(' '));
    // 2 bytes of count plus 2 entries of 12 bytes gives 26, leaving out the leading marker byte.
    EXPECT_EQ(w.size() - 1, 26);

    TAddressMap back;
    addEntry(back, 1, 1, 1, 1, 1);
    // The reader starts at offset 1, past the 0xAA marker that stands for the rest of a file.
    TBinaryReader r(w.data(), 1);
    back.LoadFromStream(r);
    // back held one entry before the load, so the two loaded entries follow it at indices 1 and 2.
    ASSERT_EQ(back.Count(), 3) << "loading appends";
    EXPECT_EQ(back[1]->SourceAddress(), 100);
    EXPECT_EQ(back[1]->LocalAddress(), 7);
    EXPECT_EQ(back[1]->Count(), 2);
    // Bit numbers and Source are not in the stream, so loaded entries hold 0 and an empty string
    // whatever was saved.
    EXPECT_EQ(back[1]->SourceBitNo(), 0);
    EXPECT_EQ(back[1]->LocalBitNo(), 0);
    EXPECT_TRUE(back[1]->Source().isEmpty());
    EXPECT_EQ(back[2]->SourceAddress(), -1);
    EXPECT_EQ(back[2]->Count(), 65536);
    EXPECT_TRUE(r.atEnd());
}

TEST(AddressMap, ShortStreamRaisesReadErrorAndKeepsTheEntriesReadBefore)
{
    TAddressMap full;
    addEntry(full, 1, 0, 2, 0, 3);
    addEntry(full, 4, 0, 5, 0, 6);
    TBinaryWriter w;
    full.SaveToStream(w);
    const struct
    {
        int length;
        int entries;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {13, 0}, {14, 1}, {25, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TAddressMap map;
        TBinaryReader r(w.data().left(c.length));
        try {
            map.LoadFromStream(r);
            FAIL() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        EXPECT_EQ(map.Count(), c.entries);
    }
}

TEST(AddressMap, MoreEntriesThanTheCountFieldHoldsAreRefused)
{
    TAddressMap map;
    for (int i = 0; i < 65535; ++i)
        map.Add();
    TBinaryWriter fits;
    map.SaveToStream(fits);
    // 65535 entries are the most the 16-bit count holds: 2 + 65535 × 12 bytes.
    EXPECT_EQ(fits.size(), 2 + 65535 * 12);

    map.Add();
    TBinaryWriter w;
    w.writeU8(1);
    // The 65536th entry is refused before any byte is written; the message gives the entry count
    // and the limit.
    EXPECT_EQ(messageOf([&] { map.SaveToStream(w); }),
              "Таблица адресов содержит 65536 записей, а в файл помещается не более 65535");
    // Only the earlier marker byte remains, so the check runs before the count is written.
    EXPECT_EQ(w.size(), 1) << "nothing written";
}

TEST(SmallTypes, AssignCopiesEveryPublishedProperty)
{
    TAddressMap map, mapCopy;
    for (int i = 0; i < 4; ++i)
        fillWithDistinctValues(*map.Add(), 3 + 10 * i);
    addEntry(mapCopy, 1, 1, 1, 1, 1);
    // mapCopy held one entry beforehand; ending with exactly four shows Assign clears before
    // copying.
    mapCopy.Assign(map);
    EXPECT_EQ(mapCopy.Count(), 4);
    // propertyDifference returns an empty string when every published property matches.
    EXPECT_EQ(propertyDifference(map, mapCopy).toStdString(), "");

    TIntCollection ints, intsCopy;
    for (int i = 0; i < 3; ++i)
        fillWithDistinctValues(*ints.Add(), 8 + i);
    intsCopy.Assign(ints);
    EXPECT_EQ(propertyDifference(ints, intsCopy).toStdString(), "");
    EXPECT_EQ(intsCopy.Count(), 3);

    TAddressMapItem& item = *map[0];
    TIntItem& wrong = *ints[0];
    // Items of different classes are not converted into each other; Assign raises EConvertError.
    EXPECT_THROW(item.Assign(wrong), EConvertError);
}

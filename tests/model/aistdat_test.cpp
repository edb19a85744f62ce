/*
 * Checks how the Aist block of a controller model is written to and read back from its parameter
 * file. The tests cover the exact bytes the writer emits for each mode and format version, and how
 * source texts such as "3:SB:5" become 32-bit codes. The helpers build a model with every Aist
 * setting moved off its default. readBackEntries reshapes a source model into what a reader
 * rebuilds, so whole blocks can be compared after a write and an import. Expected bytes are
 * assembled from shared hex fragments. Failure cases check the exact message and that the block
 * keeps its earlier values.
 */
#include "model/aist.h"
#include "model/binarystream.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Appends an entry and returns a reference into the map, so callers can set the fields this leaves
// alone. A non-zero aistBit makes the entry a bit source and zero makes it a word source.
TAistAddressEntry& addEntry(TAistAddressMap& map, quint8 aistAddress, quint8 aistBit, const char* source,
                            TAistConversion conversion)
{
    TAistAddressEntry& e = *map.Add();
    e.SetAistAddress(aistAddress);
    e.SetAistBit(aistBit);
    e.SetSourceType(aistBit != 0 ? AistSourceBit : AistSourceWord);
    e.SetSource(QString::fromUtf8(source));
    e.SetConversion(conversion);
    return e;
}

// Two transmit entries, one receive entry and every setting away from its default.
void nonDefaultAist(TTervix& t, TAistMode mode)
{
    TAist& aist = t.Aist();
    aist.SetMode(mode);
    TAistAddressEntry& bit = addEntry(aist.AddressMap(), 1, 1, "3:SB:5", AistConversionInvert);
    // Not in the current layout.
    bit.SetSourceAddress(100);
    bit.SetSourceBit(4);
    bit.SetComment(QStringLiteral("вход"));
    addEntry(aist.AddressMap(), 2, 0, "1000", AistConversion2);
    addEntry(aist.AddressMapRecv(), 9, 3, "2:Online", AistConversionNone);
    aist.SetLinkStateIecAddr(4097);
    aist.SetLinkStateIecAddrEnabled(true);
    aist.SetDgmCounterIecAddr(4100);
    aist.SetErrCounterIecAddr(4101);
    aist.SetReceiveTimeout(9000);
    aist.SetMaxParamTx(20);
    // The options only survive a round trip from format version 8 on, as
    // EachVersionCarriesTheSectionsItBrought shows.
    aist.SetOptions(0x41);
}

// The entries as a reader makes them: the source as its decimal code, the type from the bit, nothing else.
void readBackEntries(TAistAddressMap& map)
{
    for (int i = 0; i < map.Count(); ++i) {
        TAistAddressEntry& e = *map.Items(i);
        // A default-built entry supplies the source address and bit that a reader leaves, so the
        // expectation does not hard-code them.
        const TAistAddressEntry fresh(nullptr);
        // For example, "3:SB:5" becomes "237573", the decimal form of 0x3A005.
        e.SetSource(QString::number(AistSourceToCode(e.Source())));
        e.SetSourceAddress(fresh.SourceAddress());
        e.SetSourceBit(fresh.SourceBit());
        e.SetComment(QString());
    }
}

// Multi-byte fields are little-endian: 4097 is 0x1001, written 01 10 00 00. The parameter count is
// a single byte, 0x14.
const char kSettings[] =
    // link state 4097 | datagram counter 4100 | error counter 4101 | receive time-out 9000 | 20 parameters |
    // options
    " 01100000 04100000 05100000 28230000 14 41000000";
// The entry count is 16-bit. Each entry is an Aist address byte, a bit byte, a 32-bit source code
// and a conversion byte, so 05A00300 is 0x3A005, the code for "3:SB:5".
const char kTransmitEntries[] =
    // 2 entries: parameter 1 bit 1 from 3:SB:5 inverted | parameter 2 (word) from 1000, conversion 2
    " 0200 01 01 05A00300 06 02 00 E8030000 02";
// Here 01A00200 is 0x2A001, the code for "2:Online".
const char kReceiveEntries[] =
    // 1 entry: parameter 9 bit 3 from 2:Online, no conversion
    " 0100 09 03 01A00200 00";

// Joins hex fragments so that a layout can be built from the shared pieces above.
std::string concat(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

} // namespace

// The cases show the packing: the node sits in bits 16 and up, the kind in bits 12 to 15 and the
// address in the low 12 bits. So "3:SB:5" is 3<<16 | 0xA000 | 5 = 0x3A005. "$" marks hex, "-1"
// wraps to 0xFFFFFFFF, and named signals such as Online match whatever their case.
TEST(AistDat, SourceTextsGiveTheirCodes)
{
    const struct
    {
        const char* text;
        quint32 code;
    } cases[] = {
        {"12345", 12345},
        {"$10", 16},
        {"-1", 0xFFFFFFFF},
        // what the reader gives back for a code with the top bit set
        {"4294967295", 0xFFFFFFFF},
        {"3:SB:5", 0x3A005},
        {"1:S:7", 0x10007},
        {"1:t:4095", 0x11FFF},
        {"255:I:1", 0xFF2001},
        {"0:C:1", 0x2001},
        {"1:U:2", 0x13002},
        {"1:sw:1", 0x1B001},
        {"3:Online", 0x3A001},
        {"3:ONLINE", 0x3A001},
        {"2:DatagramCount", 0x2B001},
        {"2:errorcount", 0x2B002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AistSourceToCode(QString::fromLatin1(c.text)), c.code);
    }
}

// The third field tells which handler should catch the error. EConvertError is for a part that is
// not an integer at all. Another Exception is for parts that parse but cannot be encoded, such as
// an address past 12 bits or a node past 8.
TEST(AistDat, SourceTextsThatDoNotParseAreRefused)
{
    const struct
    {
        const char* text;
        const char* message;
        bool conversion;
    } cases[] = {
        // the address part is named even when the kind is wrong
        {"1:X:2", "Неверный адрес: 2", false},
        {"1:Foo", "Неверный адрес: Foo", false},
        // an empty kind is still a kind: the address part is named, not the rest
        {"1::5", "Неверный адрес: 5", false},
        // an address or a node that would run into the neighbouring bits
        {"1:S:4096", "Неверный адрес: 4096", false},
        {"1:S:-1", "Неверный адрес: -1", false},
        {"256:S:1", "Неверный адрес: 256", false},
        {"-1:Online", "Неверный адрес: -1", false},
        {"", "'' is not a valid integer value", true},
        {"abc", "'abc' is not a valid integer value", true},
        {"4294967296", "'4294967296' is not a valid integer value", true},
        {"x:S:1", "'x' is not a valid integer value", true},
        {"1:S:y", "'y' is not a valid integer value", true},
        {"1:SB:5:6", "'5:6' is not a valid integer value", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Handlers are tried in order, so an EConvertError always reaches the first one, even
        // where the second could also match.
        try {
            AistSourceToCode(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(c.conversion);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        } catch (const Exception& e) {
            EXPECT_FALSE(c.conversion);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// Each case writes a set-up model, checks the exact bytes and imports them into a second model.
// readBack then turns the source into what a reader would hold, and the two Aist blocks are
// compared.
TEST(AistDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        bool oldFormat;
        std::string bytes;
        // The model a controller reading the file back holds.
        void (*readBack)(TTervix&);
    } cases[] = {
        {"default", [](TTervix&) {}, false,
         // layout 3 | server | no entries | version 8 | no receive entries | link state off |
         // counters 0, 0 | receive time-out 8000 | 31 parameters | options 0
         "0300 0000 0000 0800 0000 00000000 00000000 00000000 401F0000 1F 00000000",
         // A link state that is off reads back as address 0.
         [](TTervix& t) { t.Aist().SetLinkStateIecAddr(0); }},
        {"server", [](TTervix& t) { nonDefaultAist(t, AistModeServer); }, false,
         // layout 3 | server | transmit entries | version 8 | no receive entries (not a client) | settings
         concat({"0300 0000", kTransmitEntries, " 0800 0000", kSettings}),
         [](TTervix& t) {
             readBackEntries(t.Aist().AddressMap());
             // A server file has no receive section, so the receive entries are gone after the
             // round trip.
             t.Aist().AddressMapRecv().Clear();
         }},
        {"client-server", [](TTervix& t) { nonDefaultAist(t, AistModeClientServer); }, false,
         concat({"0300 0200", kTransmitEntries, " 0800", kReceiveEntries, kSettings}),
         [](TTervix& t) {
             readBackEntries(t.Aist().AddressMap());
             readBackEntries(t.Aist().AddressMapRecv());
         }},
        {"client", [](TTervix& t) { nonDefaultAist(t, AistModeClient); }, false,
         // a client carries neither map, whatever they hold
         concat({"0300 0100 0000 0800 0000", kSettings}),
         [](TTervix& t) {
             // A client file carries no entries at all, so both maps read back empty even though
             // the source filled them.
             t.Aist().AddressMap().Clear();
             t.Aist().AddressMapRecv().Clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        expectWrittenAndImported(source, kAistDat, hexBytes(c.bytes.c_str()), target, c.oldFormat);
        // readBack runs only after the write, so the full source produced the bytes and only the
        // comparison sees the reshaped model.
        c.readBack(source);
        EXPECT_EQ(propertyDifference(source.Aist(), target.Aist()), QString());
        EXPECT_EQ(target.Aist().Options(), source.Aist().Options());
    }
}

// Source texts come back as decimal codes, and writing those codes again gives identical bytes.
TEST(AistDat, ReadBackSourcesAreDecimalCodesThatWriteBackUnchanged)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    nonDefaultAist(source, AistModeClientServer);
    // An all-ones hex code, to show how the reader spells a code with the top bit set.
    addEntry(source.Aist().AddressMap(), 3, 0, "$FFFFFFFF", AistConversionNone);
    const QByteArray bytes = writeParamFile(source, kAistDat, false);

    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFile(target, kAistDat.name, bytes), QStringList());
    const TAistAddressMap& map = target.Aist().AddressMap();
    ASSERT_EQ(map.Count(), 3);
    // "3:SB:5" is 0x3A005 = 3*65536 + 40965 = 237573.
    EXPECT_EQ(map.Items(0)->Source(), "237573");
    EXPECT_EQ(map.Items(0)->SourceType(), AistSourceBit);
    EXPECT_EQ(map.Items(1)->Source(), "1000");
    EXPECT_EQ(map.Items(1)->SourceType(), AistSourceWord);
    // The reader gives this code back in decimal, not as -1.
    EXPECT_EQ(map.Items(2)->Source(), "4294967295");
    // "2:Online" is 0x2A001 = 2*65536 + 40961 = 172033.
    EXPECT_EQ(target.Aist().AddressMapRecv().Items(0)->Source(), "172033");
    EXPECT_EQ(writeParamFile(target, kAistDat, false), bytes);
}

TEST(AistDat, OldFirmwareLayout)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TAist& aist = t.Aist();
    aist.SetMode(AistModeClientServer);
    TAistAddressMap& map = aist.AddressMap();
    // The old layout takes source addresses and bits, not the source texts (left empty here).
    auto add = [&map](quint8 aistAddress, TAistSourceType type, quint8 aistBit, quint16 source,
                      quint8 sourceBit, TAistConversion conversion) {
        TAistAddressEntry& e = addEntry(map, aistAddress, aistBit, "", conversion);
        e.SetSourceType(type);
        e.SetSourceAddress(source);
        e.SetSourceBit(sourceBit);
    };
    add(0, AistSourceBit, 1, 100, 3, AistConversionInvert);
    add(0, AistSourceBit, 8, 101, 4, AistConversionNone);
    add(2, AistSourceWord, 0, 500, 0, AistConversion3);
    // No cell for bit 9, and sums have no record: both slots stay empty.
    add(3, AistSourceBit, 9, 102, 0, AistConversionNone);
    add(4, AistSourceSum, 0, 103, 0, AistConversionNone);
    // Slot 250 is the last one the old layout has.
    add(250, AistSourceWord, 0, 7, 0, AistConversionNone);
    // Beyond the last slot.
    add(251, AistSourceWord, 0, 8, 0, AistConversionNone);
    addEntry(aist.AddressMapRecv(), 9, 3, "2:Online", AistConversionNone);

    const QByteArray bytes = writeParamFile(t, kAistDat, true);
    // Offsets count from the start of the file. The 4-byte header plus 251 slots of 3 bytes puts
    // the first cell at 757. A bit cell holds 8 records of 4 bytes, so the next word lands at 757
    // + 32 = 789. A 3-byte word record puts the one after it at 792. The *247 repeats cover slots
    // 3 to 249.
    EXPECT_EQ(bytes.toHex(' '), hexBytes(
                                    // version 2 | client-server
                                    "0200 0200"
                                    // slot 0: bits at 757 | slot 1 empty | slot 2: word at 789 | slots 3 to
                                    // 249 empty | slot 250: word at 792
                                    " 01 F502 000000 02 1503 000000*247 02 1803"
                                    // 757: bit 1 from 100.3 inverted | bits 2 to 7 none | bit 8 from 101.4
                                    " 6400 03 01 00000000*6 6500 04 00"
                                    // 789: word from 500, conversion 3 | 792: word from 7, no conversion
                                    " F401 03 0700 00")
                                    .toHex(' '));

    // Our reader takes only the current layout; the refused file leaves the block as it was.
    TTervix& target = *tervixs.Add();
    // The same seed gives both models identical values, so before stands for the target as it was
    // before the import.
    fillWithDistinctValues(target.Aist(), 4);
    TAist before;
    fillWithDistinctValues(before, 4);
    EXPECT_EQ(importParamFile(target, kAistDat.name, bytes),
              QStringList{failureLine(kAistDat.name, QStringLiteral("Неверная версия 2 (минимум 3)"))});
    EXPECT_EQ(propertyDifference(target.Aist(), before), QString());
}

// Each version from 3 to 8 is written and read back, to show which fields it carries. Fields a
// version lacks keep a fresh model's values.
TEST(AistDat, EachVersionCarriesTheSectionsItBrought)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    nonDefaultAist(source, AistModeClientServer);
    const TAist defaults;
    for (quint16 version = 3; version <= 8; ++version) {
        SCOPED_TRACE(version);
        TBinaryWriter stream;
        source.WriteAistDatCurrent(stream, version);
        TTervix& target = *tervixs.Add();
        EXPECT_EQ(importParamFile(target, kAistDat.name, stream.data()), QStringList());
        const TAist& aist = target.Aist();
        EXPECT_EQ(aist.Mode(), AistModeClientServer);
        EXPECT_EQ(aist.AddressMap().Count(), 2);
        // Receive entries arrive with version 4, the link state with 5, the counters and time-out
        // with 6, the parameter count with 7 and the options with 8.
        EXPECT_EQ(aist.AddressMapRecv().Count(), version >= 4 ? 1 : 0);
        EXPECT_EQ(aist.LinkStateIecAddr(), version >= 5 ? 4097u : defaults.LinkStateIecAddr());
        EXPECT_EQ(aist.LinkStateIecAddrEnabled(), version >= 5);
        EXPECT_EQ(aist.DgmCounterIecAddr(), version >= 6 ? 4100u : 0u);
        EXPECT_EQ(aist.ErrCounterIecAddr(), version >= 6 ? 4101u : 0u);
        EXPECT_EQ(aist.ReceiveTimeout(), version >= 6 ? 9000u : defaults.ReceiveTimeout());
        EXPECT_EQ(aist.MaxParamTx(), version >= 7 ? 20 : defaults.MaxParamTx());
        EXPECT_EQ(aist.Options(), version >= 8 ? 0x41u : 0u);
    }
}

// The writer drops receive entries for a server, but the reader keeps them from a server file that
// has them.
TEST(AistDat, ReceiveEntriesAreReadWhateverTheMode)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // layout 3 | server | no entries | version 4 | one receive entry
    EXPECT_EQ(
        importParamFile(t, kAistDat.name, hexBytes(concat({"0300 0000 0000 0400", kReceiveEntries}).c_str())),
        QStringList());
    EXPECT_EQ(t.Aist().Mode(), AistModeServer);
    ASSERT_EQ(t.Aist().AddressMapRecv().Count(), 1);
    // The entry read is the one in kReceiveEntries, Aist address 9.
    EXPECT_EQ(t.Aist().AddressMapRecv().Items(0)->AistAddress(), 9);
}

// The writer encodes the source texts of each map it writes and fails with the block's prefix on
// the first one it cannot encode.
TEST(AistDat, WriterRefusesSourcesItCannotEncode)
{
    const struct
    {
        const char* what;
        TAistMode mode;
        bool receive;
        const char* source;
        const char* message;
    } cases[] = {
        {"empty source", AistModeServer, false, "", "'' is not a valid integer value"},
        {"unknown signal", AistModeClientServer, false, "1:Foo", "Неверный адрес: Foo"},
        {"address too large to receive", AistModeClientServer, true, "1:S:4096", "Неверный адрес: 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        t.Aist().SetMode(c.mode);
        addEntry(c.receive ? t.Aist().AddressMapRecv() : t.Aist().AddressMap(), 1, 1, c.source,
                 AistConversionNone);
        EXPECT_EQ(paramFileError(t, kAistDat),
                  QStringLiteral("Параметры Аист: ") + QString::fromUtf8(c.message));
    }

    // Maps the mode does not carry, and the old layout, never look at the source texts.
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    t.Aist().SetMode(AistModeClient);
    addEntry(t.Aist().AddressMap(), 1, 1, "", AistConversionNone);
    addEntry(t.Aist().AddressMapRecv(), 1, 1, "1:Foo", AistConversionNone);
    // A client writes neither map, so the empty and unparseable texts are never looked at.
    EXPECT_NO_THROW(writeParamFile(t, kAistDat, false));
    t.Aist().SetMode(AistModeServer);
    // The old layout writes source addresses and bits, so the empty transmit text is not parsed
    // either.
    EXPECT_NO_THROW(writeParamFile(t, kAistDat, true));
}

// Both models get the same non-default block, so the final comparison shows that a refused import
// left every Aist field as it was.
TEST(AistDat, DamagedOrForeignFilesAreRefusedAndTheBlockStays)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Stream read error"},
        {"layout word 0", "0000 0000 0000 0800", "Неверная версия 0 (минимум 3)"},
        {"fewer entries than counted", "0300 0000 0300 01 01 05A00300 06 02 00 E8030000 02",
         "Stream read error"},
        {"a count far beyond the file", "0300 0000 FFFF 01 01 05A00300 06", "Stream read error"},
        {"ends before the options",
         concat({"0300 0200", kTransmitEntries, " 0800", kReceiveEntries,
                 " 01100000 04100000 05100000 28230000 14 4100"}),
         "Stream read error"},
        {"unknown mode", "0300 0300 0000 0800", "Mode (3) вне диапазона от 0 до 2"},
        {"unknown conversion", "0300 0000 0100 01 01 05A00300 07 0800",
         "Conversion (7) вне диапазона от 0 до 6"},
    };
    // The cases cover a count of 0xFFFF with one entry behind it, options cut to 2 of their 4
    // bytes, and conversion 7 against the accepted range 0 to 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        nonDefaultAist(t, AistModeClientServer);
        TTervix& before = *tervixs.Add();
        nonDefaultAist(before, AistModeClientServer);
        EXPECT_EQ(importParamFile(t, kAistDat.name, hexBytes(c.bytes.c_str())),
                  QStringList{failureLine(kAistDat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(t.Aist(), before.Aist()), QString());
    }
}

// Both models share seed 7. Copying the imported Aist block into before and then comparing the
// whole models shows that nothing outside the block changed.
TEST(AistDat, ImportTouchesOnlyTheAistBlock)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    nonDefaultAist(source, AistModeClientServer);
    TTervix& t = *tervixs.Add();
    fillWithDistinctValues(t, 7);
    TTervix& before = *tervixs.Add();
    fillWithDistinctValues(before, 7);

    EXPECT_EQ(importParamFile(t, kAistDat.name, writeParamFile(source, kAistDat, false)), QStringList());
    ASSERT_EQ(t.Aist().AddressMapRecv().Count(), 1);
    before.SetAist(t.Aist());
    EXPECT_EQ(propertyDifference(before, t), QString());
}

/*
 * Checks the byte-level pieces of the name query. BuildResolveRequest packs a sequence number and
 * a name into a request. CheckResolveReply judges a supplier's reply against that request and
 * fills a TResolveAnswer. HexDump formats bytes, SplitSupplierRef splits "supplier\name"
 * references, and TAddressSet merges address ranges. Most tests run a table of cases through one
 * function, with SCOPED_TRACE naming the failing case. A reply must echo the sequence of the
 * request it answers, so each reply check starts from a request built by BuildResolveRequest.
 */
#include "net/addressset.h"
#include "net/namequery.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The name takes one byte per character, Cyrillic ones included, so five letters give length byte
// 05. An empty name still gives a six-byte request with length 00.
TEST(NameQuery, RequestCarriesSequenceMarkLengthNameInCp1251AndTrailer)
{
    struct Case
    {
        quint16 sequence;
        QString name;
        const char* bytes;
    };
    const Case cases[] = {
        // sequence (LE), '!', length, name, 01 00
        {0x1234, QStringLiteral("TS1"), "3412 21 03 545331 01 00"},
        {0x1234, QStringLiteral("Насос"), "3412 21 05 CDE0F1EEF1 01 00"},
        {0xFFFE, QStringLiteral("a\\b"), "FEFF 21 03 615C62 01 00"},
        {0x0000, QString(), "0000 21 00 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(BuildResolveRequest(c.sequence, c.name), hexBytes(c.bytes));
    }
}

TEST(NameQuery, NameOfMoreThan250BytesIsNotCut)
{
    // 250 one-byte characters plus two sequence bytes, the mark, the length byte and the two
    // trailer bytes make 2+1+1+250+2 = 256. One byte more gives an empty request instead of a cut
    // name.
    EXPECT_EQ(BuildResolveRequest(1, QString(250, u'Ж')).size(), 256);
    EXPECT_TRUE(BuildResolveRequest(1, QString(251, u'x')).isEmpty());
}

TEST(NameQuery, ReplyCheckNeedsEveryFieldAndAUsableRange)
{
    const QByteArray request = BuildResolveRequest(0x1234, QStringLiteral("TS1"));
    // 00 00 | D0 | echo 34 12 | - | error | - | address 32768 | count 3 | bit byte
    const QByteArray good = hexBytes("0000 D0 3412 00 00 00 0080 0300 00");
    struct Case
    {
        const char* what;
        int index;
        char value;
        TResolveReplyCheck expected;
    };
    // Each case changes one byte of the good reply, and index -1 keeps it as sent. Bytes 5 and 7
    // may hold anything without changing the result. Setting byte 11 to 0x80 raises the count to
    // 0x8003, so 32768 + 32771 - 1 runs past 65535 and the range is refused.
    const Case cases[] = {
        {"as sent", -1, 0, TResolveReplyCheck::Accepted},
        {"byte 0", 0, 1, TResolveReplyCheck::Malformed},
        {"byte 1", 1, 1, TResolveReplyCheck::Malformed},
        {"reply mark", 2, char(0xD1), TResolveReplyCheck::Malformed},
        {"echo low", 3, 0x35, TResolveReplyCheck::Malformed},
        {"echo high", 4, 0x13, TResolveReplyCheck::Malformed},
        {"byte 5 is not read", 5, char(0xEE), TResolveReplyCheck::Accepted},
        {"error code", 6, 5, TResolveReplyCheck::NameError},
        {"byte 7 is not read", 7, char(0xEE), TResolveReplyCheck::Accepted},
        {"count 0", 10, 0, TResolveReplyCheck::Malformed},
        {"range past 65535", 11, char(0x80), TResolveReplyCheck::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray reply = good;
        if (c.index >= 0)
            reply[c.index] = c.value;
        int code = 0;
        TResolveAnswer answer;
        EXPECT_EQ(CheckResolveReply(request, reply, &answer, &code), c.expected);
        // Only a NameError hands back the code read from byte 6, so the code is checked in that
        // case alone.
        if (c.expected == TResolveReplyCheck::NameError) {
            EXPECT_EQ(code, 5);
        }
    }
    // Twelve bytes lack the bit byte at index 12, so the reply is refused.
    EXPECT_EQ(CheckResolveReply(request, good.left(12)), TResolveReplyCheck::Malformed);
    // Longer replies are fine: only the first 13 bytes are read.
    EXPECT_EQ(CheckResolveReply(request, good + "xyz"), TResolveReplyCheck::Accepted);
}

TEST(NameQuery, AcceptedReplyGivesRangeOrBit)
{
    const QByteArray request = BuildResolveRequest(7, QStringLiteral("K"));
    TResolveAnswer answer;
    // FFFF gives address 65535, and count 1 still ends at 65535, the top address allowed. Bit byte
    // 0x30 marks a bit answer and gives bit 3.
    ASSERT_EQ(CheckResolveReply(request, hexBytes("0000 D0 0700 00 00 00 FFFF 0100 30"), &answer),
              TResolveReplyCheck::Accepted);
    EXPECT_EQ(answer.Address, 65535);
    EXPECT_EQ(answer.Count, 1);
    EXPECT_TRUE(answer.IsBit());
    EXPECT_EQ(answer.Bit(), 3);
}

TEST(NameQuery, HexDumpAndSupplierReference)
{
    // Bytes come out as upper-case two-digit hex joined by single spaces, with no trailing space.
    EXPECT_EQ(HexDump(hexBytes("01 0A FF")), QStringLiteral("01 0A FF"));
    EXPECT_EQ(HexDump(hexBytes("00")), QStringLiteral("00"));

    struct Case
    {
        QString text;
        bool isReference;
        QString supplier;
        QString name;
    };
    // The text splits at the first backslash only: later backslashes and all spaces stay, and the
    // supplier part is not trimmed. A lone backslash gives two empty parts. Text without a
    // backslash returns false and leaves both outputs at "old".
    const Case cases[] = {
        {QStringLiteral("КП1\\TS1"), true, QStringLiteral("КП1"), QStringLiteral("TS1")},
        {QStringLiteral(" 10.0.0.1 \\a\\b "), true, QStringLiteral(" 10.0.0.1 "), QStringLiteral("a\\b ")},
        {QStringLiteral("\\"), true, QString(), QString()},
        {QStringLiteral("1234"), false, QStringLiteral("old"), QStringLiteral("old")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString supplier = QStringLiteral("old");
        QString name = QStringLiteral("old");
        EXPECT_EQ(SplitSupplierRef(c.text, supplier, name), c.isReference);
        EXPECT_EQ(supplier, c.supplier);
        EXPECT_EQ(name, c.name);
    }
}

TEST(AddressSet, RangesMergeWithinTheGapInTheOrderTheyCome)
{
    using Ranges = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* what;
        Ranges added;
        Ranges expected;
    };
    // With gap 4, a range after an existing one merges when its end lies at most 4 past that one's
    // end (102 to 106). A range before merges when its start lies at most 4 below (104 to 100).
    // 105 to 100 is 5, so it stays apart. When several qualify, the first overlapping range wins,
    // otherwise the nearest, with the earlier one on a tie. A widened range is not merged again
    // with its neighbours.
    const Case cases[] = {
        {"end distance 4 merges", {{100, 102}, {105, 106}}, {{100, 106}}},
        {"reverse order: start distance 5 does not", {{105, 106}, {100, 102}}, {{105, 106}, {100, 102}}},
        {"gap 5 stays apart", {{100, 102}, {108, 109}}, {{100, 102}, {108, 109}}},
        {"start distance 4 merges", {{104, 106}, {100, 101}}, {{100, 106}}},
        {"overlap", {{100, 110}, {105, 120}}, {{100, 120}}},
        {"inside", {{100, 110}, {103, 104}}, {{100, 110}}},
        {"first overlap wins over a nearer range",
         {{120, 130}, {100, 110}, {108, 121}},
         {{108, 130}, {100, 110}}},
        {"nearest candidate wins", {{100, 100}, {107, 107}, {104, 104}}, {{100, 100}, {104, 107}}},
        {"earlier wins a tie", {{100, 100}, {108, 108}, {104, 104}}, {{100, 104}, {108, 108}}},
        {"no re-merge after widening", {{100, 100}, {106, 110}, {103, 104}}, {{100, 100}, {103, 110}}},
        {"top of the address space", {{65530, 65535}, {65534, 65535}}, {{65530, 65535}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAddressSet set;
        set.SetGap(4);
        for (const auto& [s, e] : c.added)
            set.AddRange(quint16(s), quint16(e));
        Ranges got;
        for (int i = 0; i < set.Count(); ++i)
            got.emplace_back(set.Start(i), set.End(i));
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace

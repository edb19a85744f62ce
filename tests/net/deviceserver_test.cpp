/*
 * Tests the byte-level helpers of the device server protocol: the fixed four-byte request headers,
 * the IP-set and settings-write messages, turning a netmask into a count of host bits, the length
 * and header checks for each kind of reply, the mapping of model codes, and field reads at fixed
 * offsets. Each helper is a free function, checked against bytes spelled with hexBytes, where
 * "00*n" repeats a byte n times.
 */
#include "net/deviceserver.h"

#include "model/sysutils.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

namespace {

// Takes the array by value and returns a copy with one byte replaced, so the original is left as
// it was; offset must lie inside the array.
QByteArray with(QByteArray bytes, int offset, quint8 value)
{
    bytes[offset] = char(value);
    return bytes;
}

TEST(DeviceServerTest, RequestsAreFourByteHeaders)
{
    // The four requests differ only in byte 1 (00 or 01) and the code in byte 3.
    EXPECT_EQ(QueryRequest(), hexBytes("00 01 00 F6"));
    EXPECT_EQ(BroadcastQueryRequest(), hexBytes("00 00 00 F6"));
    EXPECT_EQ(TestRequest(), hexBytes("00 00 00 F8"));
    EXPECT_EQ(SettingsReadRequest(), hexBytes("00 01 00 E0"));
}

TEST(DeviceServerTest, IPSetCarriesTheLastTwoMacBytesAndTheNewAddress)
{
    // header, "IP-SETUP", 00 00, MAC bytes 4..5, new address
    EXPECT_EQ(IPSetRequest({0x02, 0x00, 0x00, 0x12, 0x34, 0x56}, {192, 168, 0, 50}),
              hexBytes("000000FC 49502D5345545550 0000 3456 C0A80032"));
}

TEST(DeviceServerTest, SettingsWriteWithoutAStoredReplyUsesTheDefaultBody)
{
    // header C0; address; 00 00; host bits (8 for 255.255.255.0), 2D; 00*4; gateway; 4C 02; 00 00; 11 27;
    // 00*6; C0; zeros up to 124 bytes
    const QByteArray expected =
        hexBytes("000000C0 0A000005 0000 082D 00*4 0A000001 4C02 0000 1127 00*6 C0 00*91");
    // Counting the pieces: 33 bytes up to the C0 plus 91 zeros make the 124 bytes of a settings
    // message.
    ASSERT_EQ(expected.size(), 124);
    EXPECT_EQ(SettingsWriteRequest({}, {10, 0, 0, 5}, {255, 255, 255, 0}, {10, 0, 0, 1}), expected);
    // The fields the write leaves alone, as the body holds them.
    EXPECT_EQ(DefaultSettingsMessage().first(20), hexBytes("000000C0 C0A8008E 0000 092D 00*4 01010101"));
}

TEST(DeviceServerTest, SettingsWriteKeepsEveryOtherByteOfTheStoredReply)
{
    // The stored reply's D0 header becomes C0 in the write, and bytes 20 and beyond are filled
    // with their own index so any moved byte would show.
    QByteArray reply = hexBytes("000000D0 01020304 AABB 07CC 11223344 05060708");
    for (int i = reply.size(); i < 124; ++i)
        reply.append(char(i));
    // A 124-byte reply with a D0 header is storable.
    ASSERT_TRUE(IsStorableSettingsReply(reply));
    const QByteArray written =
        SettingsWriteRequest(reply, {192, 168, 5, 6}, {255, 255, 0, 0}, {192, 168, 0, 1});
    ASSERT_EQ(written.size(), 124);
    // header, address, 2 kept, host bits 16, 1 kept, 4 kept, gateway, the rest as stored
    EXPECT_EQ(written.first(20), hexBytes("000000C0 C0A80506 AABB 10CC 11223344 C0A80001"));
    EXPECT_EQ(written.mid(20), reply.mid(20));
}

TEST(DeviceServerTest, SettingsWriteNeverUsesAReplyTooShortToHoldItsFields)
{
    // Six bytes cannot hold the fields, so the rest of the write comes from the default body.
    const QByteArray written =
        SettingsWriteRequest(hexBytes("000000D0 0102"), {1, 2, 3, 4}, {255, 0, 0, 0}, {5, 6, 7, 8});
    EXPECT_EQ(written.size(), 124);
    EXPECT_EQ(written.mid(20), DefaultSettingsMessage().mid(20));
}

TEST(DeviceServerTest, HostBitsCountTheZeroBitsOfTheMask)
{
    EXPECT_EQ(MaskHostBits({255, 255, 255, 0}), 8);
    EXPECT_EQ(MaskHostBits({255, 255, 255, 255}), 0);
    EXPECT_EQ(MaskHostBits({255, 255, 254, 0}), 9);
    EXPECT_EQ(MaskHostBits({0, 0, 0, 0}), 32);
}

TEST(DeviceServerTest, ReplyChecksWantTheirLengthsAndHeaders)
{
    const QByteArray test = with(QByteArray(124, '\x55'), 3, 0xF9);
    const QByteArray mac = hexBytes("000000F7 00*26");
    const QByteArray settings = hexBytes("000000D0 00*120");
    struct Case
    {
        const char* name;
        bool (*check)(const QByteArray&);
        QByteArray reply;
        bool accepted;
    };
    // Lengths: MAC replies need at least 30 bytes, search answers 30 to 254, settings replies at
    // least 124 but only 124 or 125 are storable, and a write acknowledgement needs 4 with B0 in
    // byte 3.
    const Case cases[] = {
        {"test reply of 124 bytes, other bytes anything", IsTestReply, test, true},
        {"test reply of 123 bytes", IsTestReply, test.first(123), false},
        {"test reply of 125 bytes", IsTestReply, test + '\0', false},
        {"test reply with F7 for F9", IsTestReply, with(test, 3, 0xF7), false},
        {"MAC reply of 30 bytes", IsMacReply, mac, true},
        {"MAC reply of 29 bytes", IsMacReply, mac.first(29), false},
        {"MAC reply, longer", IsMacReply, mac + QByteArray(200, '\0'), true},
        {"MAC reply with 01 in byte 1", IsMacReply, with(mac, 1, 0x01), false},
        {"MAC reply with F9", IsMacReply, with(mac, 3, 0xF9), false},
        {"search answer 00 00 00 F7", IsSearchReply, mac, true},
        {"search answer 00 01 00 F7", IsSearchReply, with(mac, 1, 0x01), true},
        {"search answer 00 02 00 F7", IsSearchReply, with(mac, 1, 0x02), false},
        {"search answer 01 00 00 F7", IsSearchReply, with(mac, 0, 0x01), false},
        {"search answer of 29 bytes", IsSearchReply, mac.first(29), false},
        {"search answer of 254 bytes", IsSearchReply, mac + QByteArray(224, '\0'), true},
        {"search answer of 255 bytes", IsSearchReply, mac + QByteArray(225, '\0'), false},
        {"settings reply of 124 bytes", IsSettingsReply, settings, true},
        {"settings reply of 123 bytes", IsSettingsReply, settings.first(123), false},
        {"settings reply of 200 bytes", IsSettingsReply, settings + QByteArray(76, '\0'), true},
        {"settings reply with 01 in byte 1", IsSettingsReply, with(settings, 1, 0x01), false},
        {"settings reply of 125 bytes is kept", IsStorableSettingsReply, settings + '\0', true},
        {"settings reply of 126 bytes is not kept", IsStorableSettingsReply, settings + QByteArray(2, '\0'),
         false},
        {"write acknowledgement", IsSettingsWriteReply, hexBytes("000000B0"), true},
        {"write acknowledgement, longer", IsSettingsWriteReply, hexBytes("000000B0 FF"), true},
        {"write acknowledgement of 3 bytes", IsSettingsWriteReply, hexBytes("000000"), false},
        {"write acknowledgement with C0", IsSettingsWriteReply, hexBytes("000000C0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.check(c.reply), c.accepted);
    }
}

TEST(DeviceServerTest, ModelCodesNameTheModelIgnoringCase)
{
    // X2 maps to model 3. A code must be exactly a known letter and digit: "X" alone, "1" alone
    // and "X10" are unknown.
    struct Case
    {
        const char* code;
        TTervixModel model;
    };
    const Case cases[] = {
        {"X1", TervixModel1},        {"X2", TervixModel3},      {"X5", TervixModel5},
        {"x5", TervixModel5},        {"X9", TervixModel9},      {"X3", TervixModelUnknown},
        {"Y1", TervixModelUnknown},  {"1", TervixModelUnknown}, {"X", TervixModelUnknown},
        {"X10", TervixModelUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ModelOfCode(QString::fromLatin1(c.code)), c.model);
    }
}

TEST(DeviceServerTest, AReplyNamesItsModelInBytesEightAndNine)
{
    // The model code is the two bytes at 8 and 9; bytes after them are ignored.
    EXPECT_EQ(ReplyModel(hexBytes("000000F7 00*4 7835")), TervixModel5);             // "x5"
    EXPECT_EQ(ReplyModel(hexBytes("000000F7 00*4 5833 00*20")), TervixModelUnknown); // "X3"
    EXPECT_EQ(ReplyModelCode(hexBytes("000000F7 00*4 5839")), QStringLiteral("X9"));
    // Too short to carry a code: no model at all, not the unknown one.
    EXPECT_EQ(ReplyModel(hexBytes("000000F7 00*4 58")), std::nullopt);
    // An empty reply also gives no model rather than the unknown one.
    EXPECT_EQ(ReplyModel(QByteArray()), std::nullopt);
}

TEST(DeviceServerTest, MacIsReadFromBytesTwentyFourToTwentyNine)
{
    // Four header bytes and twenty zeros put the MAC at bytes 24..29.
    const QByteArray reply = hexBytes("000000F7 00*20 02 00 00 0C 1F 2E");
    EXPECT_EQ(MacToText(ReplyMac(reply)), QStringLiteral("02-00-00-0C-1F-2E"));
    // With only 29 bytes the MAC is cut short, and the read throws EReadError instead of returning
    // a partial address.
    EXPECT_THROW(ReplyMac(reply.first(29)), EReadError);
}

TEST(DeviceServerTest, SettingsReplyGivesAddressHostBitsAndGateway)
{
    // Address at bytes 4..7, host bits at byte 10, gateway at bytes 16..19, in a reply of 124
    // bytes.
    const TDeviceSettings s = ReadSettingsReply(hexBytes("000000D0 C0A80A14 0000 08 00*5 C0A80A01 00*104"));
    EXPECT_EQ(s.IP, (TIP4Bytes{192, 168, 10, 20}));
    EXPECT_EQ(s.HostBits, 8);
    EXPECT_EQ(s.Gateway, (TIP4Bytes{192, 168, 10, 1}));
    // The reply ends two bytes into the gateway, so the read throws.
    EXPECT_THROW(ReadSettingsReply(hexBytes("000000D0 C0A80A14 0000 08 00*5 C0A8")), EReadError);
}

} // namespace

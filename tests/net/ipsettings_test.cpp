/*
 * Checks the rules behind editing a device's address, mask and gateway: a strict dotted parse, the
 * shape of a mask and its conversion to and from a count of host bits, validation that gathers
 * every refused value into one message, the confirmation text naming each changed value, a
 * suggested new address, and a length-and-header check of a device reply. Unlike the lax parse in
 * the address module, the strict one refuses parts outside 0..255 and leaves its output untouched
 * on failure. Validation trims blanks first, reports each refused field on its own CRLF-separated
 * line, and only asks about the gateway when nothing was refused.
 */
#include "net/ipsettings.h"

#include "net/ipaddress.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

namespace {

// Only four parts, each decimal or $ hex within 0..255 and with nothing around them, pass.
TEST(IpSettingsTest, StrictDottedParse)
{
    struct Case
    {
        const char* text;
        bool ok;
        TIP4Bytes bytes;
    };
    const Case cases[] = {
        {"192.168.0.100", true, {192, 168, 0, 100}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"$C0.168.0.1", true, {192, 168, 0, 1}}, // the integer conversion reads "$" hex
        {"1.2.3.256", false, {}},                // no wrap to 0 as the lax parse does
        {"1.2.3.-1", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}}, // a fifth part
        {"1..3.4", false, {}},    // an empty part
        {"1.2.3.", false, {}},
        {"1.2.3.x", false, {}}, // fails instead of raising
        {"1.2.3.4 ", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sentinel 9s show the output is left untouched unless the parse succeeds.
        TIP4Bytes bytes{9, 9, 9, 9};
        EXPECT_EQ(TryParseIP4Strict(QString::fromUtf8(c.text), bytes), c.ok);
        if (c.ok)
            EXPECT_EQ(bytes, c.bytes);
        else
            EXPECT_EQ(bytes, (TIP4Bytes{9, 9, 9, 9})); // left alone
    }
}

TEST(IpSettingsTest, ContiguousMasks)
{
    struct Case
    {
        TIP4Bytes mask;
        bool valid;
    };
    const Case cases[] = {
        {{255, 255, 255, 0}, true},   {{255, 255, 255, 255}, true}, {{0, 0, 0, 0}, true},
        {{255, 255, 255, 254}, true}, {{255, 128, 0, 0}, true},     {{255, 255, 0, 255}, false},
        {{255, 255, 1, 0}, false},    {{255, 254, 0, 1}, false},    {{0, 255, 255, 255}, false},
        {{255, 255, 253, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IP4ToStr(c.mask).toStdString());
        EXPECT_EQ(IsContiguousMask(c.mask), c.valid);
    }
}

// The count is the zero bits at the bottom: 12 host bits leave 20 ones, which is 255.255.240.0.
// Counts of 32 or more give an empty string, whose strict parse fails, so the round trip is
// skipped for them.
TEST(IpSettingsTest, HostBitsAndMasks)
{
    struct Case
    {
        int hostBits;
        const char* mask;
    };
    const Case cases[] = {
        {8, "255.255.255.0"}, {0, "255.255.255.255"}, {32, ""}, {40, ""}, {1, "255.255.255.254"},
        {31, "128.0.0.0"},    {12, "255.255.240.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostBits);
        EXPECT_EQ(HostBitsToMask(c.hostBits), QString::fromUtf8(c.mask));
        TIP4Bytes mask{};
        if (TryParseIP4Strict(QString::fromUtf8(c.mask), mask)) {
            EXPECT_EQ(MaskHostBits(mask), c.hostBits); // and back
        }
    }
    // The other way round, an all-zero mask counts 32 host bits even though 32 gives no mask text.
    EXPECT_EQ(MaskHostBits({0, 0, 0, 0}), 32);
}

TEST(IpSettingsTest, ValidationListsEveryRefusedValue)
{
    // Templates of the expected lines; %1 receives the refused text after trimming, as the
    // loopback case shows with its trailing blank gone.
    const QString ipError = "- неверный IP адрес \"%1\" (пример правильного адреса: 192.168.0.100)";
    const QString maskError = "- неверная маска \"%1\" (пример правильной маски: 255.255.255.0)";
    const QString maskFormatError = "- неверный формат маски \"%1\" (пример правильной маски: 255.255.255.0)";
    const QString gatewayError = "- неверный шлюз \"%1\" (пример правильного шлюза: 192.168.0.1)";
    struct Case
    {
        const char* name;
        TIpSettingsTexts wanted;
        TIpWrite write;
        QString errors;
        // The Bad flags mark which field failed to parse; AskGateway means a question about the
        // gateway should be put to the user, and the cases set it only when no error is reported.
        bool ipBad, maskBad, gatewayBad, askGateway;
    };
    // A mask that parses but is not contiguous gets the format message, one that does not parse
    // gets the plain mask message. A broadcast or loopback address parses yet is reported as a bad
    // IP without setting IpBad. With IpOnly the mask is ignored and an unparsable gateway only
    // leads to the question, never an error.
    const Case cases[] = {
        {"all good",
         {"192.168.0.50", "255.255.255.0", "192.168.0.1"},
         TIpWrite::All,
         "",
         false,
         false,
         false,
         false},
        {"blanks around the values",
         {" 192.168.0.50 ", "255.255.255.0\t", " 192.168.0.1 "},
         TIpWrite::All,
         "",
         false,
         false,
         false,
         false},
        {"bad address",
         {"192.168.0", "255.255.255.0", "192.168.0.1"},
         TIpWrite::All,
         ipError.arg("192.168.0"),
         true,
         false,
         false,
         false},
        {"mask not a mask",
         {"192.168.0.50", "255.255.0.255", "192.168.0.1"},
         TIpWrite::All,
         maskFormatError.arg("255.255.0.255"),
         false,
         true,
         false,
         false},
        {"whole mask and empty mask",
         {"192.168.0.50", "0.0.0.0", "192.168.0.1"},
         TIpWrite::All,
         "",
         false,
         false,
         false,
         false},
        {"all three refused, in order",
         {"a", "255.256.0.0", "1.2.3"},
         TIpWrite::All,
         ipError.arg("a") + "\r\n" + maskError.arg("255.256.0.0") + "\r\n" + gatewayError.arg("1.2.3"),
         true,
         true,
         true,
         false},
        {"IP only looks at the address alone",
         {"192.168.0.50", "junk", "192.168.0.1"},
         TIpWrite::IpOnly,
         "",
         false,
         false,
         false,
         false},
        {"broadcast address parses but is no host",
         {"192.168.0.255", "255.255.255.0", "192.168.0.1"},
         TIpWrite::All,
         ipError.arg("192.168.0.255"),
         false,
         false,
         false,
         false},
        {"loopback is no host",
         {"127.0.0.5 ", "", ""},
         TIpWrite::IpOnly,
         ipError.arg("127.0.0.5"),
         false,
         false,
         false,
         false},
        {"gateway 0.0.0.0 is asked about",
         {"192.168.0.50", "255.255.255.0", "0.0.0.0"},
         TIpWrite::All,
         "",
         false,
         false,
         false,
         true},
        {"IP only asks about an odd gateway too, without raising",
         {"192.168.0.50", "", "10.0.x.1"},
         TIpWrite::IpOnly,
         "",
         false,
         false,
         false,
         true},
        {"no question while something is refused",
         {"192.168.0.0", "255.255.255.0", "0.0.0.0"},
         TIpWrite::All,
         ipError.arg("192.168.0.0"),
         false,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TIpSettingsCheck check = CheckNewIpSettings(c.wanted, c.write);
        EXPECT_EQ(check.Errors, c.errors);
        EXPECT_EQ(check.IpBad, c.ipBad);
        EXPECT_EQ(check.MaskBad, c.maskBad);
        EXPECT_EQ(check.GatewayBad, c.gatewayBad);
        EXPECT_EQ(check.AskGateway, c.askGateway);
    }
    // On success the parsed bytes of the trimmed texts come back in Ip, Mask and Gateway.
    const TIpSettingsCheck good =
        CheckNewIpSettings({" 10.1.2.3", "255.255.0.0", "10.1.0.1 "}, TIpWrite::All);
    EXPECT_EQ(good.Ip, (TIP4Bytes{10, 1, 2, 3}));
    EXPECT_EQ(good.Mask, (TIP4Bytes{255, 255, 0, 0}));
    EXPECT_EQ(good.Gateway, (TIP4Bytes{10, 1, 0, 1}));

    // GatewayQuestion quotes the gateway in a fixed question; InvalidSettingsMessage puts the
    // gathered errors after a fixed header line and a CRLF.
    EXPECT_EQ(GatewayQuestion("0.0.0.0"), "Установить Ip адрес шлюза 0.0.0.0?");
    EXPECT_EQ(InvalidSettingsMessage(gatewayError.arg("0.0.0.0")),
              "Для обновления настроек указаны некорректные параметры:\r\n" + gatewayError.arg("0.0.0.0"));
}

// Current and wanted texts are compared after trimming. With IpOnly only the address is compared,
// so a changed mask and gateway still read as unchanged. Each change adds one CRLF-separated line
// quoting old and new value, in the order address, mask, gateway, after a header and a blank line.
TEST(IpSettingsTest, ConfirmationNamesWhatChanges)
{
    const TIpSettingsTexts current{"192.168.0.50", "255.255.255.0", "192.168.0.1"};
    struct Case
    {
        const char* name;
        TIpSettingsTexts wanted;
        TIpWrite write;
        QString text;
    };
    const Case cases[] = {
        {"all unchanged, blanks and case ignored",
         {" 192.168.0.50", "255.255.255.0 ", "192.168.0.1"},
         TIpWrite::All,
         "Параметры не были изменены, выполнить запись?"},
        {"IP unchanged",
         {"192.168.0.50", "255.0.0.0", "10.0.0.1"},
         TIpWrite::IpOnly,
         "IP адрес не был изменен, выполнить запись?"},
        {"IP changed",
         {"192.168.0.51", "255.0.0.0", "10.0.0.1"},
         TIpWrite::IpOnly,
         "Подтвердите изменения:\r\n\r\nIP адрес \"192.168.0.50\" изменен на \"192.168.0.51\""},
        {"all three changed",
         {"192.168.0.51", "255.0.0.0", "10.0.0.1"},
         TIpWrite::All,
         "Подтвердите изменения:\r\n\r\nIP адрес \"192.168.0.50\" изменен на \"192.168.0.51\"\r\n"
         "маска \"255.255.255.0\" изменена на \"255.0.0.0\"\r\nшлюз \"192.168.0.1\" изменен на \"10.0.0.1\""},
        {"gateway alone",
         {"192.168.0.50", "255.255.255.0", "192.168.0.254"},
         TIpWrite::All,
         "Подтвердите изменения:\r\n\r\nшлюз \"192.168.0.1\" изменен на \"192.168.0.254\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfirmationText(current, c.wanted, c.write), c.text);
    }
}

// With these cases the suggestion is the first listed address with its last byte plus one; from
// .254 or .255 that would reach 255 or more, so a fixed default is given instead, as it is for an
// empty list.
TEST(IpSettingsTest, Suggestions)
{
    struct Case
    {
        QStringList local;
        const char* suggestion;
    };
    const Case cases[] = {
        {{"192.168.3.17", "10.0.0.1"}, "192.168.3.18"},
        {{"192.168.3.253"}, "192.168.3.254"},
        {{"192.168.3.254"}, "192.168.0.201"},
        {{"192.168.3.255"}, "192.168.0.201"},
        {{}, "192.168.0.201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggestion);
        EXPECT_EQ(SuggestNewIp(c.local), QString::fromUtf8(c.suggestion));
    }
    EXPECT_EQ(kSuggestedMask, "255.255.255.0");
}

// An empty reply gives None, one shorter than the length WrongLength, a full-length one with
// another header WrongFormat; bytes past the 124 wanted are allowed.
TEST(IpSettingsTest, ReplyCheckCodes)
{
    const QByteArray header = hexBytes("000000D0");
    // The smallest accepted reply: 124 zero bytes whose first four are the header.
    QByteArray settings(124, '\0');
    settings.replace(0, 4, header);
    struct Case
    {
        const char* name;
        QByteArray reply;
        TReplyCheck expected;
    };
    const Case cases[] = {
        {"nothing", QByteArray(), TReplyCheck::None},
        {"100 bytes", settings.first(100), TReplyCheck::WrongLength},
        {"other header", hexBytes("000000D1") + settings.mid(4), TReplyCheck::WrongFormat},
        {"accepted", settings, TReplyCheck::Accepted},
        {"longer accepted", settings + "xx", TReplyCheck::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckReply(c.reply, 124, header), c.expected);
    }
}

} // namespace

/*
 * Checks the IPv4 text helpers that the network code relies on: reading a dotted address into four
 * bytes, writing bytes back as text, telling a usable host address from a reserved one, and
 * listing the machine's own IPv4 addresses. The parsing tests pin down lax behaviour on purpose:
 * each part keeps only its low eight bits, a short address returns false after writing what it
 * read, and a part that is no number raises a conversion error instead. The address listing is
 * tested twice, once on the live machine by properties alone and once over hand-built interface
 * records, so its filtering can be checked exactly.
 */
#include "net/ipaddress.h"

#include "model/sysutils.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each part goes through the integer conversion and keeps only its low byte, so "-1" becomes 255,
// "$10" is read as hex 16, and the blank before "2" is accepted; fewer than four parts returns
// false.
TEST(IpAddressTest, StrToIP4ReadsFourNumbersKeepingTheirLowBits)
{
    struct Case
    {
        const char* text;
        std::optional<std::array<quint8, 4>> bytes; // nothing: returns false
    };
    const Case cases[] = {
        {"10.0.0.1", std::array<quint8, 4>{10, 0, 0, 1}},
        {"192.168.0.50", std::array<quint8, 4>{192, 168, 0, 50}},
        // No range check: 256 keeps its low 8 bits.
        {"1.2.3.256", std::array<quint8, 4>{1, 2, 3, 0}},
        {"-1.$10. 2.3", std::array<quint8, 4>{255, 16, 2, 3}},
        {"10.0.0", std::nullopt},
        {"10", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Pre-filled with 9s so the test can see which bytes the call overwrote.
        std::array<quint8, 4> bytes{9, 9, 9, 9};
        const bool ok = StrToIP4(QString::fromLatin1(c.text), bytes);
        EXPECT_EQ(ok, c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(bytes, *c.bytes);
        }
    }
}

// On "10.20.30" the first two parts are stored before the third finds no dot after it, so bytes 2
// and 3 keep their 9s: after a false return the array is partly written.
TEST(IpAddressTest, StrToIP4KeepsWhatItReadBeforeAMissingDot)
{
    std::array<quint8, 4> bytes{9, 9, 9, 9};
    EXPECT_FALSE(StrToIP4(QStringLiteral("10.20.30"), bytes));
    EXPECT_EQ(bytes, (std::array<quint8, 4>{10, 20, 9, 9}));
}

// The last part takes the rest of the text, so "1.5" after the third dot is read as one number and
// fails, and an empty part between two dots fails as the empty string.
TEST(IpAddressTest, StrToIP4RaisesTheConversionErrorOfAPartThatIsNoNumber)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"10.0.0.x", "'x' is not a valid integer value"},
        {"10..0.1", "'' is not a valid integer value"},
        {"10.0.0.1.5", "'1.5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<quint8, 4> bytes{};
        try {
            StrToIP4(QString::fromLatin1(c.text), bytes);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}

// Bytes print as plain decimals, without zero padding.
TEST(IpAddressTest, IP4ToStrWritesDecimalNumbers)
{
    EXPECT_EQ(IP4ToStr({192, 168, 0, 255}), QStringLiteral("192.168.0.255"));
    EXPECT_EQ(IP4ToStr({0, 0, 0, 0}), QStringLiteral("0.0.0.0"));
}

TEST(IpAddressTest, HostAddressesExcludeNetworkBroadcastZeroAndLoopback)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.20", true},    {"10.0.0.1", true},
        {"126.255.255.254", true}, {"127.0.0.1", false},
        {"0.1.2.3", false},        {"192.168.1.0", false},
        {"192.168.1.255", false},  {"192.168.1", false},
        {"192.168.1.x", false},    {"", false},
        {"1.2.3.256", false}, // 256 reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidHostIP(QString::fromLatin1(c.text)), c.valid);
    }
}

// Runs on the real machine, so only properties are checked: every entry parses and none starts
// with 127. The "stale" entry shows the list is cleared before it is filled.
TEST(IpAddressTest, LocalAddressesAreDottedIpv4WithoutLoopback)
{
    QStringList list{QStringLiteral("stale")};
    GetLocalIPs(list);
    for (const QString& address : list) {
        SCOPED_TRACE(address.toStdString());
        std::array<quint8, 4> bytes{};
        EXPECT_TRUE(StrToIP4(address, bytes));
        EXPECT_NE(bytes[0], 127);
    }
    EXPECT_FALSE(list.contains(QStringLiteral("stale")));
}

TEST(IpAddressTest, LocalAddressesComeFromInterfacesThatAreUpAndRunning)
{
    // Builds a QHostAddress list from texts to keep the interface table short.
    const auto addresses = [](std::initializer_list<const char*> texts) {
        QList<QHostAddress> list;
        for (const char* text : texts)
            list.append(QHostAddress(QString::fromLatin1(text)));
        return list;
    };
    // As the expected list shows, only records whose first two flags are set and third is clear
    // contribute addresses; within those, IPv6 entries and records with no addresses add nothing.
    const QList<TLocalInterface> interfaces = {
        {true, true, true, addresses({"127.0.0.1", "::1"})},
        {true, true, false, addresses({"fe80::1", "192.168.3.17", "10.1.2.3"})},
        {false, false, false, addresses({"192.168.9.9"})},
        {true, false, false, addresses({"172.16.0.5"})},
        {false, true, false, addresses({"172.16.0.6"})},
        {true, true, false, addresses({})},
        {true, true, false, addresses({"2001:db8::5", "192.168.4.1"})},
    };
    // In the interfaces' order, then in each interface's order; IPv6 left out.
    EXPECT_EQ(LocalIPsOf(interfaces), (QStringList{QStringLiteral("192.168.3.17"), QStringLiteral("10.1.2.3"),
                                                   QStringLiteral("192.168.4.1")}));
    // No interfaces give an empty list.
    EXPECT_TRUE(LocalIPsOf({}).isEmpty());
}

} // namespace

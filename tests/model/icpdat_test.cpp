/*
 * Tests writing and reading the ICP parameter file kIcpDat for a tervix's I-7017 modules. It
 * covers exact bytes for sample modules with a round trip into a second tervix, single-precision
 * rounding of scales, and that every module is written but only the first is read back. It also
 * covers range errors on writing, version and truncation errors on reading, and refusal of
 * non-finite singles. Expected bytes are spaced hex text turned into bytes by hexBytes, and import
 * results are compared as lists of failure lines.
 */
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Eight zero singles.
const char kEightZeros[] = "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000";

// Moves every field the file carries away from its default, including clearing
// LinkStateIecAddrIsSet, so the written bytes show each one; channels 3 to 7 stay zero.
void nonDefaultModule(TIcpDevice& d)
{
    d.SetHeader(0x00010002);
    d.SetRecvTimeout(300);
    d.SetLinkTimeout(70000);
    d.SetLinkStateIecAddr(3005);
    d.SetLinkStateIecAddrIsSet(false);
    d.SetTitIecAddr(1101);
    d.SetTitScale(1, 0.1);
    d.SetTitScale(2, -2.5);
    d.SetTitScale(8, 1000);
    d.SetTitAp(1, 1);
    d.SetTitAp(8, 0.5);
}

} // namespace

TEST(IcpDat, WrittenExactlyAndReadBack)
{
    // Each case pairs a setup of the source modules with the exact file bytes. readBack then
    // adjusts the source to what the reader produces, so both collections can be compared property
    // by property.
    const struct
    {
        const char* what;
        void (*setup)(TIcpDevices&);
        QString bytes;
        // What the file does not carry, as the reader leaves it.
        void (*readBack)(TIcpDevices&);
    } cases[] = {
        {"no module", [](TIcpDevices&) {},
         // version 1 | count 0
         QStringLiteral("0100 0000"), [](TIcpDevices&) {}},
        {"new module", [](TIcpDevices& d) { d.Add(); },
         // version 1 | count 1 | options word 0 | receive time-out 1000 | link time-out 5000 |
         // link state 3001 | TIT 1001 | scales 1 to 8 | apertures 1 to 8
         QStringLiteral("0100 0100 00000000 E803 88130000 B90B0000 E9030000 ") + kEightZeros + u' ' +
             kEightZeros,
         [](TIcpDevices&) {}},
        {"scales before apertures", [](TIcpDevices& d) { nonDefaultModule(*d.Add()); },
         // version 1 | count 1 | options word as read from the module | 300 | 70000 ms | link state not
         // published | TIT 1101 |
         // scales: 0.1 (nearest single), -2.5, 0 x 5, 1000 | apertures: 1, 0 x 6, 0.5
         QStringLiteral("0100 0100 02000100 2C01 70110100 00000000 4D040000"
                        " CDCCCC3D 000020C0 00000000 00000000 00000000 00000000 00000000 00007A44"
                        " 0000803F 00000000 00000000 00000000 00000000 00000000 00000000 0000003F"),
         [](TIcpDevices& d) {
             TIcpDevice& module = *d.Items(0);
             // The default address stays when the file says "not published".
             module.SetLinkStateIecAddr(3001);
             // A scale passes through a 4-byte float, so 0.1 comes back as the float nearest to
             // it, not as the double 0.1.
             module.SetTitScale(1, double(0.1f));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source.IcpDevices());
        TTervix& target = *tervixs.Add();
        // The target starts with a module of its own, so the import must replace it; in the
        // no-module case the comparison only passes if that module is gone.
        target.IcpDevices().Add();
        expectWrittenAndImported(source, kIcpDat, hexBytes(c.bytes.toLatin1()), target);
        c.readBack(source.IcpDevices());
        EXPECT_EQ(propertyDifference(source.IcpDevices(), target.IcpDevices()), QString());
        // Header is outside the published properties, so it is compared separately, and only when
        // a module exists.
        if (target.IcpDevices().Count() > 0) {
            EXPECT_EQ(target.IcpDevices().Items(0)->Header(), source.IcpDevices().Items(0)->Header());
        }
    }
}

TEST(IcpDat, ScaleComesBackAsTheNearestSingle)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    source.IcpDevices().Add()->SetTitScale1(0.1);
    TTervix& target = *tervixs.Add();
    importParamFile(target, kIcpDat.name, writeParamFile(source, kIcpDat));
    ASSERT_EQ(target.IcpDevices().Count(), 1);
    // The nearest single to 0.1 lies just above 0.1, within 1e-8 of it, so these two bounds pin
    // the rounding.
    EXPECT_GT(target.IcpDevices().Items(0)->TitScale1(), 0.1);
    EXPECT_LT(target.IcpDevices().Items(0)->TitScale1(), 0.1 + 1e-8);
}

TEST(IcpDat, EveryModuleIsWrittenOnlyTheFirstIsRead)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    for (const quint32 address : {1001u, 1009u, 1017u})
        source.IcpDevices().Add()->SetTitIecAddr(address);
    const QByteArray bytes = writeParamFile(source, kIcpDat);
    // version, count 3, three records of 82 bytes
    EXPECT_EQ(bytes.size(), 2 + 2 + 3 * 82);
    // Bytes 2 and 3 hold the module count, low byte first, so a count of 3 reads as 0300.
    EXPECT_EQ(bytes.mid(2, 2).toHex(), "0300");

    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFile(target, kIcpDat.name, bytes), QStringList());
    ASSERT_EQ(target.IcpDevices().Count(), 1);
    // Only the first written module, the one with address 1001, survives the import.
    EXPECT_EQ(target.IcpDevices().Items(0)->TitIecAddr(), 1001u);
}

TEST(IcpDat, ValuesBeyondTheirFieldsAreRefused)
{
    const struct
    {
        void (*setup)(TIcpDevice&);
        const char* message;
    } cases[] = {
        {[](TIcpDevice& d) { d.SetRecvTimeout(65536); }, "RecvTimeout (65536) вне диапазона от 0 до 65535"},
        {[](TIcpDevice& d) { d.SetTitAp(3, -1e39); },
         "TitAp3 (-1e+39) не помещается в 4-байтовое число с плавающей точкой"},
    };
    // Each out-of-range value is caught while the file is written, and the message names the
    // property and its value after the section prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(*t.IcpDevices().Add());
        EXPECT_EQ(paramFileError(t, kIcpDat),
                  QStringLiteral("Параметры ICP: ") + QString::fromUtf8(c.message));
    }

    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // The loop runs i from 0 to 65535 inclusive, adding 65536 modules, one more than the two-byte
    // count field can hold.
    for (int i = 0; i <= 65535; ++i)
        t.IcpDevices().Add();
    EXPECT_EQ(paramFileError(t, kIcpDat),
              "Параметры ICP: Число модулей I-7017 (65536) вне диапазона от 0 до 65535");
}

TEST(IcpDat, ReaderFollowsTheVersionRule)
{
    const struct
    {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"0000 0000", "Неверная версия 0 (минимум 1)"},
        {"0100 0100 00000000 E803", "Stream read error"},
    };
    // Version 0 is below the minimum 1, and the second file stops inside the first module record,
    // so the stream runs out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // A module is added first, so that a refused file can be seen to leave it in place.
        t.IcpDevices().Add();
        EXPECT_EQ(importParamFile(t, kIcpDat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kIcpDat.name, QString::fromUtf8(c.message))});
        // A refused file changes nothing.
        EXPECT_EQ(t.IcpDevices().Count(), 1);
    }
}

TEST(IcpDat, NonFiniteSinglesAreRefused)
{
    // version 1 | 1 module | header, receive time-out, link time-out, link state address, TIT address
    const QByteArray front = "0100 0100 00000000 E803 00000000 00000000 00000000 ";
    // Each case puts one non-finite single in a different slot, the first scale and the last
    // aperture, and the reader must refuse it and name that property.
    const struct
    {
        QByteArray singles; // the eight scales, then the eight apertures
        const char* message;
    } cases[] = {
        {QByteArray("0000C07F 00000000 00000000 00000000 00000000 00000000 00000000 00000000 ") + kEightZeros,
         "TitScale1 (nan) вне диапазона от -3.4028235e+38 до 3.4028235e+38"},
        {QByteArray(kEightZeros) + " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 000080FF",
         "TitAp8 (-inf) вне диапазона от -3.4028235e+38 до 3.4028235e+38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // No module is added beforehand here; only the failure line is checked.
        EXPECT_EQ(importParamFile(t, kIcpDat.name, hexBytes(front + c.singles)),
                  QStringList{failureLine(kIcpDat.name, QString::fromUtf8(c.message))});
    }
}

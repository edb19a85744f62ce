/*
 * Tests the TM800A parameter file through the kTm800aDat descriptor: the exact bytes written for
 * given devices and how they read back, range refusals on write, version and truncation refusals
 * on read, and how the reader settles an options word that claims both reserve roles.
 * expectWrittenAndImported writes the source controller, compares against the expected bytes and
 * imports them into a target that already holds a device. The file carries the first device or
 * none, so each readBack step brings the source into the shape the reader produces before both are
 * compared.
 */
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Appends one cycle of the given kind, number and IEC address to the list.
void addCycle(TTM800ASCycles& cycles, bool ts, quint8 number, quint32 address)
{
    TTM800ASCycle* cycle = cycles.Add();
    cycle->SetTsType(ts);
    cycle->SetSCNumber(number);
    cycle->SetIecAddr(address);
}

} // namespace

TEST(Tm800aDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTM800ADevices&);
        // Groups of hex digits separated by spaces; 16-bit and 32-bit values appear little-endian,
        // as in 1200 = 0x04B0 written B004.
        const char* bytes;
        // What the file does not carry, as the reader leaves it.
        void (*readBack)(TTM800ADevices&);
    } cases[] = {
        {"no device", [](TTM800ADevices&) {},
         // version 1 alone
         "0100", [](TTM800ADevices&) {}},
        {"new device", [](TTM800ADevices& d) { d.Add(); },
         // version 1 | options 0 | receive time-out 5000 | send period 5000 | link time-out 30 s in ms |
         // link state, datagram counter, error counter addresses | receive TS, TIT | send TS, TIT |
         // reserve pause 5000
         "0100 00000000 8813 8813 30750000 00000000 00000000 00000000 0000 0000 0000 0000 88130000",
         [](TTM800ADevices&) {}},
        {"cycles regrouped, second device left out",
         [](TTM800ADevices& d) {
             TTM800ADevice& device = *d.Add();
             device.SetNoModemProto(true);
             device.SetReserveSlave(true);
             device.SetPacketRecvTimeout(1200);
             device.SetPacketSendPeriod(700);
             // Held in seconds but written in milliseconds: 45 gives 45000 = 0xAFC8, written
             // C8AF0000.
             device.SetLinkTimeout(45);
             device.SetLinkStateIecAddr(4001);
             device.SetDgmCounterIecAddr(4002);
             device.SetErrCounterIecAddr(4003);
             // The receive cycles are added as TS, TIT, TS. The file groups them by kind, TS
             // first, so they read back in the order 1, 3, 2.
             addCycle(device.RecvSCycles(), true, 1, 101);
             addCycle(device.RecvSCycles(), false, 2, 1001);
             addCycle(device.RecvSCycles(), true, 3, 102);
             addCycle(device.SendSCycles(), false, 4, 2001);
             // 7000 = 0x1B58, written as the last field 581B0000.
             device.SetReserveEnablePause(7000);
             // This second device's changed link time-out appears nowhere in the bytes, so it is
             // not written.
             d.Add()->SetLinkTimeout(99);
         },
         // version 1 | options: no modem protocol 1, reserve slave 4 | receive time-out 1200 | send period
         // 700 | link time-out 45000 ms | 4001, 4002, 4003 | receive TS: 2 (1 at 101, 3 at 102) | receive
         // TIT: 1 (2 at 1001) | send TS: 0 | send TIT: 1 (4 at 2001) | reserve pause 7000
         "0100 05000000 B004 BC02 C8AF0000 A10F0000 A20F0000 A30F0000"
         " 0200 01 65000000 03 66000000  0100 02 E9030000"
         " 0000  0100 04 D1070000  581B0000",
         [](TTM800ADevices& d) {
             // Drops the device the file does not carry, then moves receive cycle 2 to position 1
             // so the source matches the grouped order the reader builds.
             d.Delete(1);
             d.Items(0)->RecvSCycles().Move(2, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source.Tm800aDevices());
        TTervix& target = *tervixs.Add();
        // The target starts with one device. For "no device" it must end with none, which shows
        // the import replaces the collection rather than adding to it.
        target.Tm800aDevices().Add();
        expectWrittenAndImported(source, kTm800aDat, hexBytes(c.bytes), target);
        c.readBack(source.Tm800aDevices());
        EXPECT_EQ(propertyDifference(source.Tm800aDevices(), target.Tm800aDevices()), QString());
    }
}

// Each value overflows its field in the file, so writing fails and names the property and its
// range.
TEST(Tm800aDat, ValuesBeyondTheirFieldsAreRefused)
{
    const struct
    {
        // Changes one property of a new device.
        void (*setup)(TTM800ADevice&);
        const char* message;
    } cases[] = {
        {[](TTM800ADevice& d) { d.SetPacketRecvTimeout(65536); },
         "PacketRecvTimeout (65536) вне диапазона от 0 до 65535"},
        {[](TTM800ADevice& d) { d.SetPacketSendPeriod(100000); },
         "PacketSendPeriod (100000) вне диапазона от 0 до 65535"},
        // Seconds that would not fit the file's milliseconds.
        {[](TTM800ADevice& d) { d.SetLinkTimeout(4294968); },
         "LinkTimeout (4294968) вне диапазона от 0 до 4294967"},
    };
    // Each case uses its own controller, so only one value is out of range at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(*t.Tm800aDevices().Add());
        // paramFileError puts the model's title in front of the field message.
        EXPECT_EQ(paramFileError(t, kTm800aDat),
                  QStringLiteral("Параметры ТМ800А: ") + QString::fromUtf8(c.message));
    }
}

TEST(Tm800aDat, ReaderFollowsTheVersionRule)
{
    // The bytes of a new device after the version word, identical to the "new device" case above.
    const QString body =
        QStringLiteral("00000000 8813 8813 30750000 00000000 00000000 00000000 0000 0000 0000 0000 88130000");
    const struct
    {
        const char* what;
        QString bytes;
        const char* message;
    } cases[] = {
        {"version 0", QStringLiteral("0000") + body, "Неверная версия 0 (минимум 1)"},
        {"ends inside the device", QStringLiteral("0100 00000000 8813"), "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // Two devices before the import: if they are still there afterwards, a refused file left
        // the collection untouched.
        t.Tm800aDevices().Add();
        t.Tm800aDevices().Add();
        EXPECT_EQ(importParamFile(t, kTm800aDat.name, hexBytes(c.bytes.toLatin1())),
                  QStringList{failureLine(kTm800aDat.name, QString::fromUtf8(c.message))});
        // A refused file changes nothing.
        EXPECT_EQ(t.Tm800aDevices().Count(), 2);
    }
}

// The options word is read master first, then slave, so the later role wins; writing it again
// shows what the model actually kept.
TEST(Tm800aDat, ReserveRolesExcludeEachOtherAsInTheDocument)
{
    const struct
    {
        // Little-endian, so the last byte pair holds the top bits: in "07000080" bit 0 is
        // NoModemProto, bits 1 and 2 are both roles, and 0x80 is bit 31.
        const char* options; // as the file carries the word
        bool master;
        bool slave;
        // In the last case bit 1 drops out (07 becomes 05), while bit 0 and bit 31 come back as
        // they were read.
        const char* written;
    } cases[] = {
        {"02000000", true, false, "02000000"},
        {"04000000", false, true, "04000000"},
        // Both roles: the document sets master, then slave, which clears master.
        {"06000000", false, true, "04000000"},
        {"07000080", false, true, "05000080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // version 1 | options | the rest of a new device
        const char* rest = "8813 8813 30750000 00000000 00000000 00000000 0000 0000 0000 0000 88130000";
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        const QByteArray file = hexBytes(QByteArray("0100 ") + c.options + " " + rest);
        EXPECT_EQ(importParamFile(t, kTm800aDat.name, file), QStringList());
        ASSERT_EQ(t.Tm800aDevices().Count(), 1);
        EXPECT_EQ(t.Tm800aDevices()[0]->ReserveMaster(), c.master);
        EXPECT_EQ(t.Tm800aDevices()[0]->ReserveSlave(), c.slave);
        // Both sides are shown as spaced hex, so a mismatch prints byte by byte.
        EXPECT_EQ(writeParamFile(t, kTm800aDat).toHex(' '),
                  hexBytes(QByteArray("0100 ") + c.written + " " + rest).toHex(' '));
    }
}

/*
 * Checks how a TTervix writes and reads the Kompas parameter file. Expected bytes are given as
 * annotated hex strings, and helpers build a driver full of non-default values. Companion helpers
 * then adjust that source to what a controller reading the file would hold, so it can be compared
 * with the imported copy. Other tests cover what each format version 8 to 12 adds, the messages
 * with which the writer refuses values the controller cannot take, and what the writer accepts.
 * They also cover how far a failed write gets, how the reader treats unusual bytes, and that
 * damaged input is refused without changing the model.
 */
#include "model/binarystream.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

TKompasDevice& addDevice(TTervix& t, const QString& name, qint32 block)
{
    // The typed Add gives the device a generated name and a free block first; both are then
    // overwritten. The reference points into the collection owned by t.
    TKompasDevice& device = *t.Kompas().Devices().Add();
    device.SetName(name);
    device.SetBlock(block);
    return device;
}

// Listen mode; an enabled device with inversions, controls and a PU-NU entry; a disabled device; an
// enabled device with a name of exactly eight characters.
void nonDefaultKompas(TTervix& t)
{
    TKompasProps& kompas = t.Kompas();
    // Options 0x81 sets ListenOnIec104 (bit zero) and one more bit, so the whole word has to
    // travel through the file.
    kompas.SetMode(KompasModeListen);
    kompas.SetQueryStatePeriod(30000);
    kompas.SetOptions(0x81);
    // Diagnostic and its period are not carried by the file; nonDefaultReadBack clears them again.
    kompas.SetDiagnostic(true);
    kompas.SetDiagnosticPeriod(10);

    TKompasDevice& kp = addDevice(t, QStringLiteral("КП1"), 2);
    kp.SetAddress(5);
    kp.SetNumGroupTS(2);
    kp.SetNumGroupTIT(1);
    kp.SetNumGroupTII(3);
    kp.SetNumGroupsTu(1);
    kp.SetBlockCount(2);
    kp.SetTimeoutTS(1000);
    kp.SetTimeoutTIT(2000);
    kp.SetTimeoutTII(3000);
    kp.SetSuspendCount(4);
    kp.SetSuspendPeriod(5000);
    kp.SetDiagPeriod(6000);
    kp.SetDeadband(7);
    kp.SetOnlineTime(8000);
    kp.SetWriteTimeout(900);
    // Flags are built by shifting 1 by each enum position; both PU-NU flags are set, and the KP
    // PU-NU flag is the one that brings a PU-NU block.
    kp.SetFlags(TKompasFlags((1u << KompasFlagPunu) | (1u << KompasFlagKpPuNu)));
    // Inversions are TS numbers; in the record they become bits, one byte per TS group, which is
    // why 0 and 9 land in two bytes.
    kp.TSInversions().SetValues({0, 9});
    // One entry per TU channel, holding the linked TS; 0 leaves channel 2 unlinked.
    kp.Controls().SetValues({3, 0, 3});
    TKompasKPNUInfoItem& kpnu = *kp.KPNUInfo().Add();
    kpnu.SetTUChannel(2);
    kpnu.SetChannelCount(3);
    // Hosts cover a negative value and values beyond one byte, which the signed 16-bit width must
    // hold.
    kpnu.SetHost1(-1);
    kpnu.SetDir1(1);
    kpnu.SetHost2(300);
    kpnu.SetDir2(2);
    kpnu.SetHost3(-300);
    kpnu.SetDir3(3);
    kpnu.SetKPAddress(7);
    kpnu.SetKPTUChannel(200);
    kp.SetEnableMtsAfterTu(true);
    kp.SetMtsAfterTuPause(2500);
    // Not in the file.
    kp.SetStartingAddressTS(3000);
    kp.SetDiagAddress(9);

    // An enabled device with no name and block 0 would be refused; disabled, it is left out of the
    // file entirely, so the header counts two devices.
    TKompasDevice& disabled = addDevice(t, QString(), 0);
    disabled.SetDisabled(true);

    // Eight characters fill the name field completely, with no zero byte after them.
    TKompasDevice& last = addDevice(t, QStringLiteral("ABCDEFGH"), 4);
    last.SetAddress(9);
    last.SetNumGroupTS(1);
    last.SetNumGroupTIT(0);
}

// What a controller reading the file back holds: no disabled device, the whole control table, the
// driver's own settings and the device fields the file does not carry reset.
void nonDefaultReadBack(TTervix& t)
{
    TKompasProps& kompas = t.Kompas();
    kompas.SetDiagnostic(false);
    kompas.SetDiagnosticPeriod(0);
    // Index 1 is the disabled device, which the file never carries.
    kompas.Devices().Delete(1);
    TKompasDevice& kp = *kompas.Devices().Items(0);
    // A controller holds eight control entries per TU group, so the single TU group reads back
    // padded with zeros.
    kp.Controls().SetValues({3, 0, 3, 0, 0, 0, 0, 0});
    // A device with no owner gives the start values that the reader leaves in the fields the file
    // does not carry.
    const TKompasDevice fresh(nullptr);
    kp.SetStartingAddressTS(fresh.StartingAddressTS());
    kp.SetDiagAddress(fresh.DiagAddress());
}

// Version 8 ends after the device records.
void nonDefaultReadBackOld(TTervix& t)
{
    // Version 8 lacks the query period, the PU-NU blocks, the MTS-after-TU section and the options
    // word, so all of them return to their start values.
    nonDefaultReadBack(t);
    t.Kompas().SetQueryStatePeriod(0);
    t.Kompas().SetOptions(0);
    TKompasDevice& kp = *t.Kompas().Devices().Items(0);
    kp.KPNUInfo().Clear();
    kp.SetEnableMtsAfterTu(false);
    // The start pause is taken from a fresh device (4000, per the model tests) rather than
    // repeated as a number.
    kp.SetMtsAfterTuPause(TKompasDevice(nullptr).MtsAfterTuPause());
}

// Record of the first enabled device from nonDefaultKompas; the name field is eight bytes padded
// with zero bytes. Its tables depend on the groups: one inversion byte and eight TS-to-control
// entries per TS group, and eight control entries per TU group.
const char kKpRecord[] =
    // address 5 | groups: TS 2, TIT 1, TII 3, TU 1 | block 2, 2 blocks | name "КП1"
    "05 02 01 03 01 02 02 CACF3100 00000000"
    // time-outs TS 1000, TIT 2000, TII 3000 | suspend after 4 for 5000 | diagnostics period 6000
    " E8030000 D0070000 B80B0000 04 88130000 70170000"
    // dead band 7 | online time 8000 | write time-out 900 | flags: PU-NU 08, KP PU-NU 10
    " 0700 401F0000 8403 1800"
    // TS inversions 0 and 9
    " 01 02"
    // control table, one TU group: channels 1 and 3 -> TS 3
    " 0300 0000 0300 0000 0000 0000 0000 0000"
    // TS-to-control, two TS groups: TS 3 -> channel 3 (the later of the two)
    " 0000 0000 0300 0000*13";

// The second enabled device keeps every start value except address, groups and block; with no TU
// groups it has no control table at all.
const char kLastRecord[] =
    // address 9 | groups: TS 1, TIT 0, TII 0, TU 0 | block 4, 1 block | name "ABCDEFGH"
    " 09 01 00 00 00 04 01 4142434445464748"
    // time-outs 600000 each | suspend after 3 for 10000 | diagnostics period 0
    " C0270900 C0270900 C0270900 03 10270000 00000000"
    // dead band 3 | online time 600000 | write time-out 5000 | no flags
    " 0300 C0270900 8813 0000"
    // no inversions | no TU groups | TS-to-control, one TS group
    " 00 0000*8";

// The sections after the device records, in the order the versions added them: query period, PU-NU
// blocks of devices with the KP PU-NU flag, one MTS-after-TU pause per enabled device (0 when
// off), then the options word.
const char kSections[] =
    // query period 30000
    " 30750000"
    // PU-NU of КП1: 1 entry: TU channel 2, 3 channels, host -1 dir 1, host 300 dir 2, host -300 dir 3,
    // KP address 7, KP TU channel 200
    " 0100 0200 0300 FFFF 01 2C01 02 D4FE 03 07 C8"
    // MTS after TU: КП1 after 2500, ABCDEFGH off
    " C4090000 00000000"
    // options word
    " 81000000";

std::string concat(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

} // namespace

TEST(KompasDat, WrittenExactlyAndReadBack)
{
    // Both files share the two device records; only the version differs (12 or 8), and the old one
    // stops before the sections.
    const std::string current = concat({"0C00 01 02 ", kKpRecord, kLastRecord, kSections});
    const std::string old = concat({"0800 01 02 ", kKpRecord, kLastRecord});
    // setup builds the source. readBack then trims the source to what a controller would hold, so
    // the comparison with the imported target is exact.
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        bool oldFormat;
        std::string bytes;
        void (*readBack)(TTervix&);
    } cases[] = {
        // version | poll mode | no devices | query period 0 | no PU-NU blocks, no pauses | options 0
        {"no devices", [](TTervix&) {}, false, "0C00 00 00 00000000 00000000", [](TTervix&) {}},
        {"no devices, old firmware", [](TTervix&) {}, true, "0800 00 00", [](TTervix&) {}},
        {"a device as the editor adds it", [](TTervix& t) { t.Kompas().Devices().Add(); }, false,
         // poll mode, 1 device
         "0C00 00 01"
         // address 1 | groups: TS 8, TIT 4, TII 0, TU 0 | block 1, 1 block | name "D2"
         " 01 08 04 00 00 01 01 4432000000000000"
         // time-outs 600000 each | suspend after 3 for 10000 | diagnostics period 0
         " C0270900 C0270900 C0270900 03 10270000 00000000"
         // dead band 3 | online time 600000 | write time-out 5000 | no flags
         " 0300 C0270900 8813 0000"
         // no inversions in 8 TS groups | no TU groups | empty TS-to-control for 8 TS groups
         " 00*8 0000*64"
         // query period 0 | no PU-NU block | MTS after TU off | options 0
         " 00000000 00000000 00000000",
         [](TTervix&) {}},
        {"inversions, controls and PU-NU", nonDefaultKompas, false, current, nonDefaultReadBack},
        {"inversions, controls and PU-NU, old firmware", nonDefaultKompas, true, old, nonDefaultReadBackOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        // Both source and target live in one TTervixCollection; oldFormat picks the version 8
        // layout that the old-firmware rows expect.
        expectWrittenAndImported(source, kKompasDat, hexBytes(c.bytes.c_str()), target, c.oldFormat);
        // The trimming happens only after writing, so the bytes are produced from the full
        // non-default source.
        c.readBack(source);
        EXPECT_EQ(propertyDifference(source.Kompas(), target.Kompas()), QString());
        // Options is not in the driver's property table, only its bit zero as ListenOnIec104, so
        // the whole word is compared separately.
        EXPECT_EQ(target.Kompas().Options(), source.Kompas().Options());
    }
}

TEST(KompasDat, EachVersionCarriesTheSectionsItBrought)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    nonDefaultKompas(source);
    // Each version from 9 adds one section. For example, version 10 brings back the query period
    // and the PU-NU item, but leaves the MTS pause at 4000 and Options at 0.
    for (quint16 version = 8; version <= 12; ++version) {
        SCOPED_TRACE(version);
        TBinaryWriter stream;
        source.WriteKompasDat(stream, version);
        TTervix& target = *tervixs.Add();
        EXPECT_EQ(importParamFile(target, kKompasDat.name, stream.data()), QStringList());
        const TKompasProps& kompas = target.Kompas();
        // The disabled device is not written, so three source devices read back as two.
        ASSERT_EQ(kompas.Devices().Count(), 2);
        const TKompasDevice& kp = *kompas.Devices().Items(0);
        EXPECT_EQ(kompas.QueryStatePeriod(), version >= 9 ? 30000u : 0u);
        EXPECT_EQ(kp.KPNUInfo().Count(), version >= 10 ? 1 : 0);
        EXPECT_EQ(kp.EnableMtsAfterTu(), version >= 11);
        EXPECT_EQ(kp.MtsAfterTuPause(), version >= 11 ? 2500u : 4000u);
        EXPECT_EQ(kompas.Options(), version >= 12 ? 0x81u : 0u);
    }
}

TEST(KompasDat, WriterRefusesWhatTheControllerCannotTake)
{
    // Group ranges follow from eight TS per group. Two TS groups allow inversions 0 to 15 and
    // controls 0 to 16; eight groups allow 0 to 63 and 0 to 64. In poll and listen modes a block
    // must be 1 to 9 and may not be shared; simulate mode only requires one byte.
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* message;
    } cases[] = {
        {"empty name", [](TTervix& t) { addDevice(t, QString(), 1).SetAddress(7); },
         "Имя устройства 7 не указано"},
        {"nine characters", [](TTervix& t) { addDevice(t, QStringLiteral("ABCDEFGHI"), 1); },
         "Имя устройства ABCDEFGHI длинее 8 символов"},
        {"block 0", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 0); },
         "Недопустимый номер блока устройства A"},
        {"block 10", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 10); },
         "Недопустимый номер блока устройства A"},
        {"two devices on block 8",
         [](TTervix& t) {
             addDevice(t, QStringLiteral("A"), 8);
             addDevice(t, QStringLiteral("B"), 8);
         },
         "Устройство B: блок 8 уже используется"},
        {"a device on blocks 3 and 4, then one on block 4",
         [](TTervix& t) {
             addDevice(t, QStringLiteral("A"), 3).SetBlockCount(2);
             addDevice(t, QStringLiteral("B"), 4);
         },
         "Устройство B: блок 4 уже используется"},
        // A count read back below what the groups need is kept, yet the groups fill the blocks they reach.
        {"TS groups reaching past the count into a later device's block",
         [](TTervix& t) {
             // Seventeen TS groups need two blocks, so D1 holds 1 and 2 even with a count of 1,
             // and D2 on block 2 collides.
             TKompasDevice& d = addDevice(t, QStringLiteral("D1"), 1);
             d.SetNumGroupTS(17);
             d.SetBlockCount(1);
             addDevice(t, QStringLiteral("D2"), 2);
         },
         "Устройство D2: блок 2 уже используется"},
        {"TII groups reaching from a count of none over an earlier device's block",
         [](TTervix& t) {
             // Nine TII groups need three blocks, so D1 reaches block 3, which D2 took earlier.
             // The message names D1, the device being placed when the overlap is found.
             addDevice(t, QStringLiteral("D2"), 3);
             TKompasDevice& d = addDevice(t, QStringLiteral("D1"), 1);
             d.SetNumGroupTII(9);
             d.SetBlockCount(0);
         },
         "Устройство D1: блок 3 уже используется"},
        {"a device reaching past block 9 into a later one",
         [](TTervix& t) {
             // A holds 9 and 10; B, running over ten blocks from 1, reaches 9 first. A count that
             // reaches past 9 is not refused in itself.
             addDevice(t, QStringLiteral("A"), 9).SetBlockCount(2);
             addDevice(t, QStringLiteral("B"), 1).SetBlockCount(10);
         },
         "Устройство B: блок 9 уже используется"},
        {"33 TS groups", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetNumGroupTS(33); },
         "Устройство A: NumGroupTS (33) вне диапазона от 0 до 32"},
        {"33 TU groups", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetNumGroupsTu(33); },
         "Устройство A: NumGroupsTu (33) вне диапазона от 0 до 32"},
        {"256 TIT groups", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetNumGroupTIT(256); },
         "Устройство A: NumGroupTIT (256) вне диапазона от 0 до 255"},
        {"256 TII groups", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetNumGroupTII(256); },
         "Устройство A: NumGroupTII (256) вне диапазона от 0 до 255"},
        {"256 blocks", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetBlockCount(256); },
         "Устройство A: BlockCount (256) вне диапазона от 0 до 255"},
        {"negative block count", [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).SetBlockCount(-1); },
         "Устройство A: BlockCount (-1) вне диапазона от 0 до 255"},
        {"simulated device on block 300",
         [](TTervix& t) {
             // Simulate mode lifts the 1-to-9 rule and the sharing check, but Block must still fit
             // one byte.
             t.Kompas().SetMode(KompasModeSimulate);
             addDevice(t, QStringLiteral("A"), 300);
         },
         "Устройство A: Block (300) вне диапазона от 0 до 255"},
        {"inversion past the TS groups",
         [](TTervix& t) {
             TKompasDevice& d = addDevice(t, QStringLiteral("A"), 1);
             d.SetNumGroupTS(2);
             // 15 is the last TS of two groups and passes; 16 is the first value refused.
             d.TSInversions().SetValues({15, 16});
         },
         "Устройство A: TSInversions (16) вне диапазона от 0 до 15"},
        {"negative inversion",
         [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).TSInversions().SetValues({-1}); },
         "Устройство A: TSInversions (-1) вне диапазона от 0 до 63"},
        {"control past the TS groups",
         [](TTervix& t) {
             TKompasDevice& d = addDevice(t, QStringLiteral("A"), 1);
             d.SetNumGroupTS(2);
             d.Controls().SetValues({16, 17});
         },
         "Устройство A: Controls (17) вне диапазона от 0 до 16"},
        {"negative control",
         [](TTervix& t) { addDevice(t, QStringLiteral("A"), 1).Controls().SetValues({-1}); },
         "Устройство A: Controls (-1) вне диапазона от 0 до 64"},
        {"257 controls",
         [](TTervix& t) {
             // 257 entries exceed the 256 held by 32 TU groups of eight.
             addDevice(t, QStringLiteral("A"), 1).Controls().SetValues(std::vector<qint32>(257, 0));
         },
         "Устройство A: Число элементов Controls (257) вне диапазона от 0 до 256"},
        {"KP TU channel above a byte",
         [](TTervix& t) {
             TKompasDevice& d = addDevice(t, QStringLiteral("A"), 1);
             // The KP PU-NU flag makes the item part of the file, where KPTUChannel, 16 bits in
             // the model, must fit in one byte.
             d.SetFlags(TKompasFlags(1u << KompasFlagKpPuNu));
             d.KPNUInfo().Add()->SetKPTUChannel(256);
         },
         "Устройство A: KPTUChannel (256) вне диапазона от 0 до 255"},
        {"256 enabled devices",
         [](TTervix& t) {
             // Simulate mode lets every device share block 1, so only the count of enabled devices
             // can fail, and it must fit in one byte.
             t.Kompas().SetMode(KompasModeSimulate);
             for (int i = 0; i < 256; ++i)
                 addDevice(t, QStringLiteral("A"), 1);
         },
         "EnabledCount (256) вне диапазона от 0 до 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t);
        // Every writer message is prefixed with the controller-parameters label.
        EXPECT_EQ(paramFileError(t, kKompasDat),
                  QStringLiteral("Параметры контроллера: ") + QString::fromUtf8(c.message));
    }
}

TEST(KompasDat, WriterAcceptsWhatFits)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
    } cases[] = {
        {"eight characters", [](TTervix& t) { addDevice(t, QStringLiteral("ABCDEFGH"), 1); }},
        {"disabled device with no name and no block",
         [](TTervix& t) {
             // A disabled device is skipped entirely, so neither its name nor its block is
             // checked.
             addDevice(t, QString(), 0).SetDisabled(true);
             addDevice(t, QStringLiteral("A"), 1);
         }},
        {"disabled device holding the block of an enabled one",
         [](TTervix& t) {
             // A disabled device holds no block, so B may take block 1.
             addDevice(t, QStringLiteral("A"), 1).SetDisabled(true);
             addDevice(t, QStringLiteral("B"), 1);
         }},
        {"simulated devices sharing block 8 and one on block 0",
         [](TTervix& t) {
             t.Kompas().SetMode(KompasModeSimulate);
             addDevice(t, QStringLiteral("A"), 8);
             addDevice(t, QStringLiteral("B"), 8);
             addDevice(t, QStringLiteral("C"), 0);
         }},
        {"a count below what the groups need, the blocks they reach free",
         [](TTervix& t) {
             // Nine TIT groups need two blocks, so D1 holds 1 and 2; block 3 is free for D2 even
             // though D1's count is below its need.
             TKompasDevice& d = addDevice(t, QStringLiteral("D1"), 1);
             d.SetNumGroupTIT(9);
             d.SetBlockCount(1);
             addDevice(t, QStringLiteral("D2"), 3);
         }},
        {"adjacent blocks and block 9",
         [](TTervix& t) {
             // A holds 3 and 4, so B on 5 is adjacent without overlap; 9 is the highest block
             // allowed.
             addDevice(t, QStringLiteral("A"), 3).SetBlockCount(2);
             addDevice(t, QStringLiteral("B"), 5);
             addDevice(t, QStringLiteral("C"), 9);
         }},
        {"full tables",
         [](TTervix& t) {
             // The largest tables: 32 TS groups give inversions up to 255, and 32 TU groups give
             // 256 controls, each linked to TS 256.
             TKompasDevice& d = addDevice(t, QStringLiteral("A"), 1);
             d.SetNumGroupTS(32);
             d.SetNumGroupsTu(32);
             d.TSInversions().SetValues({0, 255});
             d.Controls().SetValues(std::vector<qint32>(256, 256));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t);
        EXPECT_NO_THROW(writeParamFile(t, kKompasDat));
    }
}

TEST(KompasDat, FullTablesKeepTheirLastEntries)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    TKompasDevice& d = addDevice(t, QStringLiteral("A"), 1);
    d.SetNumGroupTS(32);
    d.SetNumGroupsTu(32);
    d.TSInversions().SetValues({255});
    std::vector<qint32> controls(256, 0);
    controls[255] = 256;
    d.Controls().SetValues(controls);
    const QByteArray bytes = writeParamFile(t, kKompasDat, true);
    // version, mode, count | header | inversions | control table | TS-to-control
    ASSERT_EQ(bytes.size(), 4 + 46 + 32 + 512 + 512);
    // Inversion 255 is bit 7 of byte 31 in the inversion area (255 = 31 × 8 + 7), hence 0x80.
    EXPECT_EQ(quint8(bytes[4 + 46 + 31]), 0x80);
    // The last control entry, channel 256, holds TS 256 as a little-endian 16-bit value.
    EXPECT_EQ(bytes.mid(4 + 46 + 32 + 510, 2), hexBytes("0001"));
    // The reverse table's last slot, TS 256, points back to channel 256.
    EXPECT_EQ(bytes.right(2), hexBytes("0001"));

    TTervix& readBack = *tervixs.Add();
    EXPECT_EQ(importParamFile(readBack, kKompasDat.name, bytes), QStringList());
    ASSERT_EQ(readBack.Kompas().Devices().Count(), 1);
    EXPECT_EQ(readBack.Kompas().Devices().Items(0)->TSInversions().Values(), std::vector<qint32>{255});
    // The whole control table reads back, trailing zeros included, since 32 TU groups give exactly
    // 256 entries.
    EXPECT_EQ(readBack.Kompas().Devices().Items(0)->Controls().Values(), controls);
}

TEST(KompasDat, FailureKeepsTheRecordsOfEarlierDevices)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // A and B share block 8, so writing stops at B after A's record is already in the stream.
    addDevice(t, QStringLiteral("A"), 8);
    addDevice(t, QStringLiteral("B"), 8);
    TTervix& first = *tervixs.Add();
    addDevice(first, QStringLiteral("A"), 8);

    QString name;
    TBinaryWriter stream;
    // The header already counts both enabled devices before any record is checked, and each record
    // is written before the next device is checked.
    EXPECT_THROW(t.GetParamFile(kKompasDat.index, name, false, stream), Exception);
    // version 12, poll mode, 2 devices, then A's record as a file of A alone has it.
    EXPECT_EQ(stream.data().toHex(' '),
              (hexBytes("0C00 00 02") + writeParamFile(first, kKompasDat, true).mid(4)).toHex(' '));
}

// What the reader makes of bytes our writer does not produce.
TEST(KompasDat, ReaderTakesTheFileAsItIs)
{
    // version 12, poll mode, 1 device
    const char head[] = "0C00 00 01";
    // address 1 | TS 1, TIT 0, TII 0, TU 0 | block 1, 1 block
    const char fields[] = " 01 01 00 00 00 01 01";
    // time-outs | suspend | diagnostics | dead band, online time, write time-out
    const char times[] = " C0270900 C0270900 C0270900 03 10270000 00000000 0300 C0270900 8813";
    // no inversions | TS-to-control
    const char tables[] = " 00 0000*8";
    const struct
    {
        const char* what;
        std::string bytes;
        void (*check)(const TKompasDevice&);
    } cases[] = {
        {"name between blanks and control characters",
         concat({head, fields, " 2041420900000000", times, " 0000", tables, " 00000000 00000000 00000000"}),
         [](const TKompasDevice& d) { EXPECT_EQ(d.Name(), "AB"); }},
        {"flag bits outside the three are dropped",
         concat({head, fields, " 4100000000000000", times, " E7FF", tables, " 00000000 00000000 00000000"}),
         [](const TKompasDevice& d) { EXPECT_EQ(d.Flags(), TKompasFlags(0x01)); }},
        {"a PU-NU flag brings its block, even an empty one",
         concat(
             {head, fields, " 4100000000000000", times, " 1000", tables, " 00000000 0000 00000000 00000000"}),
         [](const TKompasDevice& d) {
             // Setting the KP PU-NU flag makes the reader expect a PU-NU block, here one with a
             // zero count, between the query period and the MTS section.
             EXPECT_TRUE(d.HasFlag(KompasFlagKpPuNu));
             EXPECT_EQ(d.KPNUInfo().Count(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // An empty list from importParamFile means no failure lines.
        EXPECT_EQ(importParamFile(t, kKompasDat.name, hexBytes(c.bytes.c_str())), QStringList());
        ASSERT_EQ(t.Kompas().Devices().Count(), 1);
        c.check(*t.Kompas().Devices().Items(0));
    }
}

TEST(KompasDat, ReaderResetsTheDriverButKeepsItsControls)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    // The filler gives the driver two controls and non-default settings; before receives only
    // those controls and keeps every other start value.
    fillWithDistinctValues(t.Kompas(), 5);
    t.Kompas().SetOptions(0x7);
    ASSERT_EQ(t.Kompas().Controls().Count(), 2);
    TTervix& before = *tervixs.Add();
    before.Kompas().Controls().Assign(t.Kompas().Controls());

    // With no devices, only the query period and the options word follow the header. After the
    // read, every driver setting is back at its start value while Controls is untouched.
    EXPECT_EQ(importParamFile(t, kKompasDat.name, hexBytes("0C00 00 00 00000000 00000000")), QStringList());
    EXPECT_EQ(propertyDifference(t.Kompas(), before.Kompas()), QString());
    EXPECT_EQ(t.Kompas().Options(), 0u);
}

TEST(KompasDat, DamagedOrForeignFilesAreRefusedAndChangeNothing)
{
    const std::string good = concat({"0C00 01 02 ", kKpRecord, kLastRecord, kSections});
    const QByteArray goodBytes = hexBytes(good.c_str());
    // Truncation points are counted from the layout: 4 header bytes plus 20 bytes falls inside the
    // first 46-byte device header. The TS-to-control cut skips KP1's two inversion bytes and its
    // 16-byte control table. The PU-NU cut drops the options, both MTS pauses and three more
    // bytes.
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"version 7", hexBytes("0700 00 00"), "Неверная версия 7 (минимум 8)"},
        {"empty", QByteArray(), "Stream read error"},
        {"ends in the first header", goodBytes.left(4 + 20), "Stream read error"},
        {"ends in the TS-to-control table", goodBytes.left(4 + 46 + 2 + 16 + 10), "Stream read error"},
        {"ends in the PU-NU block", goodBytes.left(goodBytes.size() - 4 - 8 - 3), "Stream read error"},
        {"ends before the options", goodBytes.left(goodBytes.size() - 2), "Stream read error"},
        {"unknown mode", hexBytes("0C00 03 00 00000000 00000000"), "Mode (3) вне диапазона от 0 до 2"},
        // address 1 | 33 TS groups | ... | name "A"
        {"33 TS groups", hexBytes("0C00 00 01 01 21 00 00 00 01 01 4100000000000000 00*31 00*33 0000*264"),
         "Устройство A: NumGroupTS (33) вне диапазона от 0 до 32"},
        {"33 TU groups", hexBytes("0C00 00 01 01 00 00 00 21 01 01 4100000000000000 00*31 0000*264"),
         "Устройство A: NumGroupsTu (33) вне диапазона от 0 до 32"},
        // address 1 | no TS groups | one TU group | ... | name "A" | TU 1 linked to TS 257 | the sections
        {"a TU linked beyond the controller's table",
         hexBytes(
             "0C00 00 01 01 00 00 00 01 01 01 4100000000000000 00*31 0101 0000*7 00000000 00000000 00000000"),
         "Устройство A: Controls (257) вне диапазона от 0 до 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        // t and before are built the same way, so any change left by a refused import shows up in
        // the comparison.
        nonDefaultKompas(t);
        TTervix& before = *tervixs.Add();
        nonDefaultKompas(before);
        EXPECT_EQ(importParamFile(t, kKompasDat.name, c.bytes),
                  QStringList{failureLine(kKompasDat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(before, t), QString());
        EXPECT_EQ(t.Kompas().Options(), before.Kompas().Options());
    }
}

TEST(KompasDat, ImportTouchesOnlyTheKompasBlock)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    nonDefaultKompas(source);
    TTervix& t = *tervixs.Add();
    // The whole controller is filled, not just the Kompas block, so a stray change anywhere would
    // be seen.
    fillWithDistinctValues(t, 7);
    TTervix& before = *tervixs.Add();
    fillWithDistinctValues(before, 7);

    EXPECT_EQ(importParamFile(t, kKompasDat.name, writeParamFile(source, kKompasDat, false)), QStringList());
    ASSERT_EQ(t.Kompas().Devices().Count(), 2);
    // Only the Kompas block of before is replaced with the imported one, and the rest must still
    // match t.
    before.SetKompas(t.Kompas());
    EXPECT_EQ(propertyDifference(before, t), QString());
}

// A count below what the groups need, with the blocks they reach free, goes out as held and comes back so.
TEST(KompasDat, ACountBelowTheGroupsIsWrittenAsHeld)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    TKompasDevice& d = addDevice(source, QStringLiteral("D1"), 1);
    // Seventeen TS groups need two blocks, so D1 really covers 1 and 2, and block 3 is free for
    // D2.
    d.SetNumGroupTS(17);
    d.SetBlockCount(1);
    addDevice(source, QStringLiteral("D2"), 3);
    TTervix& t = *tervixs.Add();
    ASSERT_EQ(importParamFile(t, kKompasDat.name, writeParamFile(source, kKompasDat, false)), QStringList());
    ASSERT_EQ(t.Kompas().Devices().Count(), 2);
    EXPECT_EQ(t.Kompas().Devices().Items(0)->NumGroupTS(), 17);
    // BlockCount comes back as 1, so the writer stores the count as set, not the number of blocks
    // the groups need.
    EXPECT_EQ(t.Kompas().Devices().Items(0)->BlockCount(), 1);
}

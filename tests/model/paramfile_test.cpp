#include "model/binarystream.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TDataFile> dataFile(const char* hex)
{
    return std::make_unique<TDataFile>(hexBytes(hex));
}

} // namespace

TEST(ParamFileList, NamesTheNineteenFilesInArchiveOrder)
{
    const char* const names[] = {"common.dat", "comm.dat",   "subscr.dat", "kompas.dat",   "modem.dat",
                                 "debug.dat",  "modbus.dat", "aist.dat",   "iec104.dat",   "iec101.dat",
                                 "granit.dat", "grankp.dat", "tk113.dat",  "konus.dat",    "konpu.dat",
                                 "tm800a.dat", "tm512.dat",  "icp.dat",    "modbustcp.dat"};
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    ASSERT_EQ(t.GetParamFileCount(), 19);
    for (int index = 0; index < 19; ++index) {
        SCOPED_TRACE(index);
        QString name = QStringLiteral("old");
        TBinaryWriter stream;
        t.GetParamFile(index, name, false, stream);
        EXPECT_EQ(name, QString::fromLatin1(names[index]));
        // Every file, however empty the controller, starts with its version word.
        EXPECT_GE(stream.size(), 2);
    }
}

TEST(ParamFileList, IndexOutsideTheListNamesNothingAndWritesNothing)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    for (const int index : {19, -1, 1000}) {
        SCOPED_TRACE(index);
        QString name = QStringLiteral("common.dat");
        TBinaryWriter stream;
        stream.writeU8(0xAB);
        t.GetParamFile(index, name, false, stream);
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(stream.data(), hexBytes("AB"));
    }
}

TEST(ParamFileList, OldFormatChangesOnlyKompasModemAndAist)
{
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    fillWithDistinctValues(t.Modem(), 3);
    QList<int> differing;
    for (int index = 0; index < t.GetParamFileCount(); ++index) {
        QString name;
        TBinaryWriter current;
        TBinaryWriter old;
        t.GetParamFile(index, name, false, current);
        t.GetParamFile(index, name, true, old);
        if (current.data() != old.data())
            differing << index;
    }
    EXPECT_EQ(differing, (QList<int>{3, 4, 7}));
}

TEST(ParamFileList, WriterFailureIsPrefixedAndKeepsWhatWasWritten)
{
    const QString badAddress = QStringLiteral("Неверный адрес IP '192.168.1'");
    TTervixCollection tervixs;
    TTervix& t = *tervixs.Add();
    t.CommPort().SetRedirect(true);
    t.CommPort().SetRedirectIP(QStringLiteral("192.168.1"));
    t.SetDebug(true);
    t.SetDebugIP(QStringLiteral("192.168.1"));

    const struct
    {
        ParamFileId file;
        const char* prefix;
        const char* writtenBeforeFailure;
    } cases[] = {
        // version, mode, baud, flow, redirect flag
        {kCommDat, "Параметры поставщиков данных: ", "0100 4C 09 00 01"},
        // version, debug flag
        {kDebugDat, "Параметры отладки: ", "0100 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        QString name;
        TBinaryWriter stream;
        EXPECT_EQ(messageOf([&] { t.GetParamFile(c.file.index, name, false, stream); }),
                  QString::fromUtf8(c.prefix) + badAddress);
        EXPECT_EQ(name, QLatin1StringView(c.file.name));
        EXPECT_EQ(stream.data().toHex(), hexBytes(c.writtenBeforeFailure).toHex());
    }
}

TEST(DownloadedParams, BlankNameIsRefusedAndTheFileStaysWithTheCaller)
{
    TDownloadedParams params;
    for (const char* blank : {"", "  ", "\t\r\n"}) {
        SCOPED_TRACE(blank);
        auto file = dataFile("0100");
        EXPECT_EQ(params.Add(QString::fromLatin1(blank), std::move(file)), -1);
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(params.Count(), 0);
    }
}

TEST(DownloadedParams, SameNameInOtherLetterCaseReplacesTheFile)
{
    TDownloadedParams params;
    EXPECT_EQ(params.Add(QStringLiteral("comm.dat"), dataFile("0100")), 0);
    EXPECT_EQ(params.Add(QStringLiteral(" debug.dat"), dataFile("0200")), 1);
    auto replacement = dataFile("03000405");
    TDataFile* const stored = replacement.get();
    EXPECT_EQ(params.Add(QStringLiteral("COMM.DAT"), std::move(replacement)), 1);

    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Names(0), " debug.dat") << "names are kept untrimmed";
    EXPECT_EQ(params.Names(1), "COMM.DAT");
    EXPECT_EQ(params.Files(1), stored);
    EXPECT_EQ(params.IndexOf(QStringLiteral("Comm.Dat")), 1);
    EXPECT_EQ(params.IndexOf(QStringLiteral("debug.dat")), -1);
}

TEST(DownloadedParams, FindRewindsTheFile)
{
    TDownloadedParams params;
    params.Add(QStringLiteral("modem.dat"), dataFile("04000102"));
    TDataFile* file = params.Find(QStringLiteral("MODEM.DAT"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ReadDWord(), 0x02010004u);
    EXPECT_EQ(params.Find(QStringLiteral("modem.dat")), file);
    EXPECT_EQ(file->position(), 0);
    EXPECT_EQ(params.Find(QStringLiteral("kompas.dat")), nullptr);
}

TEST(DownloadedParams, OutOfRangeAccessIsHarmless)
{
    TDownloadedParams params;
    params.Add(QStringLiteral("a"), dataFile("00"));
    params.Add(QStringLiteral("b"), dataFile("00"));
    params.Add(QStringLiteral("c"), dataFile("00"));
    EXPECT_EQ(params.Names(3), QString());
    EXPECT_EQ(params.Files(-1), nullptr);
    params.Delete(3);
    params.Delete(-1);
    params.Remove(QStringLiteral("x"));
    EXPECT_EQ(params.Count(), 3);

    params.Remove(QStringLiteral("B"));
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Names(1), "c");
    params.Clear();
    EXPECT_EQ(params.Count(), 0);
}

TEST(DataFile, ReadsLittleEndianAndRefusesToReadPastTheEnd)
{
    TDataFile file(hexBytes("FE 3412 78563412 01"));
    EXPECT_EQ(file.ReadByte(), 0xFEu);
    EXPECT_EQ(file.ReadWord(), 0x1234u);
    EXPECT_EQ(file.ReadDWord(), 0x12345678u);
    try {
        file.ReadWord();
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
}

// A controller with a setting in every part that the basic files carry, so that an import that touches
// more than its own part shows up.
class ParamImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t = tervixs.Add();
        fillWithDistinctValues(*t, 7);
        // Filled the same way rather than copied: a controller copy keeps its own IEC reserve peers.
        before = tervixs.Add();
        fillWithDistinctValues(*before, 7);
    }

    void import(TDownloadedParams& params, QStringList* log) { t->LoadDownloadedParams(params, log); }

    TTervixCollection tervixs;
    TTervix* t = nullptr;
    TTervix* before = nullptr;
};

TEST_F(ParamImport, OneFileChangesOnlyItsOwnPart)
{
    TDownloadedParams params;
    // version 1, debug on, 10.0.0.5, port 514
    params.Add(QStringLiteral("debug.dat"), dataFile("0100 01 0A000005 0202"));
    QStringList log;
    import(params, &log);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();

    before->SetDebug(true);
    before->SetDebugIP(QStringLiteral("10.0.0.5"));
    before->SetDebugPort(514);
    EXPECT_EQ(propertyDifference(*before, *t), QString());
}

// A file is refused for what it would break, not for what was already broken: a controller whose
// kompas.dat cannot be written (an enabled device without a name) still takes other files.
TEST_F(ParamImport, AFileAlreadyUnwritableBlocksNoOtherImport)
{
    for (TTervix* each : {t, before}) {
        each->Kompas().Devices().Clear();
        each->Kompas().Devices().Add()->SetName(QString());
    }
    ASSERT_NE(paramFileError(*t, kKompasDat), QString());
    TDownloadedParams params;
    params.Add(QStringLiteral("debug.dat"), dataFile("0100 01 0A000005 0202"));
    QStringList log;
    import(params, &log);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    before->SetDebug(true);
    before->SetDebugIP(QStringLiteral("10.0.0.5"));
    before->SetDebugPort(514);
    EXPECT_EQ(propertyDifference(*before, *t), QString());
}

namespace {

// kompas.dat with devices (name, block) as a poll-mode driver would hold them. Written in simulation mode,
// where the writer places no device in a block, then switched to poll mode.
QByteArray kompasPollFile(std::initializer_list<std::pair<const char*, qint32>> devices)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    source.Kompas().SetMode(KompasModeSimulate);
    for (const auto& [name, block] : devices) {
        TKompasDevice& device = *source.Kompas().Devices().Add();
        device.SetName(QString::fromUtf8(name));
        device.SetBlock(block);
        device.SetNumGroupTS(1);
        device.SetNumGroupsTu(1);
        device.Controls().SetValues({1});
    }
    QByteArray bytes = writeParamFile(source, kKompasDat);
    bytes[2] = char(KompasModePoll);
    return bytes;
}

// iec104.dat with `count` LAN peers 10.0.0.1, 10.0.0.2 ..., laid out as the writer lays out the eight it
// takes at most.
QByteArray iec104File(int count)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    for (int i = 0; i < count; ++i) {
        TIecClient& peer = *source.IecClients().Add();
        peer.SetLan(true);
        peer.SetSlave(true);
        peer.SetIP(Format(QStringLiteral("10.0.0.%d"), i + 1));
    }
    TBinaryWriter stream;
    stream.writeU16(TIecClients::GetIec104Version());
    stream.writeU8(quint8(count));
    for (int i = 0; i < count; ++i) {
        const TIecClient& peer = *source.IecClients().Items(i);
        stream.writeIP(peer.IP());
        stream.writeU16(peer.Port());
        TIecClients::WriteClientBlock(peer, stream);
    }
    for (int section = 2; section <= TIecClients::GetIec104Version(); ++section)
        source.IecClients().WriteIec104Section(section, stream);
    if (count <= 8) {
        EXPECT_EQ(stream.data().toHex(' '), writeParamFile(source, kIec104Dat).toHex(' '));
    }
    return stream.data();
}

// granit.dat with one device whose AFB 1 holds input group 18 with output group 2, and input group 3 with
// output group 17: pairs the controller reads only up to input group 17 and output group 16.
QByteArray granitFarAfbGroups()
{
    // protocol 3 | address 7 | response 5000 | 3 retries | flags 0 | TS poll 60000 | TIT poll 300000 |
    // IEC addresses 0, 1, 1001, 10001 | no meanders, no preamble | link 300000 ms | settings word 0 |
    // no pause | no common period | AFB TS map of zeros | AFB TI table
    return hexBytes("0600 01 03 07 88130000 03 00000000 60EA0000 E0930400 00000000 01000000 E9030000 11270000"
                    " 00 00 00 E0930400 0000 00000000 00000000 00000000000000000000000000000000"
                    " 00000000 12020311 00000000 00000000 00000000 00000000 00000000 00000000"
                    " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
}

} // namespace

// What a controller holds is read as it holds it, so that the user sees it and can correct it: a value that
// only a writer refuses is taken, and writing the file afterwards fails with the writer's message.
TEST(ParamImportChecks, ValuesOnlyAWriterRefusesAreReadAndRefusedWhenWritten)
{
    QByteArray blankName = kompasPollFile({{"A", 1}});
    // The name follows the version, mode, count, address, the four group counts and the two block fields.
    blankName.replace(4 + 7, 8, QByteArray(8, ' '));
    QByteArray farControl = kompasPollFile({{"A", 1}});
    // The first entry of the control table, after the 46-byte header and one byte of TS inversions: TS 256,
    // the last the controller's table holds, of a device that polls one group of 8.
    farControl[4 + 46 + 1] = 0x00;
    farControl[4 + 46 + 2] = 0x01;
    const auto kompasDevice = [](const TTervix& t, int index) -> const TKompasDevice& {
        EXPECT_GT(t.Kompas().Devices().Count(), index);
        return *t.Kompas().Devices().Items(index);
    };
    const struct
    {
        const char* what;
        ParamFileId file;
        QByteArray bytes;
        std::function<void(const TTervix&)> check;
        const char* message;
    } cases[] = {
        {"kompas.dat: a blank device name", kKompasDat, blankName,
         [&](const TTervix& t) { EXPECT_EQ(kompasDevice(t, 0).Name(), QString()); },
         "Параметры контроллера: Имя устройства 1 не указано"},
        {"kompas.dat: block 0 in poll mode", kKompasDat, kompasPollFile({{"A", 0}}),
         [&](const TTervix& t) { EXPECT_EQ(kompasDevice(t, 0).Block(), 0); },
         "Параметры контроллера: Недопустимый номер блока устройства A"},
        {"kompas.dat: block 10 in poll mode", kKompasDat, kompasPollFile({{"A", 10}}),
         [&](const TTervix& t) { EXPECT_EQ(kompasDevice(t, 0).Block(), 10); },
         "Параметры контроллера: Недопустимый номер блока устройства A"},
        {"kompas.dat: two devices on one block", kKompasDat, kompasPollFile({{"A", 1}, {"B", 1}}),
         [&](const TTervix& t) { EXPECT_EQ(kompasDevice(t, 1).Block(), 1); },
         "Параметры контроллера: Устройство B: блок 1 уже используется"},
        {"kompas.dat: a TU linked beyond the device's TS objects", kKompasDat, farControl,
         [&](const TTervix& t) {
             EXPECT_EQ(kompasDevice(t, 0).Controls().Values(),
                       (std::vector<qint32>{256, 0, 0, 0, 0, 0, 0, 0}));
         },
         "Параметры контроллера: Устройство A: Controls (256) вне диапазона от 0 до 8"},
        {"iec104.dat: nine LAN peers", kIec104Dat, iec104File(9),
         [](const TTervix& t) {
             ASSERT_EQ(t.IecClients().Count(), 9);
             EXPECT_EQ(t.IecClients().Items(8)->IP(), QStringLiteral("10.0.0.9"));
         },
         "Параметры устройств МЭК-104: Слишком много серверов"},
        // one TU record with an execution time of 32768 ms, which the firmware would take as negative
        {"tk113.dat: a TU execution time above 32767", kTk113Dat,
         hexBytes(
             "0300 00000000 401F 60EA0000 D1070000 00000000 00000000 00 00 00 01 89130000 01 01 0100 0100 "
             "0100 0080 88130000"),
         [](const TTervix& t) {
             ASSERT_EQ(t.TK113().TuTable().Count(), 1);
             EXPECT_EQ(t.TK113().TuTable().Items(0)->ExecTime(), 32768);
         },
         "Параметры ТК113: Неверное \"время выполнения ТУ\" в ТК113 (# 1): 32768"},
        // a level query every 500 ms, which the controller's whole seconds make 0
        {"modem.dat: a level-query period below a second", kModemDat,
         hexBytes("0400 07 C409 0200 0600 0A00 3075 0500 C0D40100 F4010000 04100000"),
         [](const TTervix& t) {
             EXPECT_TRUE(t.Modem().LevelQueryEnabled());
             EXPECT_EQ(t.Modem().LevelQueryPeriod(), 0);
             EXPECT_EQ(t.Modem().IecAddrLevel(), 4100u);
         },
         "Параметры модема: LevelQueryPeriod (0) вне диапазона от 1 до 65535"},
        {"granit.dat: AFB TI groups beyond the controller's", kGranitDat, granitFarAfbGroups(),
         [](const TTervix& t) {
             ASSERT_EQ(t.GranitClients().Count(), 1);
             const TAddressMap& map = t.GranitClients().Items(0)->AfbMapTI();
             ASSERT_EQ(map.Count(), 2);
             EXPECT_EQ(map.Items(0)->SourceAddress(), 1);
             EXPECT_EQ(map.Items(0)->LocalAddress(), 18);
             EXPECT_EQ(map.Items(0)->Count(), 2);
             EXPECT_EQ(map.Items(1)->SourceAddress(), 1);
             EXPECT_EQ(map.Items(1)->LocalAddress(), 3);
             EXPECT_EQ(map.Items(1)->Count(), 17);
         },
         "Параметры устройств Гранит ПУ: Устройство \"Гранит: адрес 7\", АФБ 1, Вх. группа 18, Вых. группа "
         "2: "
         "Вх. группа (18) вне диапазона от 1 до 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        EXPECT_EQ(importParamFile(t, c.file.name, c.bytes), QStringList());
        c.check(t);
        EXPECT_EQ(paramFileError(t, c.file), QString::fromUtf8(c.message));
        TBinaryWriter archive;
        EXPECT_EQ(messageOf([&] { t.SaveParamArchive(archive, false); }), QString::fromUtf8(c.message));
        EXPECT_EQ(archive.size(), 0);
    }
}

// A controller may hold what its writers refuse, read back from it before. A damaged file read back after
// that is refused as from any controller, and changes nothing.
TEST(ParamImportChecks, ADamagedFileChangesNothingWhereAWriterAlreadyRefusesWhatIsHeld)
{
    const QByteArray modemHalfSecond =
        hexBytes("0400 07 C409 0200 0600 0A00 3075 0500 C0D40100 F4010000 04100000");
    const struct
    {
        ParamFileId file;
        QByteArray held; // what the controller sent first
        QByteArray damaged;
    } cases[] = {
        {kKompasDat, kompasPollFile({{"A", 0}}), kompasPollFile({{"A", 1}}).left(30)},
        {kIec104Dat, iec104File(9), iec104File(2).left(20)},
        {kModemDat, modemHalfSecond, modemHalfSecond.left(12)},
        {kGranitDat, granitFarAfbGroups(), granitFarAfbGroups().left(100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        TTervix& before = *tervixs.Add();
        for (TTervix* each : {&t, &before})
            EXPECT_EQ(importParamFile(*each, c.file.name, c.held), QStringList());
        ASSERT_NE(paramFileError(t, c.file), QString());
        EXPECT_EQ(importParamFile(t, c.file.name, c.damaged),
                  QStringList{failureLine(c.file.name, QStringLiteral("Stream read error"))});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}

TEST_F(ParamImport, NothingToImportChangesNothing)
{
    TDownloadedParams params;
    params.Add(QStringLiteral("unknown.dat"), dataFile("0100"));
    params.Add(QStringLiteral("client.map"), dataFile("0100"));
    QStringList log;
    import(params, &log);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(propertyDifference(*before, *t), QString());
}

TEST_F(ParamImport, EveryFailingFileIsLoggedInImportOrderChangesNothingAndTheRestIsImported)
{
    TDownloadedParams params;
    // Added out of import order: the log follows the import order.
    params.Add(QStringLiteral("modem.dat"), dataFile("0400 01 E803"));          // ends inside the body
    params.Add(QStringLiteral("debug.dat"), dataFile("0100 01 0A000005 0202")); // good
    params.Add(QStringLiteral("comm.dat"), dataFile("0000"));                   // version below the minimum
    params.Add(QStringLiteral("common.dat"),
               dataFile("0300 0100 1127 1227 1427 1327 0000")); // newer than the reader
    QStringList log;
    import(params, &log);

    EXPECT_EQ(log, (QStringList{
                       failureLine("common.dat", QStringLiteral("Неверная версия 3 (поддержана 2)")),
                       failureLine("comm.dat", QStringLiteral("Неверная версия 0 (минимум 1)")),
                       failureLine("modem.dat", QStringLiteral("Stream read error")),
                   }));
    // Only the good file changed the controller.
    before->SetDebug(true);
    before->SetDebugIP(QStringLiteral("10.0.0.5"));
    before->SetDebugPort(514);
    EXPECT_EQ(propertyDifference(*before, *t), QString());

    // Without a log the failures are still swallowed.
    EXPECT_NO_THROW(import(params, nullptr));
}

namespace {

// `bytes` with the 16-bit word at `at` one higher, and a section no reader knows after the end: the file as
// a newer firmware holds it.
QByteArray newerAt(QByteArray bytes, qsizetype at)
{
    TBinaryReader word(bytes, int(at));
    const quint16 version = quint16(word.readU16() + 1);
    bytes[at] = char(version & 0xFF);
    bytes[at + 1] = char(version >> 8);
    return bytes + hexBytes("EEEEEEEE");
}

// iec104.dat of version 1 (the peers and nothing after them) with one peer, whose block has the given
// version.
QByteArray iec104WithBlockVersion(quint16 blockVersion)
{
    TTervixCollection tervixs;
    TTervix& source = *tervixs.Add();
    TIecClient& peer = *source.IecClients().Add();
    peer.SetLan(true);
    peer.SetSlave(true);
    peer.SetIP(QStringLiteral("10.0.0.1"));
    peer.SetAddrState(77);
    peer.Map().Add()->SetLocalAddress(5);
    TBinaryWriter stream;
    stream.writeU16(1);
    stream.writeU8(1);
    stream.writeIP(peer.IP());
    stream.writeU16(peer.Port());
    TIecClients::WriteClientBlock(peer, stream);
    QByteArray bytes = stream.data();
    // after the version, the count, the address and the port
    bytes[9] = char(blockVersion);
    return bytes;
}

} // namespace

// A controller with newer firmware than this program knows must not lose every setting of a file this
// program partly understands: a file newer than its reader is taken as far as the reader understands it,
// then reported. A reader that tests the version before reading takes nothing of a newer file, and a newer
// file that is damaged changes nothing either.
TEST(ParamImportVersions, ANewerFileIsTakenAsFarAsItsReaderUnderstandsIt)
{
    TTervixCollection tervixs;
    TTervix& supplier = *tervixs.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    supplier.Kompas().Devices().Add()->SetName(QStringLiteral("D1"));
    TTervix& source = *tervixs.Add();
    fillEveryParamBlock(source);
    TBinaryWriter archive;
    source.SaveParamArchive(archive, false);
    QStringList names;
    const std::unique_ptr<TDownloadedParams> files = archiveFiles(archive.data(), names);
    const auto held = [&](const char* name) { return files->Find(QString::fromLatin1(name))->data(); };
    const QByteArray clientMap = held("client.map");

    // aist.dat: its version follows the address map (layout, mode, count, 7 bytes an entry); client.dat:
    // the extension's version follows the extension's identifier.
    const QByteArray aist = held("aist.dat");
    const qsizetype aistVersionAt = 6 + 7 * TBinaryReader(aist, 4).readU16();
    const QByteArray client = held("client.dat");
    const QByteArray extension = hexBytes("0DDA 0400");
    ASSERT_EQ(client.count(extension), 1);
    const qsizetype clientVersionAt = client.indexOf(extension) + 2;

    const QByteArray modbusTcp = held("modbustcp.dat");
    const QByteArray kompas = held("kompas.dat");
    const struct
    {
        const char* file;
        QByteArray current;
        QByteArray newer;
        // What the newer file is logged with; null: it is taken without a word.
        const char* message;
        // Whether what the reader understood is taken; otherwise the controller stays as it was.
        bool taken;
    } cases[] = {
        {"comm.dat", held("comm.dat"), newerAt(held("comm.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"subscr.dat", held("subscr.dat"), newerAt(held("subscr.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"kompas.dat", kompas, newerAt(kompas, 0), "Неверная версия 13 (поддержана 12)", true},
        {"modem.dat", held("modem.dat"), newerAt(held("modem.dat"), 0), "Неверная версия 5 (поддержана 4)",
         true},
        {"debug.dat", held("debug.dat"), newerAt(held("debug.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"modbus.dat", held("modbus.dat"), newerAt(held("modbus.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"aist.dat", aist, newerAt(aist, aistVersionAt), "Неверная версия 9 (поддержана 8)", true},
        {"iec104.dat", held("iec104.dat"), newerAt(held("iec104.dat"), 0),
         "Неверная версия 13 (поддержана 12)", true},
        {"iec104.dat", iec104WithBlockVersion(2), iec104WithBlockVersion(3),
         "Неверная версия 3 (поддержана 2)", true},
        {"iec101.dat", held("iec101.dat"), newerAt(held("iec101.dat"), 0),
         "Неверная версия 10 (поддержана 9)", true},
        {"granit.dat", held("granit.dat"), newerAt(held("granit.dat"), 0), "Неверная версия 7 (поддержана 6)",
         true},
        {"grankp.dat", held("grankp.dat"), newerAt(held("grankp.dat"), 0), "Неверная версия 3 (поддержана 2)",
         true},
        {"tk113.dat", held("tk113.dat"), newerAt(held("tk113.dat"), 0), "Неверная версия 4 (поддержана 3)",
         true},
        {"konus.dat", held("konus.dat"), newerAt(held("konus.dat"), 0), "Неверная версия 4 (поддержана 3)",
         true},
        {"konpu.dat", held("konpu.dat"), newerAt(held("konpu.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"tm800a.dat", held("tm800a.dat"), newerAt(held("tm800a.dat"), 0), "Неверная версия 2 (поддержана 1)",
         true},
        {"tm512.dat", held("tm512.dat"), newerAt(held("tm512.dat"), 0), "Неверная версия 4 (поддержана 3)",
         true},
        {"icp.dat", held("icp.dat"), newerAt(held("icp.dat"), 0), "Неверная версия 2 (поддержана 1)", true},
        {"client.dat", client, newerAt(client, clientVersionAt), "Неверная версия 5 (поддержана 4)", true},
        // Read only after its version is tested.
        {"modbustcp.dat", modbusTcp, newerAt(modbusTcp, 0), "Неверная версия 2 (поддержана 1)", false},
        // Newer, and ending inside the first device.
        {"kompas.dat", kompas, newerAt(kompas, 0).left(20), "Stream read error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.message);
        const bool pair = QLatin1StringView(c.file) == QLatin1StringView("client.dat");
        const auto import = [&](TTervix& t, const QByteArray& bytes) {
            return pair ? importParamFiles(t, {{QStringLiteral("client.dat"), bytes},
                                               {QStringLiteral("client.map"), clientMap}})
                        : importParamFile(t, QString::fromLatin1(c.file), bytes);
        };
        // Three controllers that hold the same other values: one as it was, one that takes the current
        // file, one that takes the newer one.
        TTervix& before = *tervixs.Add();
        TTervix& current = *tervixs.Add();
        TTervix& newer = *tervixs.Add();
        for (TTervix* each : {&before, &current, &newer})
            fillWithDistinctValues(*each, 7);
        EXPECT_EQ(import(current, c.current), QStringList());
        ASSERT_NE(propertyDifference(before, current), QString()) << "the file holds nothing";

        const QString name = pair ? QStringLiteral("client.dat/client.map") : QString::fromLatin1(c.file);
        EXPECT_EQ(import(newer, c.newer), QStringList{failureLine(name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(c.taken ? current : before, newer), QString());
    }
}

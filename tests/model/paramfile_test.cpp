#include "model/binarystream.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <memory>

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

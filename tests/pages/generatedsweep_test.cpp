// Every page against controllers read back from generated parameter files: each set draws every field from
// its seed (the ends, small numbers, any bit pattern), so held combinations occur that two extreme sets never
// show. The sets are spread over shards that run side by side. To rerun sets or look at one page:
//
//   TERVIX_SWEEP_SEED=1234 TERVIX_SWEEP_SETS=1 TERVIX_SWEEP_PAGE=Granit,GranitKp
//       ./pages_tests --gtest_filter='GeneratedSweep*'
//
// TERVIX_SWEEP_SEED is the first seed (1 unless set), TERVIX_SWEEP_SETS how many sets from it, and
// TERVIX_SWEEP_PAGE the page rows (as sweepPages names them) to check; a failure names its seed.

#include "model/granit.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/readbacksweep.h"

#include <QSet>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

constexpr int kShards = 100;
constexpr quint64 kSets = 200;

quint64 envNumber(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

bool pageChosen(const SweepPage& page)
{
    const QString chosen = qEnvironmentVariable("TERVIX_SWEEP_PAGE");
    return chosen.isEmpty() || chosen.split(u',').contains(QString::fromLatin1(page.name));
}

class GeneratedSweepTest : public ::testing::TestWithParam<int>
{
};

TEST_P(GeneratedSweepTest, EveryPageKeepsWhatTheControllerHolds)
{
    const quint64 first = envNumber("TERVIX_SWEEP_SEED", 1);
    const quint64 sets = envNumber("TERVIX_SWEEP_SETS", kSets);
    for (quint64 seed = first + quint64(GetParam()); seed < first + sets; seed += kShards) {
        SCOPED_TRACE(QStringLiteral("seed %1 (TERVIX_SWEEP_SEED=%1 TERVIX_SWEEP_SETS=1 reruns it)")
                         .arg(seed)
                         .toStdString());
        const TParamFiles files = sweepFiles(seed);
        PageSweep sweep;
        for (const SweepPage& page : sweepPages()) {
            if (!pageChosen(page))
                continue;
            for (const SweepCheck check : kSweepChecks) {
                EXPECT_EQ(sweep.faults(files, page, check, seed), QStringList{})
                    << page.name << ", " << sweepCheckName(check);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, GeneratedSweepTest, ::testing::Range(0, kShards));

// The generated sets are what a controller could send: they read back without a word and are written back
// byte for byte; and a field two files carry moves in both, as a controller that writes them does: the
// Granit settings word and pause after sending, in granit.dat and in grankp.dat (whose reader has the last
// word, so a set that writes back unchanged holds the same in both), the acknowledgement with a pause too.
TEST(GeneratedSweepFilesTest, SetsReadBackAndMoveWhatTwoFilesCarry)
{
    constexpr quint16 kAcknowledgement = 0x0004;
    QSet<quint16> settings;
    QSet<quint32> pauses;
    bool acknowledgementWithPause = false;
    int compared = 0;
    // Where the files of the start controller hold the two fields: found by a word and pause set apart.
    ReadBackDocument start;
    fillFilesOfEveryPage(*start.t);
    start.t->GranitClients().SetSettingsWord(0x5aa5);
    start.t->GranitClients().SetIsPauseAfterTxEnabled(true);
    start.t->GranitClients().SetPauseAfterTx(0x3c4b5d6e);
    const QByteArray marked = QByteArray::fromHex("a55a6e5d4b3c");
    const TParamFiles base = writeParamFiles(*start.t);
    const QString granitDat = QStringLiteral("granit.dat");
    const QString granKpDat = QStringLiteral("grankp.dat");
    const qsizetype inGranit = base.value(granitDat).indexOf(marked);
    const qsizetype inGranKp = base.value(granKpDat).indexOf(marked);
    ASSERT_GE(inGranit, 0);
    ASSERT_GE(inGranKp, 0);
    for (quint64 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const TParamFiles files = sweepFiles(seed);
        ReadBackDocument readBack;
        ASSERT_EQ(importParamFiles(*readBack.t, files), QStringList{});
        ASSERT_EQ(differingFiles(files, writeParamFiles(*readBack.t)), QStringList{});
        const TGranitClients& clients = readBack.t->GranitClients();
        settings.insert(clients.SettingsWord());
        pauses.insert(clients.PauseAfterTx());
        acknowledgementWithPause = acknowledgementWithPause || ((clients.SettingsWord() & kAcknowledgement) &&
                                                                clients.PauseAfterTx() != 0);
        // Where the files keep their start layout, the fields lie where the controller put them.
        const QByteArray granit = files.value(granitDat);
        const QByteArray granKp = files.value(granKpDat);
        if (granit.size() == base.value(granitDat).size() && granKp.size() == base.value(granKpDat).size()) {
            ++compared;
            EXPECT_EQ(granit.mid(inGranit, 6), granKp.mid(inGranKp, 6));
            const quint16 word = quint16(quint8(granit[inGranit]) | quint8(granit[inGranit + 1]) << 8);
            EXPECT_EQ(word, clients.SettingsWord());
        }
    }
    EXPECT_GE(settings.size(), 4);
    EXPECT_GE(pauses.size(), 4);
    EXPECT_TRUE(acknowledgementWithPause);
    EXPECT_GE(compared, 4);
}

} // namespace

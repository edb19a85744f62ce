// Every page against a controller read back from files whose every field holds the lowest, or the highest,
// value its reader takes: shown and applied without an edit, the page leaves the controller writing the
// files it sent, byte for byte. A value a page cannot hold is refused naming its field, never changed.

#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/pageharness.h"
#include "support/readbacksweep.h"

#include <gtest/gtest.h>

namespace {

// Every page kind in one test: the files are built once, at either end, and checked to be what they claim
// (every file but common.dat, which holds fixed words only, moved from where it started, and both sets
// written back unchanged by a controller that reads them without a page).
TEST(ReadBackSweepTest, EveryPageAppliedWithoutAnEditWritesTheFilesReadBack)
{
    for (const bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        ReadBackDocument start;
        fillFilesOfEveryPage(*start.t);
        const TParamFiles base = writeParamFiles(*start.t);
        const TParamFiles files = extremeParamFiles(*start.t, highest);
        ASSERT_EQ(files.keys(), base.keys());
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (it.key() != QStringLiteral("common.dat")) {
                EXPECT_NE(files.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        {
            ReadBackDocument readBack;
            ASSERT_EQ(importParamFiles(*readBack.t, files), QStringList{});
            ASSERT_EQ(differingFiles(files, writeParamFiles(*readBack.t)), QStringList{});
        }

        for (const SweepPage& row : sweepPages()) {
            SCOPED_TRACE(row.name);
            ReadBackDocument doc;
            ASSERT_EQ(importParamFiles(*doc.t, files), QStringList{});
            TPersistent* object = row.object ? row.object(*doc.t) : PageObject(*doc.t, row.kind);
            ASSERT_NE(object, nullptr);
            PageHarness h;
            ASSERT_NE(h.Bind<TPropertyFrame>(row.kind, object), nullptr);
            h.frame()->SetPageModified(true);
            const QString refusal = highest ? row.refusedHighest : row.refusedLowest;
            const bool applied = h.Apply();
            EXPECT_EQ(applied, refusal.isEmpty());
            EXPECT_EQ(h.errors(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
            // Applied or refused, the files come out as they were read back.
            EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
        }
    }
}

} // namespace

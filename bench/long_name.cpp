// A document whose one controller has a name of 100 MB. Measures reading the document alone, and opening it
// in the window until the tree and the list have painted the controller: the views show the name cut, so
// the window should add little to the reading. The last line gives the window's time over the reading's
// (at most 2).

#include "app/trxfolders.h"
#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "bench/benchwindow.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/document.h"
#include "ratioreporter.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qsizetype kNameLength = 100'000'000;

QString g_path;

void BM_ReadDocument(benchmark::State& state)
{
    for (auto _ : state) {
        TTervixDoc doc;
        doc.Open(g_path);
        benchmark::DoNotOptimize(doc.Tervixs().Count());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(g_path).size());
}

// From the open command until the tree and the list have painted the controller, opened into a window
// with an empty document.
void BM_OpenUntilFirstPaint(benchmark::State& state)
{
    auto frame = openBenchWindow(3600000);
    for (auto _ : state) {
        state.PauseTiming();
        frame->SetModified(false);
        frame->NewFile();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frame->OpenFile(g_path);
        QCoreApplication::processEvents();
        frame->TreeView()->viewport()->repaint();
        frame->ListView()->CurrentView()->viewport()->repaint();
        if (frame->CommonFolder()->Node()->childCount() != 1 || frame->ListView()->Count() != 1)
            state.SkipWithError("the window does not show the controller");
    }
    frame->SetModified(false);
}

BENCHMARK(BM_ReadDocument)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenUntilFirstPaint)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("long-name.tvx"));
    {
        QString name(kNameLength, u'n');
        for (qsizetype i = 0; i < name.size(); i += 997)
            name[i] = QChar(u'0' + int(i % 10));
        TTervixDoc doc;
        doc.Tervixs().Add()->SetName(name);
        doc.DoSave(g_path);
    }
    // The window starts on an empty document.
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg")).remove(QStringLiteral("RecentFile"));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("BM_OpenUntilFirstPaint/iterations:3", "BM_ReadDocument/iterations:3", "at most 2");
    return 0;
}

// The main window on installations of 50,000 and 100,000 empty controllers. Measures opening each document
// in the window until the tree has painted its first level (the list shows every controller as well), and
// the processor time the whole program uses while the window stands open on 100,000 with its online watch
// ticking at its usual interval: averaged over ten seconds that hold at least one tick. The last lines give
// the open time of the larger document over the smaller (linear: at most 2.2) and the watch's share of a
// core (at most 2 %).

#include "app/trxfolders.h"
#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "bench/benchwindow.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "ratioreporter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kSmall = 50000;
constexpr int kLarge = 100000;
constexpr qint64 kWatchedMs = 10000;

QTemporaryDir* g_dir = nullptr;

QString installation(int controllers)
{
    const QString path = g_dir->filePath(Format(QStringLiteral("empty-%d.tvx"), controllers));
    if (!QFileInfo::exists(path)) {
        TTervixDoc doc;
        for (int i = 0; i < controllers; ++i)
            doc.Tervixs().Add();
        doc.DoSave(path);
    }
    return path;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Opens the document and lets the event loop show it, as the user would see it.
bool openAndShow(TTrxFrame& frame, const QString& path, int controllers)
{
    frame.OpenFile(path);
    QCoreApplication::processEvents();
    frame.TreeView()->viewport()->repaint();
    return frame.CommonFolder() && frame.CommonFolder()->Node()->childCount() == controllers &&
           frame.ListView()->Count() == controllers;
}

// From the open command until the tree shows the controllers, opened into a window with an empty document.
void BM_OpenEmptyControllers(benchmark::State& state)
{
    const int controllers = int(state.range(0));
    const QString path = installation(controllers);
    // The watch's ticks would fall into what is measured.
    auto frame = openBenchWindow(3600000);
    for (auto _ : state) {
        state.PauseTiming();
        frame->SetModified(false);
        frame->NewFile();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!openAndShow(*frame, path, controllers))
            state.SkipWithError("the window does not show every controller");
    }
    frame->SetModified(false);
}

// The program's processor time while the window stands open on the large installation with the watch on.
void BM_WatchOnLargeInstallation(benchmark::State& state)
{
    const QString path = installation(kLarge);
    for (auto _ : state) {
        auto frame = openBenchWindow(5000);
        if (!openAndShow(*frame, path, kLarge)) {
            state.SkipWithError("the window does not show every controller");
            return;
        }
        int ticks = 0;
        QObject::connect(frame->OnlineTimer(), &QTimer::timeout, [&ticks] { ++ticks; });
        // What the opening left to the event loop is done before the measure starts.
        QCoreApplication::processEvents();
        // The event loop as the program runs it: it sleeps while nothing is to be done.
        QEventLoop loop;
        QTimer::singleShot(kWatchedMs, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        const double before = processCpuMs();
        clock.start();
        loop.exec();
        const double cpuMs = processCpuMs() - before;
        const qint64 wallMs = clock.elapsed();
        if (ticks == 0) {
            state.SkipWithError("the watch did not tick");
            return;
        }
        state.counters["core_percent"] = 100 * cpuMs / double(wallMs);
        state.counters["ticks"] = ticks;
        frame->SetModified(false);
    }
}

BENCHMARK(BM_OpenEmptyControllers)->Arg(kSmall)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WatchOnLargeInstallation)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // Every window starts on an empty document.
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg")).remove(QStringLiteral("RecentFile"));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio(Format("BM_OpenEmptyControllers/%d/iterations:3", kLarge).toStdString(),
                        Format("BM_OpenEmptyControllers/%d/iterations:3", kSmall).toStdString(),
                        "linear: at most 2.2");
    return 0;
}

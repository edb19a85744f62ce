// The online watch on 1,000 controllers at 127.0.x.y, each answered by a fake controller on peer threads.
// Per tick: the main thread's time to evaluate and send every poll, the time until every answer has been
// taken in (wall clock and the main thread's own processor time), and how late a 1 ms probe timer fires
// while the watch ticks every 100 ms (the event loop's latency as the user would feel it).

#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "bench/peerfakes.h"
#include "bench/probetimer.h"
#include "editor/application.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "support/peers/fakecontrollers.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kControllers = 1000;
constexpr int kPeerThreads = 4;

QString g_path;
quint16 g_port = 0;

QString controllerAddress(int i)
{
    return Format(QStringLiteral("127.0.%d.%d"), 1 + i / 250, 1 + i % 250);
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::unique_ptr<TTrxFrame> openWindow(int intervalMs)
{
    auto frame = std::make_unique<TTrxFrame>();
    TNetSettings& s = frame->NetSettings();
    s.DeviceServerPort = g_port;
    s.OnlineIntervalMs = intervalMs;
    s.BroadcastAddress = QStringLiteral("127.255.255.255");
    s.SendGuard = LoopbackOnly;
    frame->Init();
    frame->resize(900, 700);
    frame->show();
    // The first activation opens the start document: the installation, remembered as the last file.
    QCoreApplication::processEvents();
    return frame;
}

// Takes in answers until every controller has answered the last poll; false when some never do.
bool takeInAllAnswers(TTrxFrame& frame)
{
    QElapsedTimer clock;
    clock.start();
    while (frame.OnlineList().size() < size_t(kControllers)) {
        if (clock.elapsed() > 5000) {
            std::fprintf(stderr, "answered: %zu\n", frame.OnlineList().size());
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The tick itself: the last cycle's evaluation and one poll per controller.
void BM_TickSendsThePolls(benchmark::State& state)
{
    auto frame = openWindow(3600000);
    frame->OnlineTimerTimer();
    takeInAllAnswers(*frame);
    for (auto _ : state) {
        frame->OnlineTimerTimer();
        state.PauseTiming();
        if (!takeInAllAnswers(*frame)) {
            state.SkipWithError("not every controller answered");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["controllers"] = kControllers;
}

// From the end of the tick until the last answer has been taken in.
void BM_TakeInTheAnswers(benchmark::State& state)
{
    auto frame = openWindow(3600000);
    frame->OnlineTimerTimer();
    takeInAllAnswers(*frame);
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame->OnlineTimerTimer();
        state.ResumeTiming();
        const double before = threadCpuMs();
        if (!takeInAllAnswers(*frame)) {
            state.SkipWithError("not every controller answered");
            break;
        }
        cpuMs += threadCpuMs() - before;
    }
    state.counters["main_thread_cpu_ms"] = benchmark::Counter(cpuMs / double(state.iterations()));
}

// The watch ticking every 100 ms for two seconds beside a 1 ms timer: how late the timer fires.
void BM_ProbeTimerLateness(benchmark::State& state)
{
    for (auto _ : state) {
        auto frame = openWindow(100);
        ProbeTimer probe;
        int ticks = 0;
        QObject::connect(frame->OnlineTimer(), &QTimer::timeout, [&] { ++ticks; });
        probe.start();
        while (probe.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        probe.stop();
        std::vector<double> lateness = probe.lateness();
        state.counters["ticks"] = ticks;
        state.counters["probe_firings"] = double(lateness.size());
        setLatenessCounters(state, lateness);
        state.counters["online"] = double(frame->OnlineList().size());
    }
}

BENCHMARK(BM_TickSendsThePolls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakeInTheAnswers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeTimerLateness)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);

    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("installation.tvx"));
    {
        TTervixDoc doc;
        for (int i = 0; i < kControllers; ++i) {
            TTervix* c = doc.Tervixs().Add();
            c->SetName(Format(QStringLiteral("КП %d"), i));
            c->SetSourceIP(controllerAddress(i));
        }
        doc.DoSave(g_path);
    }
    // Remembered as the last file, the window starts with it; an empty start would open the search.
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"))
        .setValue(QStringLiteral("RecentFile"), g_path);

    // The fakes share one port on their own addresses, spread over a few peer threads.
    g_port = FreeUdpPort();
    const auto peers = startPeerFakes(kControllers, kPeerThreads, g_port, controllerAddress, false);
    if (peers.empty())
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

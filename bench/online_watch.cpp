// The online watch on 1,000 and 2,000 controllers at 127.0.x.y, each answered by a fake controller on peer
// threads. For each size, over rounds in which the two sizes take turns: the median of the main thread's
// processor time per tick, from the tick until every answer has been taken in, and how late a 1 ms probe
// timer fires during a tick (from the tick until the last answer: the event loop's latency as the user would
// feel it), beside the same window while its watch is idle for as long. The last lines compare the sizes (the
// cost per tick should grow linearly) and the ticking window with the idle one.

#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "bench/peerfakes.h"
#include "bench/probetimer.h"
#include "editor/application.h"
#include "model/document.h"
#include "model/sysutils.h"
#include "support/peers/fakecontrollers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {1000, 2000};
constexpr int kPeerThreads = 4;
// Each size is measured in this many rounds, a window each, taking turns with the other size.
constexpr int kRounds = 5;
constexpr int kTicksPerRound = 7;
constexpr int kProbeTurnsPerRound = 12;

QTemporaryDir* g_dir = nullptr;
quint16 g_port = 0;

struct Figures
{
    double cpuPerTickMs = 0;
    double tickingP99Ms = 0;
    double idleP99Ms = 0;
};
std::map<int, Figures> g_figures;

// What the rounds of one size gather.
struct Samples
{
    std::vector<double> cpuMs;         // per tick
    std::vector<double> ticking, idle; // the probe's lateness, ms
};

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

QString installation(int controllers)
{
    const QString path = g_dir->filePath(Format(QStringLiteral("installation-%d.tvx"), controllers));
    if (!QFileInfo::exists(path)) {
        TTervixDoc doc;
        for (int i = 0; i < controllers; ++i) {
            TTervix* c = doc.Tervixs().Add();
            c->SetName(Format(QStringLiteral("КП %d"), i));
            c->SetSourceIP(controllerAddress(i));
        }
        doc.DoSave(path);
    }
    return path;
}

std::unique_ptr<TTrxFrame> openWindow(int controllers)
{
    // Remembered as the last file, the window starts with it; an empty start would open the search.
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"))
        .setValue(QStringLiteral("RecentFile"), installation(controllers));
    auto frame = std::make_unique<TTrxFrame>();
    TNetSettings& s = frame->NetSettings();
    s.DeviceServerPort = g_port;
    s.OnlineIntervalMs = 3600000;
    s.BroadcastAddress = QStringLiteral("127.255.255.255");
    s.SendGuard = LoopbackOnly;
    frame->Init();
    frame->resize(900, 700);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}

// Takes in answers until every controller has answered the last poll; false when some never do.
bool takeInAllAnswers(TTrxFrame& frame, int controllers)
{
    QElapsedTimer clock;
    clock.start();
    while (frame.OnlineList().size() < size_t(controllers)) {
        if (clock.elapsed() > 10000) {
            std::fprintf(stderr, "answered: %zu of %d\n", frame.OnlineList().size(), controllers);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The probe's lateness while one tick runs, from the tick until every answer has been taken in; the
// window's duration goes to durationMs.
std::vector<double> latenessDuringTick(TTrxFrame& frame, int controllers, qint64& durationMs)
{
    ProbeTimer probe;
    probe.start();
    frame.OnlineTimerTimer();
    takeInAllAnswers(frame, controllers);
    probe.stop();
    durationMs = probe.elapsed();
    return probe.lateness();
}

// The probe's lateness over ms while the window is idle.
std::vector<double> latenessIdle(qint64 ms)
{
    ProbeTimer probe;
    probe.start();
    while (probe.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    probe.stop();
    return probe.lateness();
}

double p99(std::vector<double> lateness)
{
    std::sort(lateness.begin(), lateness.end());
    return lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100];
}

// One window on `controllers`: the processor time of each tick measured, and the probe's lateness during
// ticks and while idle for as long, added to what earlier rounds gathered. False when some controller never
// answers.
bool measureRound(int controllers, Samples& samples)
{
    auto frame = openWindow(controllers);
    // A first cycle, so that every tick measured evaluates answers as it does in use.
    frame->OnlineTimerTimer();
    if (!takeInAllAnswers(*frame, controllers))
        return false;
    for (int i = 0; i < kTicksPerRound; ++i) {
        const double before = threadCpuMs();
        frame->OnlineTimerTimer();
        if (!takeInAllAnswers(*frame, controllers))
            return false;
        samples.cpuMs.push_back(threadCpuMs() - before);
    }
    // The same window while a tick runs, and for as long idle right after, in turns: other load on the
    // machine comes and goes, and falls on both alike.
    for (int turn = 0; turn < kProbeTurnsPerRound; ++turn) {
        qint64 durationMs = 0;
        const std::vector<double> tick = latenessDuringTick(*frame, controllers, durationMs);
        samples.ticking.insert(samples.ticking.end(), tick.begin(), tick.end());
        const std::vector<double> still = latenessIdle(std::max<qint64>(durationMs, 20));
        samples.idle.insert(samples.idle.end(), still.begin(), still.end());
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The sizes take turns, a window each, so that a slow spell of the machine falls on both alike.
void BM_OnlineWatch(benchmark::State& state)
{
    for (auto _ : state) {
        std::map<int, Samples> samples;
        for (int round = 0; round < kRounds; ++round) {
            for (const int controllers : kSizes) {
                if (!measureRound(controllers, samples[controllers])) {
                    state.SkipWithError("not every controller answered");
                    return;
                }
            }
        }
        for (const int controllers : kSizes) {
            const Samples& s = samples[controllers];
            Figures& figures = g_figures[controllers];
            figures.cpuPerTickMs = median(s.cpuMs);
            figures.idleP99Ms = p99(s.idle);
            figures.tickingP99Ms = p99(s.ticking);
            const auto counter = [&](const char* name) -> benchmark::Counter& {
                return state.counters[Format(QStringLiteral("%s_%d"), QString::fromLatin1(name), controllers)
                                          .toStdString()];
            };
            counter("cpu_per_tick_ms") = figures.cpuPerTickMs;
            counter("idle_late_p99_ms") = figures.idleP99Ms;
            counter("ticking_late_p99_ms") = figures.tickingP99Ms;
            counter("ticking_probe_firings") = double(s.ticking.size());
        }
    }
}

BENCHMARK(BM_OnlineWatch)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;

    // The fakes share one port on their own addresses, spread over a few peer threads.
    g_port = FreeUdpPort();
    const auto peers = startPeerFakes(kSizes[1], kPeerThreads, g_port, controllerAddress, false);
    if (peers.empty())
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto small = g_figures.find(kSizes[0]);
    const auto large = g_figures.find(kSizes[1]);
    if (small != g_figures.end() && large != g_figures.end() && small->second.cpuPerTickMs > 0) {
        std::printf("cpu per tick %d / %d = %.2f (linear: at most 2.2)\n", kSizes[1], kSizes[0],
                    large->second.cpuPerTickMs / small->second.cpuPerTickMs);
    }
    if (large != g_figures.end() && large->second.idleP99Ms > 0) {
        std::printf("probe p99 lateness at %d, ticking / idle = %.3f / %.3f ms = %.2f (at most 3)\n",
                    kSizes[1], large->second.tickingP99Ms, large->second.idleP99Ms,
                    large->second.tickingP99Ms / large->second.idleP99Ms);
    }
    return 0;
}

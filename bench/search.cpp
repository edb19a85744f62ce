// The controller search with 250 fake controllers at 127.0.1.x on peer threads, all hearing the loopback
// broadcast. Per search: the rows found, the time until the last row arrived, and how late a 1 ms probe
// timer fires while the search waits (the dialog's responsiveness as the user would feel it); separately,
// the time the search dialog takes to show 250 rows. The percentile is taken over the probe firings of all
// the searches.

#include "app/searchform.h"
#include "bench/benchapplication.h"
#include "editor/application.h"
#include "model/sysutils.h"
#include "net/controllersearch.h"
#include "net/netsettings.h"
#include "support/peers/devicequeryhandler.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/peerthread.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kControllers = 250;
constexpr int kPeerThreads = 4;

quint16 g_port = 0;

QString controllerAddress(int i)
{
    return Format(QStringLiteral("127.0.1.%d"), 1 + i);
}

TNetSettings searchSettings()
{
    TNetSettings s;
    s.DeviceServerPort = g_port;
    // The loopback network as the computer's one network; the limited broadcast goes over loopback too.
    s.LocalAddresses = [] { return QStringList{QStringLiteral("127.255.255.1")}; };
    s.BroadcastAddress = QStringLiteral("127.255.255.255");
    s.SendGuard = LoopbackOnly;
    return s;
}

// One whole search with the dialog on screen and a 1 ms timer beside it.
void BM_Search(benchmark::State& state)
{
    const TNetSettings settings = searchSettings();
    TSearchForm form(settings, nullptr, {}, QIcon());
    form.show();
    QCoreApplication::processEvents();
    double rows = 0, lastRowMs = 0, probes = 0;
    // Every probe firing of every search, for the percentile.
    std::vector<double> allLateness;
    for (auto _ : state) {
        std::vector<double> lateness;
        QElapsedTimer clock;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        qint64 last = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 1.0));
            last = now;
        });
        clock.start();
        probe.start();
        form.bSearchClick();
        probe.stop();

        rows += form.ListView1()->topLevelItemCount();
        qint64 latest = 0;
        for (const TSearchAnswer& a : form.Search().Answers())
            latest = std::max(latest, a.ResponseMs);
        lastRowMs += double(latest);
        probes += double(lateness.size());
        allLateness.insert(allLateness.end(), lateness.begin(), lateness.end());
    }
    std::sort(allLateness.begin(), allLateness.end());
    const double n = double(state.iterations());
    state.counters["fakes"] = kControllers;
    state.counters["rows"] = rows / n;
    state.counters["last_row_ms"] = lastRowMs / n;
    state.counters["search_ms"] = form.Search().Duration();
    state.counters["probe_firings"] = probes / n;
    state.counters["late_p99_ms"] = allLateness.empty() ? 0 : allLateness[allLateness.size() * 99 / 100];
    state.counters["late_max_ms"] = allLateness.empty() ? 0 : allLateness.back();
}

// 250 answers taken in and shown as rows, painted once.
void BM_ShowRows(benchmark::State& state)
{
    // The dialog searches once by itself when it is shown: nobody answers on this port.
    TNetSettings settings = searchSettings();
    settings.DeviceServerPort = FreeUdpPort();
    std::vector<std::pair<QByteArray, QHostAddress>> answers;
    for (int i = 0; i < kControllers; ++i) {
        QByteArray answer(30, '\0');
        answer[3] = char(0xF7);
        answer.replace(8, 2, "X5");
        answer[28] = char(i >> 8);
        answer[29] = char(i);
        answers.emplace_back(answer, QHostAddress(controllerAddress(i)));
    }
    for (auto _ : state) {
        state.PauseTiming();
        TSearchForm form(settings, nullptr, {}, QIcon());
        form.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const auto& [data, sender] : answers)
            form.Search().TakeDatagram(data, sender);
        form.ListView1()->viewport()->repaint();
        if (form.ListView1()->topLevelItemCount() != kControllers) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    state.counters["rows"] = kControllers;
}

BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShowRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);
    // A failed search would end in the exception handler: printed, like the message boxes.
    Application().SetExceptionHandler([](const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(ExceptionMessage(e)));
    });

    // The fakes share one port on their own addresses and each hears the broadcasts on it.
    g_port = FreeUdpPort();
    std::vector<std::unique_ptr<TPeerThread>> peers;
    for (int t = 0; t < kPeerThreads; ++t)
        peers.push_back(std::make_unique<TPeerThread>());
    for (int i = 0; i < kControllers; ++i) {
        TFakeController* fake = peers[size_t(i % kPeerThreads)]->AddFake(QHostAddress(controllerAddress(i)));
        if (!fake->AddHandler(std::make_unique<TDeviceQueryHandler>(g_port)) ||
            !fake->HearBroadcasts(g_port)) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(controllerAddress(i)));
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// A 1 ms timer beside the work being measured: how late each of its firings comes, in milliseconds, is
// the event loop's latency as the user would feel it.
class ProbeTimer
{
public:
    ProbeTimer()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_lateness.push_back(std::max(0.0, double(now - m_last) / 1e6 - 1.0));
            m_last = now;
        });
    }

    void start()
    {
        m_clock.start();
        m_probe.start();
    }
    void stop() { m_probe.stop(); }

    // Milliseconds since start().
    qint64 elapsed() const { return m_clock.elapsed(); }
    // How late each firing came, in the order they came.
    const std::vector<double>& lateness() const { return m_lateness; }

private:
    QElapsedTimer m_clock;
    QTimer m_probe;
    qint64 m_last = 0;
    std::vector<double> m_lateness;
};

// The "late_p99_ms" and "late_max_ms" counters of the firings' lateness (sorted in place).
inline void setLatenessCounters(benchmark::State& state, std::vector<double>& lateness)
{
    std::sort(lateness.begin(), lateness.end());
    state.counters["late_p99_ms"] = lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100];
    state.counters["late_max_ms"] = lateness.empty() ? 0 : lateness.back();
}

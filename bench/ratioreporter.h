#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints the usual table and keeps each benchmark's best time per iteration (over repetitions, when asked
// for) for the ratios: the best time is the one least disturbed by other load on the machine.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            keepBest(m_times, run.benchmark_name(), run.GetAdjustedRealTime());
            keepBest(m_cpuTimes, run.benchmark_name(), run.GetAdjustedCPUTime());
            for (const auto& [counter, value] : run.counters)
                keepBest(m_counters, run.benchmark_name() + "@" + counter, value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "ours / theirs = ratio (meaning)", when both ran.
    void printRatio(const std::string& ours, const std::string& theirs, const char* meaning) const
    {
        print(m_times, ours, theirs, ours, theirs, meaning);
    }
    // The same for the CPU time of the benchmark's own thread.
    void printCpuRatio(const std::string& ours, const std::string& theirs, const char* meaning) const
    {
        print(m_cpuTimes, ours, theirs, ours, theirs, meaning);
    }
    // The same for the smallest value of a counter.
    void printCounterRatio(const std::string& ours, const std::string& theirs, const std::string& counter,
                           const char* meaning) const
    {
        print(m_counters, ours + "@" + counter, theirs + "@" + counter, ours, theirs, meaning);
    }

private:
    static void keepBest(std::map<std::string, double>& best, const std::string& name, double value)
    {
        const auto [it, added] = best.emplace(name, value);
        if (!added)
            it->second = std::min(it->second, value);
    }
    static void print(const std::map<std::string, double>& values, const std::string& a, const std::string& b,
                      const std::string& ours, const std::string& theirs, const char* meaning)
    {
        const auto x = values.find(a);
        const auto y = values.find(b);
        if (x == values.end() || y == values.end() || y->second <= 0)
            return;
        std::printf("%s / %s = %.2f (%s)\n", ours.c_str(), theirs.c_str(), x->second / y->second, meaning);
    }

    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpuTimes;
    std::map<std::string, double> m_counters;
};

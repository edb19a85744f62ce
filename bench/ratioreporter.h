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
            const auto [it, added] = m_times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            if (!added)
                it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "ours / theirs = ratio (meaning)", when both ran.
    void printRatio(const std::string& ours, const std::string& theirs, const char* meaning) const
    {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(theirs);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0)
            return;
        std::printf("%s / %s = %.2f (%s)\n", ours.c_str(), theirs.c_str(), a->second / b->second, meaning);
    }

private:
    std::map<std::string, double> m_times;
};

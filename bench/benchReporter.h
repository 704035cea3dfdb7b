#pragma once

// A console reporter that also keeps each benchmark's time per iteration and its counters, so a
// benchmark program can print ratios and shares of its own runs at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class PerIterationReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions the mean wins over the single runs.
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                perIteration[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                     !fromMean.count(name))
                perIteration[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                for (const auto &[counter, value] : run.counters)
                    counters[name][counter] = value;
            }
            if (run.run_type == Run::RT_Aggregate)
                fromMean.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A benchmark's time per iteration, Missing when it did not run.
    double time(const std::string &benchmark, double Missing = -1) const
    {
        const auto it = perIteration.find(benchmark);
        return it == perIteration.end() ? Missing : it->second;
    }
    // A counter's value as reported, 0 when there is none.
    double counter(const std::string &benchmark, const std::string &name) const
    {
        const auto it = counters.find(benchmark);
        if (it == counters.end())
            return 0;
        const auto value = it->second.find(name);
        return value == it->second.end() ? 0 : double(value->second);
    }

    std::set<std::string> fromMean;
    std::map<std::string, double> perIteration;
    std::map<std::string, std::map<std::string, double>> counters;
};

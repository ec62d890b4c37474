#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brindle {

// Console output as usual, and afterwards each named benchmark's median time
// divided by the median of its bound, measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Target {
        std::string measured;
        std::string bound;
        double limit;
    };
    explicit RatioReporter(std::vector<Target> targets) : targets_(std::move(targets)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") medians_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints one line per target; returns false when a target is missed.
    bool PrintRatios() const {
        bool allMet = true;
        for (const Target& t : targets_) {
            const auto m = medians_.find(t.measured);
            const auto b = medians_.find(t.bound);
            if (m == medians_.end() || b == medians_.end()) continue;
            const double ratio = m->second / b->second;
            const bool met = ratio <= t.limit;
            allMet = allMet && met;
            std::printf("ratio %-40s / %-20s = %5.2f (target <= %g) %s\n", t.measured.c_str(), t.bound.c_str(), ratio,
                        t.limit, met ? "met" : "MISSED");
        }
        return allMet;
    }

private:
    std::vector<Target> targets_;
    std::map<std::string, double> medians_;
};

// Runs the registered benchmarks with medians of several repetitions unless
// the command line says otherwise, then prints the ratios. This machine's
// speed wanders, so the repetitions of every benchmark take turns in a
// random order: a measurement and its bound see the same machine.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Target> targets) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data(), interleaving.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter(std::move(targets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.PrintRatios() ? 0 : 1;
}

}  // namespace brindle

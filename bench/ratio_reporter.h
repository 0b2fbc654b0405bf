#pragma once

// The benchmarks here compare two cases measured in the same run and print their ratio. This
// reporter prints as usual and keeps, for each benchmark, the lowest processor time per iteration
// over its repetitions (processor time, and the fastest repetition, vary least on a machine that
// runs other work); runs that failed are left out. In the short mode (modo_corto.h) the ratios are
// printed and not judged.

#include "modo_corto.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double perIteration = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const auto [kept, added] = seconds_.emplace(run.run_name.function_name, perIteration);
            if (!added)
                kept->second = std::min(kept->second, perIteration);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The ratio of one benchmark's time to another's; nothing when either did not run.
    std::optional<double> ratio(const std::string& numerator, const std::string& denominator) const {
        const auto top = seconds_.find(numerator);
        const auto bottom = seconds_.find(denominator);
        if (top == seconds_.end() || bottom == seconds_.end() || bottom->second <= 0)
            return std::nullopt;
        return top->second / bottom->second;
    }

    // Runs the benchmarks the command line selects (after benchmark::Initialize) through this
    // reporter.
    void runBenchmarks() {
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
    }

    // Prints "<what>: <ratio> (allowed at most <allowed>)" for numerator / denominator and gives
    // the exit status: 0 within the allowance (or in the short mode), 1 above it or when either did
    // not run.
    int judge(const std::string& numerator, const std::string& denominator, const std::string& what,
              double allowed) const {
        const auto measured = ratio(numerator, denominator);
        if (!measured) {
            std::printf("%s: not measured (both benchmarks must run)\n", what.c_str());
            return 1;
        }
        if (modoCorto()) {
            std::printf("%s: %.3f (short mode: not judged)\n", what.c_str(), *measured);
            return 0;
        }
        std::printf("%s: %.3f (allowed at most %.1f)\n", what.c_str(), *measured, allowed);
        return *measured <= allowed ? 0 : 1;
    }

    // Prints "<what>: <milliseconds> ms, <ratio> of the limit (allowed at most 1.0)" for one
    // benchmark's time per iteration against a fixed limit, and gives the exit status as judge.
    int judgeTime(const std::string& name, double limitSeconds, const std::string& what) const {
        const auto kept = seconds_.find(name);
        if (kept == seconds_.end()) {
            std::printf("%s: not measured\n", what.c_str());
            return 1;
        }
        const double ratio = kept->second / limitSeconds;
        if (modoCorto()) {
            std::printf("%s: %.3f ms, %.3f of the %.0f ms limit (short mode: not judged)\n", what.c_str(),
                        kept->second * 1000, ratio, limitSeconds * 1000);
            return 0;
        }
        std::printf("%s: %.3f ms, %.3f of the %.0f ms limit (allowed at most 1.0)\n", what.c_str(),
                    kept->second * 1000, ratio, limitSeconds * 1000);
        return ratio <= 1.0 ? 0 : 1;
    }

private:
    std::map<std::string, double> seconds_;
};

// benchmark::Initialize with the repetitions of the benchmarks run in random interleaved order
// (unless the command line says otherwise): a spell of a busy machine then slows repetitions of
// both cases of a ratio rather than every repetition of one.
inline void initializeInterleaved(int* argc, char** argv) {
    static std::vector<char*> arguments;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.assign(argv, argv + *argc);
    arguments.insert(arguments.begin() + 1, interleave); // the program's own arguments, after, prevail
    arguments.push_back(nullptr);
    int count = *argc + 1;
    benchmark::Initialize(&count, arguments.data());
}

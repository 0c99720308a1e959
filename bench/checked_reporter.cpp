/*
 * Collects the lowest CPU time of each run, the highest items-per-second rate of each benchmark
 * and every run error, and still prints Google Benchmark's console output. run_benchmarks drives a
 * whole run with this reporter and judges success from what it collected. The maps fill as runs
 * arrive, so they are read only after RunSpecifiedBenchmarks returns.
 */
#include "bench/checked_reporter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::bench {

void CheckedReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& r : runs) {
        if (r.error_occurred) {
            errors.push_back(r.benchmark_name() + ": " + r.error_message);
            continue;
        }
        // Aggregate rows (the mean, median and spread of the repetitions) are skipped, so only
        // single repetitions compete for the minimum.
        if (r.run_type == Run::RT_Aggregate) continue;
        // Repetitions run interleaved with the other benchmarks; the best one
        // is the figure least disturbed by the machine's other work.
        const double cpu = r.GetAdjustedCPUTime();
        const auto [at, first] = cpu_times.try_emplace(r.benchmark_name(), cpu);
        if (!first) at->second = std::min(at->second, cpu);
        const auto it = r.counters.find("items_per_second");
        if (it == r.counters.end()) continue;
        // The name carries the run's arguments after a '/'.
        const std::string name = r.benchmark_name();
        // For "BM_x/720" the key is "BM_x", and a name with no '/' is kept whole. operator[]
        // starts a new entry at 0, so the max keeps the highest rate across all argument sets.
        double& best = rates[name.substr(0, name.find('/'))];
        best = std::max(best, it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

bool run_benchmarks(int& argc, char** argv, CheckedReporter& reporter) {
    // Defaults that flags on the command line, which come later, override.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    // Both flags go right after the program name. The two strings are named locals because args
    // points into them until Initialize has parsed them.
    args.insert(args.begin() + 1, {repetitions.data(), interleaving.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string program = std::filesystem::path(args[0]).filename().string();
    for (const std::string& e : reporter.errors)
        std::fprintf(stderr, "%s: failed: %s\n", program.c_str(), e.c_str());
    if (ran == 0) std::fprintf(stderr, "%s: no benchmark ran\n", program.c_str());
    return ran > 0 && reporter.errors.empty();
}

bool measured(const std::map<std::string, double>& figures, const std::string& name) {
    const auto it = figures.find(name);
    return it != figures.end() && std::isfinite(it->second) && it->second > 0;
}

}  // namespace ostrel::bench

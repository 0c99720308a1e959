#include "bench/checked_reporter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ostrel::bench {

void CheckedReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& r : runs) {
        if (r.error_occurred) {
            errors.push_back(r.benchmark_name() + ": " + r.error_message);
            continue;
        }
        if (r.run_type == Run::RT_Aggregate) continue;
        cpu_times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        const auto it = r.counters.find("items_per_second");
        if (it == r.counters.end()) continue;
        // The name carries the run's arguments after a '/'.
        const std::string name = r.benchmark_name();
        double& best = rates[name.substr(0, name.find('/'))];
        best = std::max(best, it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

bool run_benchmarks(int& argc, char** argv, CheckedReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string program = std::filesystem::path(argv[0]).filename().string();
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

#pragma once
// Google Benchmark's console output, plus what the closing lines need: each
// benchmark's best rate and CPU time, and the runs that failed. A benchmark
// that cannot trust its run calls state.SkipWithError(); the program then
// prints no closing figure and exits non-zero.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace ostrel::bench {

class CheckedReporter final : public benchmark::ConsoleReporter {
  public:
    // Best items per second, by benchmark name without its arguments.
    std::map<std::string, double> rates;
    // CPU time per iteration in the run's unit, by full run name ("BM_x/720").
    std::map<std::string, double> cpu_times;
    // "run name: message" for every run that reported an error.
    std::vector<std::string> errors;

    void ReportRuns(const std::vector<Run>& runs) override;
};

// Runs the benchmarks the command line selects. False, after naming each
// failed run on standard error, when any run failed or none ran.
bool run_benchmarks(int& argc, char** argv, CheckedReporter& reporter);

// A closing figure worth printing: measured (present), finite and positive.
bool measured(const std::map<std::string, double>& figures, const std::string& name);

}  // namespace ostrel::bench

// The settings and target files' JSON layer against nlohmann-json's DOM on
// the same documents: the layer keeps more (order, duplicates, positions)
// and checks more, so it should stay within a small factor of the reference.
// The last lines are the CPU time ratios, ours over the reference's.
// A run whose document fails to read, on either side, prints no figure.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/builtin_targets.hpp"

namespace {

const std::string& instance_text() {
    static const std::string kText = ostrel::instance_state_to_pretty_json(ostrel::InstanceState{});
    return kText;
}

// nlohmann's parse without exceptions: a discarded value on malformed text.
nlohmann::json reference_parse(const std::string& text) {
    return nlohmann::json::parse(text, nullptr, false);
}

void BM_InstanceStateRead(benchmark::State& state) {
    for (auto _ : state) {
        auto s = ostrel::instance_state_from_json(instance_text());
        if (!s) {
            state.SkipWithError("instance_state_from_json refused its own text");
            break;
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_InstanceStateRead);

void BM_InstanceStateReadReference(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = reference_parse(instance_text());
        if (doc.is_discarded()) {
            state.SkipWithError("nlohmann-json refused the instance state text");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_InstanceStateReadReference);

void BM_InstanceStateWrite(benchmark::State& state) {
    const ostrel::InstanceState s;
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::instance_state_to_pretty_json(s));
}
BENCHMARK(BM_InstanceStateWrite);

void BM_InstanceStateWriteReference(benchmark::State& state) {
    const nlohmann::json doc = reference_parse(instance_text());
    if (doc.is_discarded()) {
        state.SkipWithError("nlohmann-json refused the instance state text");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(doc.dump(2));
}
BENCHMARK(BM_InstanceStateWriteReference);

void BM_BuiltinTargets(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::builtin_targets());
}
BENCHMARK(BM_BuiltinTargets);

void BM_BuiltinTargetsReference(benchmark::State& state) {
    const std::string text(ostrel::builtin_targets_json());
    for (auto _ : state) {
        auto doc = reference_parse(text);
        if (doc.is_discarded()) {
            state.SkipWithError("nlohmann-json refused the built-in targets");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_BuiltinTargetsReference);

}  // namespace

int main(int argc, char** argv) {
    ostrel::bench::print_run_context("the JSON layer, scalar");
    ostrel::bench::CheckedReporter reporter;
    if (!ostrel::bench::run_benchmarks(argc, argv, reporter)) return 1;
    // CPU time against the reference's; the instance state read, the file a
    // start-up reads, is the ratio printed last.
    for (const char* name :
         {"BM_InstanceStateWrite", "BM_BuiltinTargets", "BM_InstanceStateRead"}) {
        const std::string reference = std::string(name) + "Reference";
        if (!ostrel::bench::measured(reporter.cpu_times, name) ||
            !ostrel::bench::measured(reporter.cpu_times, reference))
            continue;
        std::printf("%s vs nlohmann-json, CPU time: %.2f\n", name + 3,
                    reporter.cpu_times.at(name) / reporter.cpu_times.at(reference));
    }
    return 0;
}

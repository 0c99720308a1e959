// The settings and target files' JSON layer against nlohmann-json's DOM on
// the same documents: the layer keeps more (order, duplicates, positions)
// and checks more, so it should stay within a small factor of the reference.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/builtin_targets.hpp"

namespace {

const std::string& instance_text() {
    static const std::string text = ostrel::instance_state_to_pretty_json(ostrel::InstanceState{});
    return text;
}

void BM_InstanceStateRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::instance_state_from_json(instance_text()));
}
BENCHMARK(BM_InstanceStateRead);

void BM_InstanceStateReadReference(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(instance_text()));
}
BENCHMARK(BM_InstanceStateReadReference);

void BM_InstanceStateWrite(benchmark::State& state) {
    const ostrel::InstanceState s;
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::instance_state_to_pretty_json(s));
}
BENCHMARK(BM_InstanceStateWrite);

void BM_InstanceStateWriteReference(benchmark::State& state) {
    const nlohmann::json doc = nlohmann::json::parse(instance_text());
    for (auto _ : state) benchmark::DoNotOptimize(doc.dump(2));
}
BENCHMARK(BM_InstanceStateWriteReference);

void BM_BuiltinTargets(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::builtin_targets());
}
BENCHMARK(BM_BuiltinTargets);

void BM_BuiltinTargetsReference(benchmark::State& state) {
    const std::string text(ostrel::builtin_targets_json());
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_BuiltinTargetsReference);

}  // namespace

BENCHMARK_MAIN();

// The settings and target files' JSON layer against nlohmann-json's DOM on
// the same documents: the layer keeps more (order, duplicates, positions)
// and checks more, so it should stay within a small factor of the reference.
// The last lines are the CPU time ratios, ours over the reference's.
// A run whose document fails to read, on either side, prints no figure.
//
// Beside them, opening a target store whose file repeats one id 25 000
// times, against the same file with 25 000 distinct ids: the repeats must
// cost no more than a small factor of the plain read, or the program exits
// non-zero.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/checked_reporter.hpp"
#include "bench/run_context.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-targets/target_store.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kStoredTargets = 25000;
// How much dearer the repeated ids may be than distinct ones.
constexpr double kRepeatedIdsBound = 3.0;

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

// Where the two targets files are written for the run.
const fs::path& targets_dir() {
    static const fs::path kDir = [] {
        std::string dir = (fs::temp_directory_path() / "ostrel-bench-settings-XXXXXX").string();
        return fs::path(mkdtemp(dir.data()) ? dir : std::string());
    }();
    return kDir;
}

// A targets file of kStoredTargets entries, each with the id `id(i)`.
fs::path targets_file(const char* name, std::string (*id)(int)) {
    if (targets_dir().empty()) return {};
    const fs::path path = targets_dir() / name;
    if (fs::exists(path)) return path;
    std::ofstream out(path);
    out << "{\"version\": 1, \"presets\": [";
    for (int i = 0; i < kStoredTargets; ++i)
        out << (i ? ",\n" : "\n") << R"({"id": ")" << id(i) << R"(", "name": "Mix )" << i
            << R"(", "lufs": -14.0, "mode": {"kind": "ceiling"}, "true_peak_max_dbtp": -1.0})";
    out << "]}";
    return out ? path : fs::path();
}

void open_store(benchmark::State& state, const fs::path& path) {
    if (path.empty()) {
        state.SkipWithError("cannot write the targets file");
        return;
    }
    for (auto _ : state) {
        ostrel::TargetStore store = ostrel::target_store_load(path);
        if (store.load_error || store.users.size() != kStoredTargets) {
            state.SkipWithError("the targets file did not load whole");
            break;
        }
        benchmark::DoNotOptimize(store);
    }
}

void BM_RepeatedTargetIds(benchmark::State& state) {
    open_store(state, targets_file("repeated.json", [](int) { return std::string("mix"); }));
}
BENCHMARK(BM_RepeatedTargetIds)->Unit(benchmark::kMillisecond);

void BM_RepeatedTargetIdsReference(benchmark::State& state) {
    open_store(state,
               targets_file("distinct.json", [](int i) { return "mix-" + std::to_string(i); }));
}
BENCHMARK(BM_RepeatedTargetIdsReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ostrel::bench::print_run_context("the JSON layer, scalar");
    ostrel::bench::CheckedReporter reporter;
    const bool ran = ostrel::bench::run_benchmarks(argc, argv, reporter);
    std::error_code ignored;
    if (!targets_dir().empty()) fs::remove_all(targets_dir(), ignored);
    if (!ran) return 1;
    bool within_bound = true;
    if (ostrel::bench::measured(reporter.cpu_times, "BM_RepeatedTargetIds") &&
        ostrel::bench::measured(reporter.cpu_times, "BM_RepeatedTargetIdsReference")) {
        const double ratio = reporter.cpu_times.at("BM_RepeatedTargetIds") /
                             reporter.cpu_times.at("BM_RepeatedTargetIdsReference");
        within_bound = ratio <= kRepeatedIdsBound;
        std::printf("RepeatedTargetIds (%d of one id) vs %d distinct ids, CPU time: %.2f%s\n",
                    kStoredTargets, kStoredTargets, ratio, within_bound ? "" : " (over the bound)");
    }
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
    if (!within_bound)
        std::fprintf(stderr,
                     "bench_settings: repeated target ids cost more than %.0f times "
                     "distinct ones\n",
                     kRepeatedIdsBound);
    return within_bound ? 0 : 1;
}

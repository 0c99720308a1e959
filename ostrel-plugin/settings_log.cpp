#include "ostrel-plugin/settings_log.hpp"

#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "framework/logger.hpp"
#include "ostrel-core/settings_report.hpp"

namespace ostrel {

namespace {

// The same file fails the same way each time it is loaded (audio.json is
// read twice at start, layouts.json whenever the preset list opens): say
// so once per process.
// A save that fails is tried again every few seconds (defaults.json) and
// fails the same way: that too is said once.
bool first_report(const SettingsProblem& problem) {
    static std::mutex mutex;
    static std::set<std::tuple<SettingsProblemKind, std::string, std::string>> reported;
    std::lock_guard lock(mutex);
    return reported.emplace(problem.kind, problem.file.string(), problem.reason).second;
}

const char* what(SettingsProblemKind kind) {
    switch (kind) {
        case SettingsProblemKind::NotUsed:
            return "not using";
        case SettingsProblemKind::NotSaved:
            return "could not save";
        case SettingsProblemKind::Amended:
            return "reading";
    }
    return "";
}

void log_settings_problem(const SettingsProblem& problem) {
    if (!first_report(problem)) return;
    fw::log_target("settings")
        ->warn("{} {}: {}", what(problem.kind), problem.file.string(), problem.reason);
}

}  // namespace

void route_settings_problems_to_logger() { set_settings_problem_sink(&log_settings_problem); }

}  // namespace ostrel

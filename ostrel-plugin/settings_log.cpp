#include "ostrel-plugin/settings_log.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "framework/logger.hpp"
#include "ostrel-core/settings_report.hpp"

namespace ostrel {

namespace {

// The same file fails the same way each time it is loaded (audio.json is
// read twice at start, layouts.json whenever the preset list opens): say
// so once per process.
bool first_report(const SettingsProblem& problem) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> reported;
    std::lock_guard lock(mutex);
    return reported.emplace(problem.file.string(), problem.reason).second;
}

void log_settings_problem(const SettingsProblem& problem) {
    if (!first_report(problem)) return;
    fw::log_target("settings")->warn("not using {}: {}", problem.file.string(), problem.reason);
}

}  // namespace

void route_settings_problems_to_logger() { set_settings_problem_sink(&log_settings_problem); }

}  // namespace ostrel

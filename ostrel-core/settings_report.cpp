/*
 * Keeps the process-wide sink in an atomic function pointer; each report loads it once and calls
 * it only when one is set.
 */
#include "ostrel-core/settings_report.hpp"

#include <atomic>

namespace ostrel {

namespace {

std::atomic<SettingsProblemSink> current_sink{nullptr};

}  // namespace

void set_settings_problem_sink(SettingsProblemSink sink) { current_sink.store(sink); }

void report_settings_problem(const SettingsProblem& problem) {
    if (SettingsProblemSink sink = current_sink.load()) sink(problem);
}

}  // namespace ostrel

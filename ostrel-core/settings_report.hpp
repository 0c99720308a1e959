#pragma once
// Why a settings file was not used, could not be saved or was not taken as
// written. The loaders and savers stay quiet by themselves (this library knows no logger) and hand
// each reason to one process-wide sink, which the program points at its
// logger; a file that is simply missing is the normal first run and is not
// reported.
#include <filesystem>
#include <string>

namespace ostrel {

enum class SettingsProblemKind {
    NotUsed,   // the file was not read: the defaults stand instead
    NotSaved,  // a save failed: the file is as it was
    Amended,   // the file was read, but part of it is taken otherwise than written
};

struct SettingsProblem {
    std::filesystem::path file;
    std::string reason;  // "not a regular file", "Permission denied", a JSON error
    SettingsProblemKind kind = SettingsProblemKind::NotUsed;
};

using SettingsProblemSink = void (*)(const SettingsProblem& problem);

// Replaces the sink for the whole process; nullptr drops the reports (the
// state before any call). Safe to call from any thread.
void set_settings_problem_sink(SettingsProblemSink sink);

// Hands the problem to the current sink, if there is one.
void report_settings_problem(const SettingsProblem& problem);

}  // namespace ostrel

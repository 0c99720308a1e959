#pragma once
// The framework's logger: lines with the local time, the level and the
// source (the logger's name). Messages at or above the level in
// OSTREL_LOG (trace, debug, info, warn, error; default info) reach standard
// error.
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace ostrel::fw {

// The logger of one source, created on first use. Thread-safe.
std::shared_ptr<spdlog::logger> log_target(const std::string& source);

}  // namespace ostrel::fw

/*
 * Creates or returns a named spdlog logger that writes to one shared stderr sink, with its level
 * taken from OSTREL_LOG.
 */
#include "framework/logger.hpp"

#include <cstdlib>
#include <mutex>

#include <spdlog/sinks/stdout_sinks.h>

namespace ostrel::fw {
namespace {

spdlog::level::level_enum configured_level() {
    const char* v = std::getenv("OSTREL_LOG");
    if (v == nullptr) return spdlog::level::info;
    const auto level = spdlog::level::from_str(v);
    // from_str gives off for unknown text, so only the literal off disables logging; unrecognised
    // text means info.
    return level == spdlog::level::off && std::string(v) != "off" ? spdlog::level::info : level;
}

}  // namespace

std::shared_ptr<spdlog::logger> log_target(const std::string& source) {
    static std::mutex mutex;
    // The lock makes lookup and registration one step, so concurrent first calls for a source get
    // the same logger.
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(source)) return existing;
    static const auto kSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>(source, kSink);
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e %^%l%$ %n] %v", spdlog::pattern_time_type::local);
    logger->set_level(configured_level());
    spdlog::register_logger(logger);
    return logger;
}

}  // namespace ostrel::fw

/*
 * Sends FFmpeg's log messages to the default spdlog logger instead of standard error. The
 * installed callback maps each FFmpeg level to a logger level, skips messages the logger would not
 * show before formatting them, lets FFmpeg build the line with its own prefix rules, strips
 * trailing line breaks and logs the rest with an "ffmpeg: " prefix.
 */
#include "ostrel-media/av_log_route.hpp"

#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace ostrel {

namespace {

spdlog::level::level_enum logger_level(int av_level) {
    if (av_level <= AV_LOG_FATAL) return spdlog::level::critical;
    if (av_level <= AV_LOG_ERROR) return spdlog::level::err;
    if (av_level <= AV_LOG_WARNING) return spdlog::level::warn;
    // FFmpeg's info messages go to debug, so a logger at spdlog's default info level hides them.
    if (av_level <= AV_LOG_INFO) return spdlog::level::debug;
    return spdlog::level::trace;
}

void log_line(void* avcl, int av_level, const char* fmt, va_list args) {
    const spdlog::level::level_enum level = logger_level(av_level);
    spdlog::logger* logger = spdlog::default_logger_raw();
    if (!logger->should_log(level)) return;
    // FFmpeg splits a line over several calls; the prefix comes only at a
    // line's start.
    thread_local int print_prefix = 1;
    char line[1024];
    // A line longer than the buffer is cut to 1023 characters.
    av_log_format_line2(avcl, av_level, fmt, args, line, sizeof line, &print_prefix);
    std::size_t len = std::strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
    // A call that carried only a line break logs nothing.
    if (len == 0) return;
    const std::string message = "ffmpeg: " + std::string(line, len);
    logger->log(level, spdlog::string_view_t(message.data(), message.size()));
}

}  // namespace

void route_av_log_to_logger() {
    static std::once_flag once;
    // call_once keeps concurrent first calls from installing the callback twice.
    std::call_once(once, [] { av_log_set_callback(log_line); });
}

}  // namespace ostrel

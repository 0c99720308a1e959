/*
 * Installs a libasound error handler, once per process, that formats each library message and logs
 * it at debug level under the "alsa" target, appending the error text when an error code is given.
 */
#include "framework/alsa_log.hpp"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "framework/logger.hpp"

namespace ostrel::fw {
namespace {

void alsa_message(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer messages are cut to the 511 characters the buffer holds.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log_target("alsa")->debug("{}:{} ({}) {}{}{}", file, line, function, text, err ? ": " : "",
                              err ? snd_strerror(err) : "");
}

}  // namespace

void route_alsa_messages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&alsa_message); });
}

}  // namespace ostrel::fw

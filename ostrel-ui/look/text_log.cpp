/*
 * Holds each thread's installed log, which text_log_note reads before recording.
 */
#include "ostrel-ui/look/text_log.hpp"

namespace ostrel {
namespace {

thread_local TextLog* g_log = nullptr;

}  // namespace

void text_log_install(TextLog* log) { g_log = log; }

TextLog* text_log_current() { return g_log; }

}  // namespace ostrel

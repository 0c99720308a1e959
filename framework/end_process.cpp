/*
 * Flushes every spdlog logger and all C streams, then calls _exit, skipping atexit handlers and
 * destructors.
 */
#include "framework/end_process.hpp"

#include <unistd.h>

#include <cstdio>

#include <spdlog/spdlog.h>

namespace ostrel::fw {

void end_process(int status) {
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace ostrel::fw

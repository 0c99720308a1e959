#pragma once
// Starting another program as a new process, without a shell and without
// waiting for it to end.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel::fw {

// Starts `program` with `argv` (its name first) and this process's
// environment and standard streams; every other descriptor is closed and
// every signal is at its default, unblocked. Returns only once the new
// program runs, with its process id, or the reason it could not be started
// (the child is then reaped). The caller reaps a started one, or leaves it
// to outlive this process.
Result<pid_t, std::string> start_process(const std::filesystem::path& program,
                                         const std::vector<std::string>& argv);

}  // namespace ostrel::fw

#pragma once
// Child processes for the benchmarks that measure a whole program: started
// without a shell, watched so that a run whose program ended early or failed
// is never reported, and a private X server for programs that open a window.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel::bench {

// This process's environment with `overrides` ("NAME=value") replacing or
// adding entries.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

// Starts argv[0] (looked up on PATH) with `env`; its standard error goes to
// `stderr_path` and its standard output to `stdout_path` when those are not
// empty.
Result<pid_t, std::string> spawn_program(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env,
                                         const std::string& stderr_path = "",
                                         const std::string& stdout_path = "");

// CPU seconds (user and system) the process has used so far.
Result<double, std::string> process_cpu_seconds(pid_t pid);

// The voluntary context switches of the process's threads that run now,
// added up: a thread that waits on another's wake-up counts one each time.
Result<unsigned long long, std::string> voluntary_switches(pid_t pid);

// The process's resident memory (VmRSS) in MiB.
Result<double, std::string> resident_mib(pid_t pid);

// Its wait status once the process has ended (and is reaped); empty while it
// runs.
std::optional<int> ended(pid_t pid);

// Waits for the process to end; returns the wait status.
int wait_for(pid_t pid);

struct FileWait {
    bool found = false;
    std::optional<int> ended;  // the process's wait status when it ended first
};

// Waits until `path` exists and, when `text` is given, holds it, while the
// process runs and at most until `give_up`.
FileWait await_file(const std::string& path, pid_t pid,
                    std::chrono::steady_clock::time_point give_up, const std::string& text = {});

// Asks the process to end (SIGTERM) and waits for it; returns the wait status.
int terminate(pid_t pid);

// True for a wait status of a normal exit with status 0.
bool exited_cleanly(int wait_status);

// "exit status 1", "killed by signal 6".
std::string describe_wait_status(int wait_status);

// The last lines of a text file, for showing what a failed program said.
std::string file_tail(const std::string& path, int lines = 10);

// The first line `fd` gives, without its newline, however many writes it
// comes in. Fails on an end of file before the newline or once `wait` has
// passed.
Result<std::string, std::string> read_line(int fd, std::chrono::milliseconds wait);

struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"
};

// A private Xvfb on a free display number, 1920 x 1200 x 24, once it
// accepts clients.
Result<XServer, std::string> start_xvfb();

}  // namespace ostrel::bench

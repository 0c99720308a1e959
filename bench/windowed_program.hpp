#pragma once
// A program measured with its window open, each under a private Xvfb and
// Mesa's software renderer: Ostrel, or the windowed reference it is set
// beside. A run whose program never painted, ended early or did not exit
// cleanly when asked to gives an error with the end of its standard error,
// never a figure.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_process.hpp"
#include "common/result.hpp"

namespace ostrel::bench {

// What every windowed run's environment holds: the display, a settings home
// of its own, no update check and the software renderer; then `more`.
std::vector<std::string> window_environment(const std::string& display, const std::string& home,
                                            const std::vector<std::string>& more = {});

struct WindowedProgram {
    std::string name;  // for messages: "ostrel", "the reference"
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value" beside window_environment's
    std::string home;              // its settings home; its standard error goes there too
    std::string painted;           // a file it makes once a frame is painted; empty: none
};

// `ostrel ARGS` with its settings in `home`; with `watch_paint`, the text
// dump of its frames shows that it painted (a small cost in every frame).
WindowedProgram ostrel_windowed(const std::string& ostrel, const std::string& home,
                                const std::vector<std::string>& args, bool watch_paint);

// The windowed reference program at `width` x `height`.
WindowedProgram reference_windowed(const std::string& reference, const std::string& home, int width,
                                   int height);

struct WindowedRun {
    std::string name;
    XServer x;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;  // just before the program's exec
    std::string log;                                // its standard error
    std::string painted;
    std::optional<int> ended;  // its wait status, once it was seen to end
};

// Starts a private Xvfb, then the program on it.
Result<WindowedRun, std::string> start_windowed(const WindowedProgram& p);

// Fails unless the program still runs and, when it is watched, has painted.
Result<Unit, std::string> check_running(WindowedRun& run);

// Waits until the program has painted; fails when it ends first or when
// `give_up` comes.
Result<Unit, std::string> await_painted(WindowedRun& run,
                                        std::chrono::steady_clock::time_point give_up);

// Asks the program to end, then its X server. Fails unless it was running
// until then and exits cleanly.
Result<Unit, std::string> stop_windowed(WindowedRun& run);

}  // namespace ostrel::bench

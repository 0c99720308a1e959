#pragma once
// The program's start-up as a user meets it, each figure the median of runs
// interleaved with the loader's floor (a program that does nothing, linked
// against the same libraries): exec to exit for "--help", and exec to the
// first frame's texts on screen under a private Xvfb.
#include <optional>
#include <string>

#include "common/result.hpp"

namespace ostrel::bench {

struct StartupFigures {
    double help_ms = 0;         // `ostrel --help`, exec to exit
    double floor_ms = 0;        // the loader floor, exec to exit
    double first_frame_ms = 0;  // `ostrel --backend dummy`, exec to the first frame's texts
    // Exec to the log line after the first paint; none from a build that
    // does not log it.
    std::optional<double> first_paint_ms;
};

// `ostrel` and `floor` are the programs' paths; `home` the settings' home.
Result<StartupFigures, std::string> startup_figures(const std::string& ostrel,
                                                    const std::string& floor,
                                                    const std::string& home, int runs);

}  // namespace ostrel::bench

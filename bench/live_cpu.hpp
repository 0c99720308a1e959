#pragma once
// The whole program's CPU with its window open under a private Xvfb and live
// input over JACK: `ostrel --backend jack` fed a -20 dBFS tone by the tone
// client over a named dummy JACK server, or in silence with the tone client
// running unconnected (so the JACK side costs the same), measured once the
// window may rest. A hidden window is unmapped, and the span starts once the
// program says it stopped painting. Start-up is never counted. A run whose
// program, X server, server or client ends before the span is over, or whose
// program does not exit cleanly when asked to, gives an error, never a
// figure.
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace ostrel::bench {

enum class LiveInput { Tone, Silence };
enum class LiveSight { Visible, Hidden };

struct LiveRun {
    std::string ostrel, tone_client;
    std::filesystem::path home;  // settings and logs
    int seconds = 30;
    std::optional<std::string> cores;  // every process on these (taskset -c); none: all
    LiveInput input = LiveInput::Tone;
    LiveSight sight = LiveSight::Visible;
};

struct LiveCpu {
    double app_pct = 0, xvfb_pct = 0, jack_pct = 0;  // of a core; JACK: the server and the tone
    double app_switches_per_s = 0;                   // the program's voluntary context switches
};

Result<LiveCpu, std::string> live_cpu_use(const LiveRun& run);

}  // namespace ostrel::bench

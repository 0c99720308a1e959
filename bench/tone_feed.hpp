#pragma once
// A -20 dBFS 1 kHz sine through process_block in blocks of 240 frames, three
// blocks (15 ms at 48 kHz) a call, as the audio thread feeds the rings
// between two editor frames, for the benchmarks that time frames with live
// input in process.
#include <cstdint>
#include <vector>

#include "ostrel-plugin/plugin_object.hpp"

namespace ostrel::bench {

inline constexpr std::uint32_t kToneBlock = 240;  // 5 ms at 48 kHz
inline constexpr double kToneRate = 48000.0;

struct ToneFeed {
    std::vector<float> left = std::vector<float>(kToneBlock),
                       right = std::vector<float>(kToneBlock);
    double phase = 0;  // cycles

    // False when process_block did not run normally.
    bool feed(PluginObject& p);
};

}  // namespace ostrel::bench

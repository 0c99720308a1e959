/*
 * Feeds the plugin a 1 kHz sine by filling both channels with the same samples, block by block,
 * running process_block on each block.
 */
#include "bench/tone_feed.hpp"

#include <cmath>
#include <numbers>
#include <span>

#include "ostrel-plugin/process_block.hpp"

namespace ostrel::bench {
namespace {

constexpr int kBlocksPerFeed = 3;
constexpr float kAmplitude = 0.1f;  // -20 dBFS
constexpr double kHz = 1000.0;

}  // namespace

bool ToneFeed::feed(PluginObject& p) {
    for (int b = 0; b < kBlocksPerFeed; ++b) {
        for (std::uint32_t i = 0; i < kToneBlock; ++i) {
            left[i] = right[i] = kAmplitude * float(std::sin(2.0 * std::numbers::pi * phase));
            // The phase advances 1000 / 48000 cycles a sample and wraps into [0, 1), so the sine
            // continues from one call to the next.
            phase += kHz / kToneRate;
            phase -= std::floor(phase);
        }
        const std::span<float> channels[] = {left, right};
        fw::ProcessContext context;
        context.frames = kToneBlock;
        if (process_block(p, channels, {}, context) != fw::ProcessStatus::Normal) return false;
    }
    return true;
}

}  // namespace ostrel::bench

/*
 * Decides each frame whether audio can change the picture. The snapshot is compared with the last
 * drawn one by its overs, its channels and a raw byte range. The frame block is scanned from its
 * end for the last change of value. The steady count grows across blocks and restarts at any
 * change; keeping the newest frame lets a block's first frame compare with the previous block's
 * end.
 */
#include "ostrel-plugin/editor/repaint_watch.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ostrel {
namespace {

// Bitwise, so that a NaN reading equals itself and -0 differs from 0.
bool same_bits(const StereoFrame& a, const StereoFrame& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

bool same_snapshot(const MeterSnapshot& a, const MeterSnapshot& b) {
    return a.overs_left == b.overs_left && a.overs_right == b.overs_right &&
           a.channels == b.channels &&
           std::memcmp(
               &a.true_peak_left, &b.true_peak_left,
               offsetof(MeterSnapshot, channels) - offsetof(MeterSnapshot, true_peak_left)) == 0;
}

}  // namespace

bool repaint_watch_update(RepaintWatch& watch, std::span<const StereoFrame> frames,
                          const MeterSnapshot& snapshot, double sample_rate) {
    const bool new_values = !same_snapshot(watch.drawn, snapshot);
    watch.drawn = snapshot;
    if (frames.empty()) return new_values;
    // The frames after the last change of value are the steady ones.
    std::size_t steady = frames.size();
    for (std::size_t i = frames.size(); i-- > 0;) {
        const StereoFrame& before = i == 0 ? watch.last : frames[i - 1];
        if (!same_bits(frames[i], before)) {
            // Only frames after the change count; e.g. 512 frames where just the last differs
            // gives steady = 0.
            steady = frames.size() - 1 - i;
            watch.steady_frames = 0;
            break;
        }
    }
    watch.steady_frames += double(steady);
    watch.last = frames.back();
    // The settle point is kSteadySettleSeconds times the rate, e.g. 30000 frames at 1000 Hz; a
    // rate under 1 counts as 1.
    const bool settled = watch.steady_frames >= kSteadySettleSeconds * std::max(sample_rate, 1.0);
    return new_values || !settled;
}

}  // namespace ostrel

// modules_update runs every editor frame and allocates nothing. Not built
// for the sanitizers, which own the allocator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ostrel-ui/analysis/modules_state.hpp"
#include "tests/support/alloc_counter.hpp"

namespace ostrel {
namespace {

// The state, frames and snapshot are built before the AllocScope starts, so only the updates and
// the reset are counted.
TEST(ModulesAlloc, UpdatesAndResetsAllocateNothing) {
    auto s = std::make_unique<ModulesState>(modules_state_new());
    std::vector<StereoFrame> frames(kScratchReserveFrames);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = {0.3f * std::sin(0.05f * i), 0.2f * std::cos(0.03f * i)};
    // One NaN and one ∞ sample drive the non-finite paths of the spectra, waveform and bit
    // activity.
    frames[10] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    MeterSnapshot snapshot = initial_meter_snapshot();
    snapshot.short_term = -20;

    test::AllocScope scope;
    const std::span<const StereoFrame> all(frames);
    // The frame counts run from none up to the full reserve. 65536 frames fill the scratch lists
    // exactly to their reserved capacity.
    for (std::size_t n : {std::size_t{0}, std::size_t{720}, std::size_t{4096},
                          kScratchReserveFrames, std::size_t{1}}) {
        // Alternating position_valid switches advance_clock between the given position and the
        // frame count.
        for (int i = 0; i < 40; ++i)
            modules_update(*s, all.first(n), snapshot, i % 2 == 0, 48000, 0.1 * i);
    }
    modules_state_reset(*s);
    // A NaN rate after the reset takes the 48 kHz fallback in both the scale and the clock.
    modules_update(*s, all.first(720), snapshot, false, std::nan(""), 0);
    EXPECT_EQ(scope.stop(), 0u);
}

}  // namespace
}  // namespace ostrel

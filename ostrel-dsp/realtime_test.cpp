// The audio-thread paths allocate nothing. Not built for the sanitizers,
// which own the allocator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "ostrel-dsp/denormals.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-dsp/spectrum.hpp"
#include "tests/support/alloc_counter.hpp"

namespace ostrel {
namespace {

// Feeds a sine, with the right inverted on every third frame, and drains the snapshot ring every
// 256 frames as an audio callback would, so ring handling falls inside the counted region.
void feed_and_drain(MeterEngine& m, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = 0.5 * std::sin(static_cast<double>(i) * 0.05);
        meter_process_frame(m, x, i % 3 == 0 ? -x : 0.3 * x);
        if (i % 256 == 255)
            while (snapshot_ring_take(m.snapshots)) {
            }
    }
}

TEST(Realtime, MeterAllocatesNothing) {
    for (bool histogram : {true, false}) {
        // Both histogram and exact modes are built before the AllocScope opens, so only
        // processing, meter_reset_measurement and meter_reset to a new rate are counted, and all
        // must allocate nothing.
        MeterEngine m = meter_new(histogram, 600, 48000);
        test::AllocScope scope;
        feed_and_drain(m, 48000 * 4);
        meter_reset_measurement(m);
        feed_and_drain(m, 48000);
        meter_reset(m, 44100);
        feed_and_drain(m, 44100);
        EXPECT_EQ(scope.stop(), 0u) << (histogram ? "histogram" : "exact");
    }
}

TEST(Realtime, SpectrumAllocatesNothing) {
    SpectrumAnalyzer a = spectrum_new(SpectrumConfig{});
    std::vector<float> left(700), right(700), out(2048);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = right[i] = std::sin(0.1f * i);
    // Twenty rounds of pushing 700 frames and computing all five channel views into a preallocated
    // 2048-float output, all inside the counted scope.
    test::AllocScope scope;
    for (int frame = 0; frame < 20; ++frame) {
        spectrum_push(a, left, right);
        for (auto ch : {SpectrumChannel::Mono, SpectrumChannel::Left, SpectrumChannel::Right,
                        SpectrumChannel::Mid, SpectrumChannel::Side})
            spectrum_compute(a, ch, out);
    }
    EXPECT_EQ(scope.stop(), 0u);
}

TEST(Realtime, DenormalHelperSetsTheCallingThreadOnly) {
    // Runs on a new thread so the flush setting can be shown on that thread and absent on the
    // calling thread afterwards; half the smallest normal double would be subnormal, so with
    // flushing it becomes 0.
    std::thread([] {
        EXPECT_FALSE(denormals_flushed_on_this_thread());
        flush_denormals_on_this_thread();
        EXPECT_TRUE(denormals_flushed_on_this_thread());
        volatile double tiny = std::numeric_limits<double>::min();
        volatile double half = tiny / 2;
        EXPECT_EQ(half, 0.0);
    }).join();
    EXPECT_FALSE(denormals_flushed_on_this_thread());
}

}  // namespace
}  // namespace ostrel

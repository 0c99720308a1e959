// When the frame's audio can change the picture.
#include "ostrel-plugin/editor/repaint_watch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrel {
namespace {

constexpr double kRate = 1000.0;  // settles after 30000 steady frames
const std::size_t kSettle = std::size_t(kSteadySettleSeconds * kRate);

std::vector<StereoFrame> frames(std::size_t n, StereoFrame value) {
    return std::vector<StereoFrame>(n, value);
}

TEST(RepaintWatch, SteadyInputRestsOnceEveryPanelHasSettled) {
    RepaintWatch w;
    const MeterSnapshot s = initial_meter_snapshot();
    EXPECT_FALSE(repaint_watch_update(w, {}, s, kRate)) << "no audio";
    EXPECT_TRUE(repaint_watch_update(w, frames(kSettle - 1, {0, 0}), s, kRate)) << "settling";
    EXPECT_FALSE(repaint_watch_update(w, frames(1, {0, 0}), s, kRate)) << "settled";
    EXPECT_FALSE(repaint_watch_update(w, frames(512, {0, 0}), s, kRate)) << "still";

    // A change in the last frame of a block starts the count again.
    auto block = frames(512, {0, 0});
    block.back() = {0.5f, 0};
    EXPECT_TRUE(repaint_watch_update(w, block, s, kRate));
    EXPECT_TRUE(repaint_watch_update(w, frames(kSettle - 1, {0.5f, 0}), s, kRate));
    EXPECT_FALSE(repaint_watch_update(w, frames(1, {0.5f, 0}), s, kRate));

    // A changing signal keeps painting; the first frame compares with the
    // last one of the block before.
    EXPECT_TRUE(repaint_watch_update(w, frames(1, {0.5f, 0.25f}), s, kRate));
}

TEST(RepaintWatch, FramesCompareBitwise) {
    const float nan = std::nanf("");
    const std::pair<StereoFrame, StereoFrame> cases[] = {
        {{0.0f, 0.0f}, {-0.0f, 0.0f}},  // a sign is a change
        {{nan, 0.0f}, {nan, 0.0f}},     // a NaN input that stays is steady
    };
    const bool steady[] = {false, true};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RepaintWatch w;
        const MeterSnapshot s = initial_meter_snapshot();
        repaint_watch_update(w, frames(kSettle, cases[i].first), s, kRate);
        EXPECT_EQ(!repaint_watch_update(w, frames(1, cases[i].second), s, kRate), steady[i]) << i;
    }
}

TEST(RepaintWatch, ASnapshotPaintsWhenItsValuesDiffer) {
    RepaintWatch w;
    MeterSnapshot s = initial_meter_snapshot();
    EXPECT_FALSE(repaint_watch_update(w, {}, s, kRate)) << "the same values again";
    s.overs_right = 1;
    EXPECT_TRUE(repaint_watch_update(w, {}, s, kRate));
    s.correlation = -0.5f;
    EXPECT_TRUE(repaint_watch_update(w, {}, s, kRate));
    s.channels = 1;
    EXPECT_TRUE(repaint_watch_update(w, {}, s, kRate));
    s.integrated = std::nanf("");
    EXPECT_TRUE(repaint_watch_update(w, {}, s, kRate));
    EXPECT_FALSE(repaint_watch_update(w, {}, s, kRate)) << "NaN equals itself";
}

}  // namespace
}  // namespace ostrel

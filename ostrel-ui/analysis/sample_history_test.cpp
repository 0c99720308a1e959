/*
 * Checks that the sample history reads frames by age before and after its ring wraps, and that
 * FixedRing keeps only its newest four values, reads them oldest first and empties on clear.
 */
#include "ostrel-ui/analysis/sample_history.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ostrel-ui/analysis/fixed_ring.hpp"

namespace ostrel {
namespace {

// Frame n holds n and −n, so each slot read back can be told apart by its value.
StereoFrame frame_n(std::size_t n) { return {static_cast<float>(n), -static_cast<float>(n)}; }

TEST(SampleHistory, AgesCountBackFromTheNewestFrameAcrossTheWrap) {
    auto h = std::make_unique<SampleHistory>();
    EXPECT_EQ(h->filled, 0u);
    for (std::size_t n = 0; n < 10; ++n) sample_history_append(*h, frame_n(n));
    EXPECT_EQ(h->filled, 10u);
    EXPECT_EQ(sample_history_at_age(*h, 0), frame_n(9));
    EXPECT_EQ(sample_history_at_age(*h, 9), frame_n(0));
    EXPECT_EQ(sample_history_at_age(*h, 10), (StereoFrame{0, 0}));  // never written

    // 8192 + 100 more frames: the ring has wrapped past its start.
    std::vector<StereoFrame> more;
    for (std::size_t n = 10; n < 10 + kSampleHistoryFrames + 100; ++n) more.push_back(frame_n(n));
    sample_history_append(*h, more);
    // 10 + 8192 + 100 frames were appended in all, numbered from 0, so the last one is frame 8301.
    const std::size_t newest = 9 + kSampleHistoryFrames + 100;
    EXPECT_EQ(h->filled, kSampleHistoryFrames);
    // 8302 appends in all, and 8302 mod 8192 = 110.
    EXPECT_EQ(h->write_index, 110u);
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, newest},
        {109, newest - 109},
        {110, newest - 110},  // the slot just before the write index, after the wrap
        {8191, newest - 8191},
        {8192, newest},  // ages wrap
        {8192 + 5, newest - 5},
    };
    for (auto [age, n] : cases) EXPECT_EQ(sample_history_at_age(*h, age), frame_n(n)) << age;
}

TEST(FixedRing, DropsTheOldestWhenFullAndReadsOldestFirst) {
    FixedRing<int, 4> r;
    EXPECT_TRUE(r.empty());
    // Six pushes into four slots drop 1 and 2, which leaves 3, 4, 5 and 6, with index 0 the
    // oldest.
    for (int i = 1; i <= 6; ++i) r.push(i);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(r[3], 6);
    r.pop_front();
    // push() with no argument hands back the new slot for assignment.
    r.push() = 7;
    EXPECT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[3], 7);
    r.clear();
    EXPECT_TRUE(r.empty());
    r.push(8);
    EXPECT_EQ(r[0], 8);
}

}  // namespace
}  // namespace ostrel

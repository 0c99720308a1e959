/*
 * Checks saturating_cast against table cases for both 32-bit targets and a few 64-bit bounds, and
 * checks how saturating_round rounds.
 */
#include "common/saturate.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using ostrel::saturating_cast;
using ostrel::saturating_round;

TEST(SaturatingCast, BoundsNanAndTruncation) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The int64_t and uint64_t columns hold the expected results for both 32-bit targets without
    // narrowing them.
    struct Case {
        double in;
        int64_t want_i32;
        uint64_t want_u32;
    };
    // 4294967295.0 is below 2^32 and so casts exactly to UINT32_MAX, while 2147483647.5 is below
    // 2^31 and truncates to 2147483647.
    const Case cases[] = {
        {0.0, 0, 0},
        {1.9, 1, 1},
        {-1.9, -1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {kInf, INT32_MAX, UINT32_MAX},
        {-kInf, INT32_MIN, 0},
        {4294967296.0, INT32_MAX, UINT32_MAX},
        {4294967295.0, INT32_MAX, UINT32_MAX},
        {2147483647.5, INT32_MAX, 2147483647},
        {-2147483649.0, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_cast<int32_t>(c.in), c.want_i32) << c.in;
        EXPECT_EQ(saturating_cast<uint32_t>(c.in), c.want_u32) << c.in;
    }
    // 1e30f is beyond 2^64, so the float overload saturates.
    EXPECT_EQ(saturating_cast<uint64_t>(1e30f), UINT64_MAX);
    EXPECT_EQ(saturating_cast<int64_t>(-1e30), INT64_MIN);
}

TEST(SaturatingRound, HalfAwayFromZero) {
    EXPECT_EQ(saturating_round<int>(2.5), 3);
    EXPECT_EQ(saturating_round<int>(-2.5), -3);
    EXPECT_EQ(saturating_round<int>(2.4999), 2);
    // -0.4 rounds to -0.0, which compares equal to the unsigned lower bound 0 and so gives 0.
    EXPECT_EQ(saturating_round<uint32_t>(-0.4), 0u);
}

}  // namespace

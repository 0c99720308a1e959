/*
 * Checks the 48 kHz design against fixed reference coefficients, and checks that a constant input
 * is filtered away by the high-pass stage.
 */
#include "ostrel-dsp/k_weighting.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(KWeighting, ReferenceCoefficientsAt48k) {
    const KWeighting k = k_weighting_design(48000);
    constexpr double kTolerance = 1e-12;
    EXPECT_NEAR(k.shelf.b0, 1.53512485958697, kTolerance);
    EXPECT_NEAR(k.shelf.b1, -2.69169618940638, kTolerance);
    EXPECT_NEAR(k.shelf.b2, 1.19839281085285, kTolerance);
    EXPECT_NEAR(k.shelf.a1, -1.69065929318241, kTolerance);
    EXPECT_NEAR(k.shelf.a2, 0.73248077421585, kTolerance);
    // Compared exactly, because the design assigns these three values as literals.
    EXPECT_EQ(k.high_pass.b0, 1.0);
    EXPECT_EQ(k.high_pass.b1, -2.0);
    EXPECT_EQ(k.high_pass.b2, 1.0);
    EXPECT_NEAR(k.high_pass.a1, -1.99004745483398, kTolerance);
    EXPECT_NEAR(k.high_pass.a2, 0.99007225036621, kTolerance);
    // Only two of the four states are sampled; the design sets all of them to zero.
    EXPECT_EQ(k.shelf.s1, 0.0);
    EXPECT_EQ(k.high_pass.s2, 0.0);
}

// The high-pass stage blocks DC: a constant input decays to nothing.
TEST(KWeighting, RejectsDc) {
    KWeighting k = k_weighting_design(48000);
    // The start value is nonzero, so the check cannot pass unless the loop runs.
    double y = 1;
    // Five seconds at 48 kHz is 240000 samples for the step at sample 0 to decay.
    for (int i = 0; i < 48000 * 5; ++i) y = k_weighting_process(k, 0.5);
    EXPECT_LT(std::abs(y), 1e-9);
}

}  // namespace
}  // namespace ostrel

// BS.1770 gating over exact values, as the meter's exact mode and the file
// analysis both use it.
#include "ostrel-dsp/gating.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ostrel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Power whose loudness is `lufs`.
double power_of(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10.0); }

std::vector<GatingBlock> blocks_at(std::vector<std::pair<double, int>> runs) {
    std::vector<GatingBlock> out;
    for (auto [lufs, n] : runs)
        for (int i = 0; i < n; ++i) out.push_back({power_of(lufs), lufs});
    return out;
}

TEST(IntegratedOf, GatesAsBs1770) {
    struct Case {
        const char* what;
        std::vector<GatingBlock> blocks;
        double expected;
    };
    const std::vector<Case> cases = {
        {"no blocks", {}, -kInf},
        {"all below the absolute gate", blocks_at({{-75, 10}}), -kInf},
        {"exactly -70 does not pass", blocks_at({{-70, 10}}), -kInf},
        {"steady level", blocks_at({{-23, 50}}), -23},
        // The relative gate lies near -23 LUFS, so the -30 blocks drop out.
        {"quiet half gated out", blocks_at({{-30, 100}, {-10, 100}}), -10},
        // -40 is within 10 LU of the ungated mean of -42.4 and stays.
        {"quiet blocks kept", blocks_at({{-40, 100}, {-75, 100}}), -40},
    };
    for (const Case& c : cases) {
        const double got = integrated_of(c.blocks);
        if (std::isinf(c.expected))
            EXPECT_EQ(got, c.expected) << c.what;
        else
            EXPECT_NEAR(got, c.expected, 1e-9) << c.what;
    }
}

// A ring's two runs give what the blocks in one list give, to the bit.
TEST(IntegratedOf, TwoRunsAreOneSequence) {
    std::vector<GatingBlock> all;
    for (int i = 0; i < 60; ++i) {
        const double lufs = -40 + 31 * std::fabs(std::sin(0.37 * i));
        all.push_back({power_of(lufs), lufs});
    }
    const std::span<const GatingBlock> whole(all);
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{23}, all.size()})
        EXPECT_EQ(integrated_of(whole.first(split), whole.subspan(split)), integrated_of(whole))
            << split;
}

TEST(LoudnessRangeOf, PercentilesOfGatedValues) {
    std::vector<double> ramp;
    for (int i = 0; i < 10; ++i) ramp.push_back(-20.0 + i);
    std::vector<double> halves(100, -30.0);
    halves.insert(halves.end(), 100, -10.0);
    std::vector<double> with_quiet(50, -20.0);
    with_quiet.insert(with_quiet.end(), 50, -45.0);  // below the -20 LU relative gate
    with_quiet.push_back(-19.0);
    struct Case {
        const char* what;
        std::vector<double> values;
        double expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"one value", {-20}, 0},
        {"only -inf and -70", {-kInf, -70, -70}, 0},
        // p95 at 8.55 → -11.45, p10 at 0.9 → -19.1.
        {"interpolated ramp", ramp, 7.65},
        {"two halves", halves, 20},
        {"relative gate drops the quiet values", with_quiet, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(loudness_range_of(c.values), c.expected, 1e-9) << c.what;

    EXPECT_EQ(keep_above_absolute_gate(std::vector<double>{-71, -69.99, -70, -kInf, -10}),
              (std::vector<double>{-69.99, -10}));
}

// NaN passes no gate: wherever it stands, the results are those of the same
// values without it, to the bit.
TEST(Gating, NotANumberTakesNoPart) {
    std::vector<double> values;
    for (int i = 0; i < 40; ++i) values.push_back(-35 + 17 * std::fabs(std::sin(0.53 * i)));
    const std::vector<GatingBlock> blocks = [&] {
        std::vector<GatingBlock> b;
        for (double v : values) b.push_back({power_of(v), v});
        return b;
    }();
    const double range = loudness_range_of(values);
    const double integrated = integrated_of(blocks);
    ASSERT_GT(range, 1);
    for (std::size_t at : {std::size_t{0}, std::size_t{17}, values.size()}) {
        std::vector<double> v = values;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), {kNan, -kNan});
        std::vector<GatingBlock> b = blocks;
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), {{kNan, kNan}, {1.0, kNan}});
        EXPECT_EQ(loudness_range_of(v), range) << at;
        EXPECT_EQ(integrated_of(b), integrated) << at;
        EXPECT_EQ(keep_above_absolute_gate(v), values) << at;
    }
}

}  // namespace
}  // namespace ostrel

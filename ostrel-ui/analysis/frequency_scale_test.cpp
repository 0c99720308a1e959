/*
 * Checks the frequency axis against hand-computed values. It covers the bin width and top at usual
 * rates, the 48 kHz fallback for rates that are no rate, and the saturation of frequency_bin. It
 * also covers the 31-band split at 48 and 32 kHz, and it checks that every rate keeps its bands
 * and bins inside the spectrum. That includes rates below 40 Hz, whose axis runs downwards.
 */
#include "ostrel-ui/analysis/frequency_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// With 2048 bins, hz_per_bin is rate / 4096.
constexpr std::size_t kBins = 2048;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FrequencyScale, AxisAtUsualRates) {
    struct Case {
        double rate;
        float hz_per_bin, top;
    };
    const Case cases[] = {
        {48000, 11.71875f, 20000}, {44100, 44100.0f / 4096, 20000}, {96000, 23.4375f, 20000},
        {32000, 7.8125f, 16000},   {16000, 3.90625f, 8000},
    };
    for (const Case& c : cases) {
        const FrequencyScale s = frequency_scale(c.rate, kBins);
        EXPECT_EQ(s.hz_per_bin, c.hz_per_bin) << c.rate;
        EXPECT_EQ(s.top, c.top) << c.rate;
        EXPECT_FLOAT_EQ(s.lnr, std::log(c.top / 20.0f)) << c.rate;
    }
}

TEST(FrequencyScale, RatesThatAreNoRateReadAs48k) {
    const FrequencyScale ref = frequency_scale(48000, kBins);
    // 1e-300 and 1e300 are finite positive doubles, but they narrow to 0 and +∞ as floats, so they
    // fall back as well.
    for (double rate : {kNaN, -kNaN, kInf, -kInf, 0.0, -48000.0, 1e-300, 1e300}) {
        const FrequencyScale s = frequency_scale(rate, kBins);
        EXPECT_EQ(s.sample_rate, 48000.0f) << rate;
        EXPECT_EQ(s.hz_per_bin, ref.hz_per_bin) << rate;
        EXPECT_EQ(s.top, ref.top) << rate;
        EXPECT_EQ(s.lnr, ref.lnr) << rate;
    }
    EXPECT_EQ(usable_sample_rate(kNaN), 48000.0);
    EXPECT_EQ(usable_sample_rate(0.0), 48000.0);
    // usable_sample_rate tests only the double, so a rate of 0.5 passes unchanged.
    EXPECT_EQ(usable_sample_rate(0.5), 0.5);
    EXPECT_EQ(usable_sample_rate(44100.0), 44100.0);
}

TEST(FrequencyScale, BinsSaturateAndStayInRange) {
    const FrequencyScale s = frequency_scale(48000, kBins);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, std::size_t> cases[] = {
        {0, 0},        {11.7f, 0},   {11.71875f, 1}, {20, 1}, {1000, 85}, {20000, 1706},
        {23999, 2047}, {1e9f, 2047}, {inf, 2047},    {-5, 0}, {-inf, 0},  {nan, 0},
    };
    for (auto [f, bin] : cases) EXPECT_EQ(frequency_bin(s, f), bin) << f;
}

TEST(FrequencyScale, BandZeroIsBinOneAndTheTopEdgeFollowsTheRate) {
    const FrequencyScale s48 = frequency_scale(48000, kBins);
    // Band 0 spans 20 Hz to 20 × 1000^(1/31) ≈ 25 Hz, because lnr is ln 1000 when the top is 20
    // kHz.
    EXPECT_EQ(band_bins(s48, 0, 31).lo, 1u);
    EXPECT_EQ(band_bins(s48, 0, 31).hi, 2u);
    EXPECT_EQ(band_bins(s48, 30, 31).hi, 1706u);  // 20 kHz: bins from 1706 on are in no band
    EXPECT_NEAR(frequency_at(s48, 1.0f / 31), 20 * std::pow(1000.0f, 1.0f / 31), 1e-3);

    const FrequencyScale s32 = frequency_scale(32000, kBins);
    EXPECT_NEAR(frequency_at(s32, 1.0f), 16000, 0.05);
    // At 32 kHz the top of 16000 Hz lies at 16000 / 7.8125 = 2048 bins. The last band therefore
    // reaches the end of the spectrum, give or take float rounding.
    EXPECT_GE(band_bins(s32, 30, 31).hi, 2047u);
}

// Rates of 1, 40 and 100 Hz come from the command line; the axis then runs
// downwards or is a single point, and every index must stay in range.
TEST(FrequencyScale, EveryRateGivesBandsInsideTheSpectrumInAscendingOrder) {
    for (double rate : {1.0, 40.0, 100.0, 8000.0, 32000.0, 48000.0, 192000.0, kNaN, 0.0}) {
        const FrequencyScale s = frequency_scale(rate, kBins);
        std::size_t previous_lo = 0;
        for (std::size_t j = 0; j < 31; ++j) {
            const BinRange r = band_bins(s, j, 31);
            EXPECT_LT(r.lo, r.hi) << rate << " band " << j;
            EXPECT_LE(r.hi, kBins) << rate << " band " << j;
            // When lnr < 0, the band frequencies fall as j rises, so ascending order is only
            // checked on axes that rise.
            if (s.lnr >= 0) {
                EXPECT_GE(r.lo, previous_lo) << rate << " band " << j;
            }
            previous_lo = r.lo;
        }
        // The 65 points 0, 1/64, …, 1 cover the whole axis, including its top, which may lie past
        // the last bin.
        for (float x = 0; x <= 1.0f; x += 1.0f / 64)
            EXPECT_LT(frequency_bin(s, frequency_at(s, x)), kBins) << rate;
    }
}

}  // namespace
}  // namespace ostrel

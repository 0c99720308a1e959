#include "ostrel-dsp/loudness.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "ostrel-dsp/k_weighting.hpp"

namespace ostrel {
namespace {

// A rate of 100 Hz gives 10-sample blocks, which keeps these tests small.
constexpr double kRate = 100;

// Per-channel mean square that makes a two-channel block read `lufs`.
double square_for(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10) / 2; }
double lufs_of(double power) { return 10 * std::log10(power) - 0.691; }

void feed_block(LoudnessState& s, double left_square, double right_square) {
    for (std::size_t i = 0; i < s.block_len; ++i) loudness_add(s, left_square, right_square);
}

void feed_blocks(LoudnessState& s, double lufs, int n) {
    for (int i = 0; i < n; ++i) feed_block(s, square_for(lufs), square_for(lufs));
}

TEST(Loudness, BinOf) {
    const struct {
        double lufs;
        std::size_t bin;
    } cases[] = {{-69.995, 0},  {-69.985, 1},     {-23.0 + 1e-9, 4700}, {4.995, 7499},
                 {6.005, 7600}, {783.995, 85399}, {1e300, 85399}};
    for (const auto& c : cases) EXPECT_EQ(loudness_bin(c.lufs), c.bin) << c.lufs;
    EXPECT_NEAR(loudness_bin_centre(kLoudnessBins - 1), kLoudnessTop - 0.005, 1e-9);
    EXPECT_NEAR(loudness_bin_centre(0), -69.995, 1e-9);
}

// The top of the histogram lies above the loudest block that finite 32-bit
// samples can make at any rate: the K-weighting's impulse response sums to
// less than 3.45 in magnitude, so no K-weighted sample exceeds 3.45 · FLT_MAX.
TEST(Loudness, TopBinLiesAboveTheLoudestFiniteInput) {
    for (double rate : {8000.0, 48000.0, 768000.0}) {
        KWeighting k = k_weighting_design(rate);
        double sum = 0;
        for (std::size_t i = 0; i < 200 * static_cast<std::size_t>(rate / 1000); ++i)
            sum += std::fabs(k_weighting_process(k, i == 0 ? 1.0 : 0.0));
        EXPECT_LT(sum, 3.45) << rate;
    }
    const double loudest = lufs_of(2 * std::pow(3.45 * FLT_MAX, 2));
    EXPECT_LT(loudest, kLoudnessTop);
}

// The absolute gate is strict: a short-term value of exactly −70 LUFS is not
// counted, −69.995 goes into bin 0. At 10 Hz a block is one sample, so the
// first short-term value is exactly the loudness of the square fed.
TEST(Loudness, HistogramAbsoluteGateIsStrict) {
    const struct {
        double lufs;
        std::uint64_t bin0;
    } cases[] = {{-70, 0}, {-69.995, 1}};
    for (const auto& c : cases) {
        const double power = std::pow(10.0, (c.lufs + 0.691) / 10);
        LoudnessState s = loudness_state_new(true, 0, 10);
        ASSERT_EQ(s.block_len, 1u);
        loudness_add(s, power, 0);
        if (c.lufs == -70) {
            ASSERT_EQ(s.short_term, -70.0);
        }
        const auto& counts = std::get<Histogram>(s.gating).short_term_counts;
        std::uint64_t total = 0;
        for (std::uint64_t n : counts) total += n;
        EXPECT_EQ(total, c.bin0) << c.lufs;
        EXPECT_EQ(counts[0], c.bin0) << c.lufs;
    }
}

TEST(Loudness, BlockLengthFollowsRate) {
    LoudnessState s = loudness_state_new(true, 0, 48000);
    EXPECT_EQ(s.block_len, 4800u);
    loudness_reconfigure(s, 44100);
    EXPECT_EQ(s.block_len, 4410u);
    loudness_reconfigure(s, 0);
    EXPECT_EQ(s.block_len, 1u);
}

// Momentary averages up to 4 blocks and short-term up to 30, over the blocks
// there are; the first gating block, and so the first integrated value, comes
// with the fourth block.
TEST(Loudness, BlockTimeline) {
    for (bool histogram : {true, false}) {
        LoudnessState s = loudness_state_new(histogram, 100, kRate);
        EXPECT_EQ(s.momentary, -INFINITY);
        std::vector<double> powers;
        for (int b = 0; b < 40; ++b) {
            const double ms = 1e-3 * (1 + b % 7);
            powers.push_back(2 * ms);
            feed_block(s, ms, ms);
            const auto mean_of_newest = [&](std::size_t n) {
                n = std::min(n, powers.size());
                double sum = 0;
                for (std::size_t i = powers.size() - n; i < powers.size(); ++i) sum += powers[i];
                return sum / static_cast<double>(n);
            };
            EXPECT_NEAR(s.momentary, lufs_of(mean_of_newest(4)), 1e-9) << b;
            EXPECT_NEAR(s.short_term, lufs_of(mean_of_newest(30)), 1e-9) << b;
            if (b < 3) {
                EXPECT_EQ(s.integrated, -INFINITY) << b;
            } else {
                EXPECT_TRUE(std::isfinite(s.integrated)) << b;
            }
        }
    }
}

TEST(Loudness, Gating) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> steps;  // LUFS, blocks
        double integrated;
        double range;
        double tol;
    };
    const Case cases[] = {
        {"below the absolute gate", {{-75, 50}}, -INFINITY, 0, 0},
        {"-30 then -10 LUFS", {{-30, 100}, {-10, 100}}, -10, 20, 0.1},
        {"silence", {{-INFINITY, 50}}, -INFINITY, 0, 0},
    };
    for (bool histogram : {true, false}) {
        for (const Case& c : cases) {
            LoudnessState s = loudness_state_new(histogram, 1000, kRate);
            for (auto [lufs, n] : c.steps) feed_blocks(s, lufs, n);
            if (std::isfinite(c.integrated)) {
                EXPECT_NEAR(s.integrated, c.integrated, c.tol) << c.name;
            } else {
                EXPECT_EQ(s.integrated, c.integrated) << c.name;
            }
            EXPECT_NEAR(s.loudness_range, c.range, c.tol) << c.name;
        }
    }
    LoudnessState quiet = loudness_state_new(true, 0, kRate);
    feed_blocks(quiet, -75, 50);
    EXPECT_NEAR(quiet.momentary, -75, 1e-9);
    EXPECT_NEAR(quiet.short_term, -75, 1e-9);
}

// With history_len 10 only the newest 10 gating blocks take part.
TEST(Loudness, ExactModeCoversItsHistory) {
    LoudnessState exact = loudness_state_new(false, 10, kRate);
    LoudnessState hist = loudness_state_new(true, 0, kRate);
    for (LoudnessState* s : {&exact, &hist}) {
        feed_blocks(*s, -20, 20);
        feed_blocks(*s, -25, 14);
    }
    EXPECT_NEAR(exact.integrated, -25, 1e-9);
    EXPECT_GT(hist.integrated, -24);
}

// At every wrap position of its rings, exact mode gives what the gating
// functions give over the newest `history_len` entries, to the bit.
TEST(Loudness, ExactModeRingsReadOldestFirst) {
    constexpr std::size_t kHistory = 7;
    LoudnessState ring = loudness_state_new(false, kHistory, kRate);
    LoudnessState whole = loudness_state_new(false, 1000, kRate);
    for (int b = 0; b < 40; ++b) {
        const double lufs = -45 + 30 * std::fabs(std::sin(0.7 * b));
        for (LoudnessState* s : {&ring, &whole}) feed_blocks(*s, lufs, 1);
        const Exact& x = std::get<Exact>(whole.gating);
        const auto newest = [&](const auto& v, std::size_t count) {
            const std::size_t n = std::min(count, kHistory);
            return std::vector(v.begin() + static_cast<std::ptrdiff_t>(count - n),
                               v.begin() + static_cast<std::ptrdiff_t>(count));
        };
        const auto gating = newest(x.gating_blocks, x.gating_count);
        const auto short_term = newest(x.short_term_values, x.short_term_count);
        EXPECT_EQ(ring.integrated, integrated_of(gating)) << b;
        EXPECT_EQ(ring.loudness_range, loudness_range_of(short_term)) << b;
    }
}

// Exact mode rings undefined values too: long silence pushes every gating
// block and short-term value out, while the histogram keeps them all.
TEST(Loudness, ExactModeForgetsIntoSilence) {
    LoudnessState exact = loudness_state_new(false, 10, kRate);
    LoudnessState hist = loudness_state_new(true, 0, kRate);
    for (LoudnessState* s : {&exact, &hist}) {
        feed_blocks(*s, -20, 20);
        feed_blocks(*s, -30, 20);
        feed_blocks(*s, -INFINITY, 40);
    }
    EXPECT_EQ(exact.short_term, -INFINITY);
    EXPECT_EQ(exact.integrated, -INFINITY);
    EXPECT_EQ(exact.loudness_range, 0);
    EXPECT_TRUE(std::isfinite(hist.integrated));
    EXPECT_GT(hist.loudness_range, 5);
}

TEST(Loudness, ClearStartsAgain) {
    for (bool histogram : {true, false}) {
        LoudnessState s = loudness_state_new(histogram, 100, kRate);
        feed_blocks(s, -10, 40);
        loudness_add(s, 1, 1);
        loudness_clear(s);
        EXPECT_EQ(s.momentary, -INFINITY);
        EXPECT_EQ(s.short_term, -INFINITY);
        EXPECT_EQ(s.integrated, -INFINITY);
        EXPECT_EQ(s.loudness_range, 0);
        EXPECT_EQ(s.block_count, 0u);
        feed_blocks(s, -30, 4);
        EXPECT_NEAR(s.integrated, -30, 1e-9);
        EXPECT_NEAR(s.short_term, -30, 1e-9);
    }
}

// The gating read off the histogram by the plain walk over every bin, as it
// is defined: the scans that pass over empty groups must give its results to
// the bit.
struct Walked {
    double integrated;
    double range;
};

Walked walk_every_bin(const Histogram& h) {
    const auto sums = [](const auto& counts, const auto& energy, auto keep) {
        std::uint64_t n = 0;
        double e = 0;
        for (std::size_t j = 0; j < kLoudnessBins; ++j) {
            if (counts[j] == 0 || !keep(j)) continue;
            n += counts[j];
            e += energy[j];
        }
        return std::pair{n, e};
    };
    const auto all = [](std::size_t) { return true; };
    Walked w{-INFINITY, 0};
    const auto [n, e] = sums(h.momentary_counts, h.momentary_energy, all);
    if (n > 0) {
        const double gate = lufs_of(e / static_cast<double>(n)) - 10;
        const auto [n2, e2] = sums(h.momentary_counts, h.momentary_energy,
                                   [&](std::size_t j) { return loudness_bin_centre(j) > gate; });
        if (n2 > 0) w.integrated = lufs_of(e2 / static_cast<double>(n2));
    }
    const auto& counts = h.short_term_counts;
    const auto [ns, es] = sums(counts, h.short_term_energy, all);
    if (ns < 2) return w;
    const double gate = 10 * std::log10(es / static_cast<double>(ns)) - 20;
    std::size_t low = 0;
    while (low < kLoudnessBins && !(counts[low] > 0 && loudness_bin_centre(low) > gate)) ++low;
    std::uint64_t m = 0;
    for (std::size_t j = low; j < kLoudnessBins; ++j) m += counts[j];
    if (m < 2) return w;
    const auto value_at = [&](std::uint64_t k) {
        std::uint64_t running = 0;
        for (std::size_t b = low; b < kLoudnessBins; ++b) {
            running += counts[b];
            if (running > k) return loudness_bin_centre(b);
        }
        return loudness_bin_centre(kLoudnessBins - 1);
    };
    w.range = interpolated_quantile(0.95, m, value_at) - interpolated_quantile(0.10, m, value_at);
    return w;
}

// Extreme blocks (a single huge sample reads hundreds of LUFS) land in bins
// far from the rest; values on both sides of group edges, and a clear between
// two runs, check that the groups' counts follow the bins'.
TEST(Loudness, HistogramScansGiveThePlainWalksResults) {
    const double edge = -70 + 0.01 * static_cast<double>(kBinsPerGroup) * 40;
    const struct {
        const char* name;
        std::vector<std::pair<double, int>> steps;  // LUFS, blocks; NaN clears
    } cases[] = {
        {"a tone", {{-23, 60}}},
        {"one huge block in a tone", {{-23, 30}, {700, 1}, {-23, 30}}},
        {"the loudest finite block", {{-23, 20}, {lufs_of(2 * std::pow(3.4 * FLT_MAX, 2)), 2}}},
        {"group edges", {{edge - 0.004, 8}, {edge + 0.004, 8}, {edge - 2.565, 8}, {-69.99, 8}}},
        {"levels across the range", {{-60, 10}, {-40, 10}, {-5, 10}, {30, 10}, {250, 3}}},
        {"a clear between runs", {{600, 10}, {-23, 10}, {NAN, 0}, {-30, 20}, {-18, 20}}},
    };
    for (const auto& c : cases) {
        LoudnessState s = loudness_state_new(true, 0, kRate);
        int block = 0;
        for (auto [lufs, n] : c.steps) {
            if (std::isnan(lufs)) loudness_clear(s);
            for (int i = 0; i < n; ++i, ++block) {
                feed_blocks(s, lufs, 1);
                const Walked w = walk_every_bin(std::get<Histogram>(s.gating));
                ASSERT_EQ(s.integrated, w.integrated) << c.name << ", block " << block;
                ASSERT_EQ(s.loudness_range, w.range) << c.name << ", block " << block;
            }
        }
        EXPECT_TRUE(std::isfinite(s.integrated)) << c.name;
    }
}

TEST(LoudnessDeath, ExactModeNeedsHistory) {
    EXPECT_DEATH(loudness_state_new(false, 0, 48000), "history_len");
}

}  // namespace
}  // namespace ostrel

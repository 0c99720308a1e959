/*
 * Tests modules_update and modules_state_reset on fresh states held on the heap. The inputs are
 * sines, tones over seeded noise and crafted frames at chosen rates. Each test checks one
 * analysis: the spectra and peak holds, the bands, the spectrogram columns, and the waterfall's
 * every-second-update rows and ring. Others cover waveform columns carried between updates, bit
 * activity, the loudness history's slots, gaps and jumps, position handling, odd rates, a burst of
 * the whole sample ring, recovery after NaN and ∞, and what reset clears and keeps. The helper
 * update passes no position, so times come from frame counts.
 */
#include "ostrel-ui/analysis/modules_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "ostrel-ui/analysis/frequency_scale.hpp"

namespace ostrel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ModulesState is a few hundred kilobytes: keep it off the stack.
std::unique_ptr<ModulesState> fresh_state() {
    return std::make_unique<ModulesState>(modules_state_new());
}

// With the default true peaks of −3 and −4, every written history point has a true peak of −3.
MeterSnapshot snapshot_with(float short_term, float tp_left = -3, float tp_right = -4) {
    MeterSnapshot s = initial_meter_snapshot();
    s.short_term = short_term;
    s.true_peak_left = tp_left;
    s.true_peak_right = tp_right;
    return s;
}

std::vector<StereoFrame> sine(std::size_t n, double hz, float amplitude = 0.5f,
                              std::size_t start = 0, double rate = 48000) {
    std::vector<StereoFrame> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        // start offsets the sample index, so consecutive calls continue one sine without a phase
        // jump.
        const double t = static_cast<double>(start + i) / rate;
        const float x = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * t));
        // The right channel is half the left, so the waveform tests can tell the channels apart.
        frames[i] = {x, 0.5f * x};
    }
    return frames;
}

// A tone over seeded noise, so that every bin carries some energy.
std::vector<StereoFrame> tone_in_noise(std::size_t n, std::size_t start) {
    // Seeding from start gives each block different noise while keeping runs reproducible.
    std::mt19937 rng(static_cast<unsigned>(start));
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    std::vector<StereoFrame> frames = sine(n, 1000, 0.5f, start);
    for (StereoFrame& f : frames) {
        f[0] += noise(rng);
        f[1] += noise(rng);
    }
    return frames;
}

void update(ModulesState& s, std::span<const StereoFrame> frames,
            const MeterSnapshot& snapshot = initial_meter_snapshot(), double rate = 48000) {
    // position_valid is false, so the clock runs on frames_seen at the given rate.
    modules_update(s, frames, snapshot, false, rate, 0);
}

bool all_finite(std::span<const float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

TEST(ModulesState, StartsEmptyWithTheFixedColormapBuilt) {
    const auto s = fresh_state();
    EXPECT_FALSE(s->position);
    EXPECT_EQ(s->sample_rate, 48000.0);
    for (const Spectrum* a :
         {&s->spectrum, &s->spectrum_peak, &s->spectrum_left, &s->spectrum_right})
        EXPECT_TRUE(std::all_of(a->begin(), a->end(), [](float v) { return v == -kInf; }));
    EXPECT_EQ(s->bands[0], -kInf);
    EXPECT_EQ(s->waterfall_ring[47][63], -kInf);
    EXPECT_TRUE(s->waterfall_clear);
    EXPECT_FALSE(s->spectrogram_clear);
    EXPECT_FALSE(s->spectrogram_texture);
    EXPECT_GE(s->left_scratch.capacity(), kScratchReserveFrames);
    EXPECT_EQ(s->loudness_history[239].short_term, -kInf);
    EXPECT_EQ(s->levels_display.peak_hold[3], -kInf);
    EXPECT_EQ(s->levels_display.hold_timer_ms[3], 0.0f);

    // Near-black blue at the bottom, a light warm colour at the top, never darker on the way.
    const Color lo = s->fixed_colormap[0], hi = s->fixed_colormap[255];
    EXPECT_GT(lo.b, lo.r);
    EXPECT_LT(lo.r + lo.g + lo.b, 60);
    EXPECT_GT(hi.r, hi.b);
    EXPECT_GT(hi.g, hi.b);
    EXPECT_GT(hi.r + hi.g + hi.b, 400);
    for (std::size_t i = 1; i < kColormapSize; ++i) {
        const Color a = s->fixed_colormap[i - 1], b = s->fixed_colormap[i];
        EXPECT_LE(a.r + a.g + a.b, b.r + b.g + b.b) << i;
    }
    for (Color c : s->fixed_colormap) EXPECT_EQ(c.a, 255);
}

TEST(ModulesUpdate, AnUpdateWithoutFramesStillAdvancesEverything) {
    auto s = fresh_state();
    update(*s, sine(4096, 1000));
    const Spectrum before = s->spectrum;
    // The holds are set to 0 dB so that the next update's fall shows: 0 − 0.15 for the spectrum
    // and 0 − 0.3 for the bands.
    s->spectrum_peak.fill(0.0f);
    s->band_peaks.fill(0.0f);
    s->bit_activity.fill(0.0f);
    // Cell 5 at 1 must decay to 0.94 with no frames to light anything, while cell 4 stays 0.
    s->bit_activity[5] = 1.0f;
    s->pending_columns.clear();
    const std::uint8_t parity = s->update_parity;

    update(*s, {});
    EXPECT_GT(s->spectrum[85], before[85]);  // the smoothing goes on towards the tone
    EXPECT_FLOAT_EQ(s->spectrum_peak[1000], -0.15f);
    EXPECT_FLOAT_EQ(s->band_peaks[0], -0.3f);
    // An empty update still pushes a column and advances the parity.
    EXPECT_EQ(s->pending_columns.size(), 1u);
    EXPECT_EQ(s->update_parity, parity + 1);
    EXPECT_FLOAT_EQ(s->bit_activity[5], 0.94f);
    EXPECT_EQ(s->bit_activity[4], 0.0f);
    // frames_seen adds only frames, so it stays at the first update's 4096.
    EXPECT_EQ(s->frames_seen, 4096.0);
}

TEST(ModulesUpdate, BandsAreTheLoudestBinOfTheirRange) {
    auto s = fresh_state();
    // Four updates of 2048 frames give the 4096-point analyser a continuous tone.
    for (std::size_t i = 0; i < 4; ++i) update(*s, tone_in_noise(2048, i * 2048));
    const FrequencyScale scale = frequency_scale(48000, kSpectrumBins);
    for (std::size_t j = 0; j < kBandCount; ++j) {
        const BinRange r = band_bins(scale, j, kBandCount);
        EXPECT_EQ(s->bands[j],
                  *std::max_element(s->spectrum.begin() + r.lo, s->spectrum.begin() + r.hi))
            << j;
    }
    // At 48 kHz band 0 is bin 1 alone.
    EXPECT_EQ(s->bands[0], s->spectrum[1]);
    // The 1 kHz tone stands out in its own band only.
    const std::size_t loudest =
        std::max_element(s->bands.begin(), s->bands.end()) - s->bands.begin();
    const BinRange tone = band_bins(scale, loudest, kBandCount);
    // 1 kHz is bin 85, since 1000 / 11.71875 = 85.3.
    EXPECT_LE(tone.lo, 85u);
    EXPECT_GT(tone.hi, 85u);
}

TEST(ModulesUpdate, SpectrogramColumnsRunFromTheTopDownAndKeepTheEightNewest) {
    auto s = fresh_state();
    // Silence leaves the spectrum at −∞, which normalises to 0 in every row.
    update(*s, {});  // silence: a column of zeros
    ASSERT_EQ(s->pending_columns.size(), 1u);
    EXPECT_TRUE(std::all_of(s->pending_columns[0].begin(), s->pending_columns[0].end(),
                            [](float v) { return v == 0.0f; }));
    // Eight more updates push eight columns, which drops the silent one.
    for (std::size_t i = 0; i < 8; ++i) update(*s, tone_in_noise(4096, i * 4096));
    ASSERT_EQ(s->pending_columns.size(), kPendingColumnsMax);
    const SpectrogramColumn& oldest = s->pending_columns[0];
    EXPECT_GT(*std::max_element(oldest.begin(), oldest.end()), 0.0f);  // the silent one is gone

    // Row k samples f = exp(((k + 0.5) / -256 + 1) lnr + ln 20): find the 1 kHz row.
    const SpectrogramColumn& newest = s->pending_columns[kPendingColumnsMax - 1];
    const std::size_t peak_row = std::max_element(newest.begin(), newest.end()) - newest.begin();
    // For 1 kHz, ln 50 / ln 1000 ≈ 0.566, so the row is about 0.434 × 256 − 0.5 ≈ 110.5. lnr is ln
    // 1000 at 48 kHz.
    const double row_of_1k = (1 - std::log(1000.0 / 20) / std::log(1000.0)) * 256 - 0.5;
    EXPECT_NEAR(static_cast<double>(peak_row), row_of_1k, 1.5);
    for (float v : newest) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

// A row reads the bin at its centre or, where it spans several bins (above
// about 1 kHz), the loudest of them: a tone anywhere in the band shows in
// its own row at the level of its loudest bin.
TEST(ModulesUpdate, SpectrogramRowsShowTonesAcrossTheBand) {
    for (double rate : {48000.0, 44100.0}) {
        for (double hz :
             {50.0, 200.0, 1000.0, 5000.0, 10000.0, 12000.0, 15000.0, 17027.0, 19500.0}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
            auto s = fresh_state();
            const std::vector<StereoFrame> tone = sine(4096, hz, 0.1f, 0, rate);
            for (int i = 0; i < 4; ++i) update(*s, tone, initial_meter_snapshot(), rate);
            const float peak = *std::max_element(s->spectrum.begin(), s->spectrum.end());
            // This makes sure the tone reached the analyser before the rows are judged.
            ASSERT_GT(peak, -45.0f);

            const SpectrogramColumn& column = s->pending_columns[s->pending_columns.size() - 1];
            const auto loudest = std::max_element(column.begin(), column.end());
            // Exact equality holds because the loudest row carries the spectrum's loudest bin
            // through normalised_level unchanged.
            EXPECT_EQ(*loudest, normalised_level(peak));
            // Where bins are wider than rows, the loudest bin fills several.
            const double rows_per_octave = 256 / std::log2(1000.0);
            const double row = (1 - std::log2(hz / 20) / std::log2(1000.0)) * 256 - 0.5;
            // A bin at hz is rate / 4096 wide. Its width in octaves times about 25.7 rows per
            // octave gives how many rows it can fill. At 50 Hz and 48 kHz that is log2(1 + 11.72 /
            // 50) ≈ 0.30 octave, about 7.8 rows, while at 19.5 kHz it is under 0.03.
            const double rows_per_bin = std::log2(1 + rate / 4096 / hz) * rows_per_octave;
            EXPECT_NEAR(static_cast<double>(loudest - column.begin()), row, 1.5 + rows_per_bin);
        }
    }
}

TEST(ModulesUpdate, WaterfallTakesARowEverySecondUpdateUnlessFrozen) {
    struct Step {
        bool frozen;
        std::uint64_t filled, head;
        std::size_t pending;
    };
    // Parity 0 skips and 1 takes, so rows come on updates 2, 4 and 8. Updates 5 and 6 are frozen,
    // so update 6's row is lost, and update 7 has even parity.
    const Step steps[] = {
        {false, 0, 0, 0}, {false, 1, 1, 1}, {false, 1, 1, 1}, {false, 2, 2, 2},
        {true, 2, 2, 2},  {true, 2, 2, 2},  {false, 2, 2, 2}, {false, 3, 3, 3},
    };
    auto s = fresh_state();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        s->waterfall_frozen = steps[i].frozen;
        update(*s, sine(720, 1000, 0.5f, i * 720));
        EXPECT_EQ(s->waterfall_filled, steps[i].filled) << "update " << i + 1;
        EXPECT_EQ(s->waterfall_head, steps[i].head) << "update " << i + 1;
        EXPECT_EQ(s->pending_rows.size(), steps[i].pending) << "update " << i + 1;
    }
    // The three pending rows came from ring rows 0, 1 and 2 in order.
    EXPECT_EQ(s->pending_rows[0].ring_row, 0u);
    EXPECT_EQ(s->pending_rows[2].ring_row, 2u);
    // The pending levels are the ring's dB row through n.
    for (std::size_t k = 0; k < kWaterfallBands; ++k)
        EXPECT_EQ(s->pending_rows[2].levels[k], normalised_level(s->waterfall_ring[2][k])) << k;
}

TEST(ModulesUpdate, WaterfallRingWrapsAndPendingRowsKeepTheSixteenNewest) {
    auto s = fresh_state();
    // 34 updates give 17 rows, ring rows 0 to 16. Only 16 stay pending, so row 0 is dropped.
    for (std::size_t i = 0; i < 34; ++i) update(*s, {});  // 17 rows
    EXPECT_EQ(s->waterfall_filled, 17u);
    ASSERT_EQ(s->pending_rows.size(), kPendingRowsMax);
    EXPECT_EQ(s->pending_rows[0].ring_row, 1u);
    EXPECT_EQ(s->pending_rows[15].ring_row, 16u);

    // 96 more updates add 48 rows, 65 in all. head is back at 17, filled saturates at 48, and the
    // newest row is 64 mod 48 = 16.
    for (std::size_t i = 0; i < 2 * 48; ++i) update(*s, {});
    EXPECT_EQ(s->waterfall_filled, 48u);
    EXPECT_EQ(s->waterfall_head, (17u + 48u) % 48u);
    EXPECT_EQ(s->pending_rows[15].ring_row, 16u);
}

TEST(ModulesUpdate, LinearWaterfallSamplesEvenlyUpToTheTop) {
    // Linear band k sits at 20 + (k + 0.5) / 64 × 19980 Hz: band 32 at
    // 10166 Hz, bin 867. The tone is that bin's centre frequency.
    const std::vector<StereoFrame> tone = sine(4096, 867 * 11.71875, 0.4f);
    for (bool linear : {true, false}) {
        auto s = fresh_state();
        s->waterfall_linear = linear;
        update(*s, tone);
        update(*s, tone);
        ASSERT_EQ(s->pending_rows.size(), 1u);
        const auto& row = s->pending_rows[0].levels;
        const std::size_t loudest = std::max_element(row.begin(), row.end()) - row.begin();
        if (linear) {
            // At 48 kHz band 32's linear centre is 20 + 32.5 / 64 × 19980 ≈ 10166 Hz, and 10166 /
            // 11.71875 gives bin 867.
            EXPECT_EQ(loudest, 32u);
        } else {
            // On the logarithmic axis, band 32 lies near 20 × 1000^(32.5/64) ≈ 670 Hz, far from
            // the tone.
            EXPECT_NE(loudest, 32u);
        }
    }
}

// A waterfall band reads the bin at its centre or, where it spans several
// bins, the loudest of them: a tone anywhere in the band shows in the row
// at the level of its loudest bin, on the logarithmic and the linear axis.
TEST(ModulesUpdate, WaterfallBandsShowTonesAcrossTheBand) {
    for (bool linear : {false, true}) {
        for (double hz : {60.0, 250.0, 1000.0, 3100.0, 7000.0, 12000.0, 17027.0}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, " << (linear ? "linear" : "log"));
            auto s = fresh_state();
            s->waterfall_linear = linear;
            const std::vector<StereoFrame> tone = sine(4096, hz, 0.1f);
            // Four updates with the same 4096 frames produce waterfall rows on updates 2 and 4.
            // The last row sees the fully smoothed spectrum.
            for (int i = 0; i < 4; ++i) update(*s, tone);
            const float peak = *std::max_element(s->spectrum.begin(), s->spectrum.end());
            const WaterfallLine& row = s->pending_rows[s->pending_rows.size() - 1].levels;
            EXPECT_EQ(*std::max_element(row.begin(), row.end()), normalised_level(peak));
        }
    }
}

TEST(ModulesUpdate, WaveformColumnsCarryOverBetweenUpdates) {
    auto s = fresh_state();
    std::vector<StereoFrame> ramp(300);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const float x = static_cast<float>(i) / 512 - 0.25f;  // -0.25 .. 0.334
        ramp[i] = {x, -2 * x};
    }
    update(*s, ramp);
    EXPECT_EQ(s->wave_filled, 1u);
    EXPECT_EQ(s->wave_head, 1u);
    // 300 − 256 = 44 frames wait in the accumulator for the next column.
    EXPECT_EQ(s->wave_acc.count, 44u);
    const WaveColumn& c = s->wave_history[0];
    EXPECT_EQ(c.min_left, -0.25f);
    // The first column holds frames 0 to 255, so the left maximum is at i = 255.
    EXPECT_EQ(c.max_left, 255.0f / 512 - 0.25f);
    EXPECT_EQ(c.min_right, -2 * c.max_left);
    // The right channel is −2x, so its maximum is at i = 0: −2 × −0.25 = 0.5.
    EXPECT_EQ(c.max_right, 0.5f);
    double sum = 0;
    for (std::size_t i = 0; i < 256; ++i) sum += static_cast<double>(ramp[i][0]) * ramp[i][0];
    EXPECT_FLOAT_EQ(c.rms_left, std::sqrt(static_cast<float>(sum / 256)));
    EXPECT_FLOAT_EQ(c.rms_right, 2 * c.rms_left);

    // 212 more frames complete the column begun in the first update.
    update(*s, std::vector<StereoFrame>(212, StereoFrame{0.9f, 0.0f}));
    EXPECT_EQ(s->wave_filled, 2u);
    EXPECT_EQ(s->wave_acc.count, 0u);
    // Frame 256 starts the second column and is below the 0.9 frames that follow.
    EXPECT_EQ(s->wave_history[1].min_left, 256.0f / 512 - 0.25f);
    EXPECT_EQ(s->wave_history[1].max_left, 0.9f);
}

TEST(ModulesUpdate, WaveformIgnoresNonFiniteSamples) {
    auto s = fresh_state();
    std::vector<StereoFrame> frames(512, StereoFrame{0.5f, -0.5f});
    frames[0] = {kNaN, kInf};  // first frame of the column
    frames[7] = {-kInf, kNaN};
    for (std::size_t i = 256; i < 512; ++i) frames[i] = {kNaN, kInf};  // nothing finite
    update(*s, frames);
    ASSERT_EQ(s->wave_filled, 2u);
    const WaveColumn& c = s->wave_history[0];
    EXPECT_EQ(c.min_left, 0.5f);
    EXPECT_EQ(c.max_left, 0.5f);
    EXPECT_EQ(c.min_right, -0.5f);
    EXPECT_EQ(c.max_right, -0.5f);
    // The left channel loses frames 0 and 7 to NaN and −∞. Dividing by all 256 frames gives
    // √(254/256).
    EXPECT_FLOAT_EQ(c.rms_left, 0.5f * std::sqrt(254.0f / 256));
    // A column whose samples are all non-finite keeps NaN extremes and a zero sum, which read as 0
    // throughout.
    const WaveColumn& silent = s->wave_history[1];
    for (float v : {silent.min_left, silent.max_left, silent.rms_left, silent.min_right,
                    silent.max_right, silent.rms_right})
        EXPECT_EQ(v, 0.0f);
}

TEST(ModulesUpdate, BitActivityLightsTheBitsOfTheMagnitude) {
    struct Case {
        float sample;
        std::vector<std::size_t> lit;
    };
    // 1.0 is code 2^23, so cell 0. 2^−23 is code 1, so cell 23. 2^−24 truncates to code 0, and 4.0
    // clips to 1. −0.75 lights bits 22 and 21, which are cells 1 and 2.
    const Case cases[] = {
        {1.0f, {0}},
        {0.5f, {1}},
        {std::ldexp(1.0f, -23), {23}},
        {-0.75f, {1, 2}},
        {kNaN, {}},
        {kInf, {}},
        {-kInf, {}},
        {4.0f, {0}},
        {0.0f, {}},
        {std::ldexp(1.0f, -24), {}},
        {-1.0f, {0}},
    };
    for (const Case& c : cases) {
        auto s = fresh_state();
        const StereoFrame frame{c.sample, 0.0f};
        update(*s, std::span(&frame, 1));
        for (std::size_t k = 0; k < kBitCells; ++k) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), k) != c.lit.end();
            // A lit cell is set to 1 and decayed within the same update, so it reads 0.94.
            EXPECT_FLOAT_EQ(s->bit_activity[k], lit ? 0.94f : 0.0f)
                << "sample " << c.sample << " cell " << k;
        }
    }
}

// One scenario of the loudness history: updates at given positions, or by
// stream time at 48 kHz without one; then the slot written last and what the
// slots hold.
struct HistoryStep {
    std::optional<double> position;
    std::size_t frames;
    float short_term;
};
struct HistoryCase {
    const char* name;
    std::vector<HistoryStep> steps;
    float window_time;
    std::uint64_t slot;
    std::vector<std::pair<std::size_t, float>> written;  // slot, short-term
    std::vector<std::size_t> empty;
};

TEST(ModulesUpdate, LoudnessHistorySlotsGapsAndJumps) {
    // 100 updates of 720 frames are 72000 frames, 1.5 s at 48 kHz, which is slot 6. Each update
    // moves 0.015 s, so the clock passes slots 0 to 6 one at a time and writes each.
    const std::vector<HistoryStep> stream(100, HistoryStep{std::nullopt, 720, -20});
    // Some traced cases: 10 s is slot 40, reached from slot 0 by a jump, so only slot 40 is
    // written. 30 s is then 80 slots on, so only slot 120 is written and 121 to 128 are blanked.
    // 10 s to 10.5 s is u = 2, which fills 41 and 42. 59.9 s is slot 239, and 60.1 s folds to 0.1
    // s, u = 1, slot 0. −0.5 s saturates to slot 0.
    const HistoryCase cases[] = {
        {"72,000 frames of stream time",
         stream,
         1.5f,
         6,
         {{0, -20}, {3, -20}, {6, -20}},
         {7, 10, 14, 239}},
        {"jump 10 s to 30 s",
         {{10, 0, -18}, {30, 0, -12}},
         30,
         120,
         {{40, -18}, {120, -12}},
         {41, 100, 119, 121, 125, 128}},
        {"a two-slot step writes both",
         {{10, 0, -18}, {10.5, 0, -15}},
         10.5f,
         42,
         {{40, -18}, {41, -15}, {42, -15}},
         {43, 50}},
        {"silence writes nothing", {{10, 0, -18}, {20, 0, -kInf}}, 20, 40, {{40, -18}}, {80}},
        {"wraps every 60 s",
         {{59.9, 0, -18}, {60.1, 0, -16}},
         0.1f,
         0,
         {{239, -18}, {0, -16}},
         {1, 8}},
        {"a negative position is slot 0", {{-0.5, 0, -18}}, -0.5f, 0, {{0, -18}}, {1}},
    };
    for (const HistoryCase& c : cases) {
        auto s = fresh_state();
        for (const HistoryStep& st : c.steps)
            modules_update(*s, std::vector<StereoFrame>(st.frames), snapshot_with(st.short_term),
                           st.position.has_value(), 48000, st.position.value_or(0));
        EXPECT_FLOAT_EQ(s->window_time, c.window_time) << c.name;
        EXPECT_EQ(s->loudness_slot, c.slot) << c.name;
        for (auto [slot, lufs] : c.written) {
            EXPECT_EQ(s->loudness_history[slot].short_term, lufs) << c.name << " slot " << slot;
            // The true peak is fmax(−3, −4) from snapshot_with's defaults.
            EXPECT_EQ(s->loudness_history[slot].true_peak, -3.0f) << c.name << " slot " << slot;
        }
        for (std::size_t slot : c.empty)
            EXPECT_EQ(s->loudness_history[slot].short_term, -kInf) << c.name << " slot " << slot;
    }
}

TEST(ModulesUpdate, LoudnessHistoryTakesTheLargerTruePeakAndSkipsANaNOne) {
    const std::tuple<float, float, float> cases[] = {
        {-3, -4, -3}, {-6, -1, -1}, {kNaN, -2, -2}, {-2, kNaN, -2}, {-kInf, -7, -7}};
    for (auto [left, right, expected] : cases) {
        auto s = fresh_state();
        modules_update(*s, {}, snapshot_with(-20, left, right), true, 48000, 1.0);
        // A position of 1.0 s is slot 4.
        EXPECT_EQ(s->loudness_history[4].true_peak, expected) << left << " " << right;
    }
}

TEST(ModulesUpdate, PositionIsKeptOnlyWhenValidAndFinite) {
    auto s = fresh_state();
    modules_update(*s, {}, initial_meter_snapshot(), true, 44100, 12.5);
    ASSERT_TRUE(s->position);
    EXPECT_EQ(*s->position, 12.5);
    EXPECT_EQ(s->sample_rate, 44100.0);
    // With a valid position, window_time is the position itself, not frames over the rate.
    EXPECT_FLOAT_EQ(s->window_time, 12.5f);
    modules_update(*s, {}, initial_meter_snapshot(), false, 44100, 12.5);
    EXPECT_FALSE(s->position);
    modules_update(*s, {}, initial_meter_snapshot(), true, 44100, kInf);
    // The infinite position is dropped, and the clock falls back to frames_seen, which is 0 here.
    EXPECT_FALSE(s->position);
    EXPECT_TRUE(std::isfinite(s->window_time));
}

// Rates of 1, 40 and 100 Hz are reachable from the command line; NaN or 0
// can come from a broken cell. None may crash or stop the clock.
TEST(ModulesUpdate, OddSampleRatesKeepEveryOutputInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four updates of 2400 frames are 9600 frames. At 40 Hz that is 240 s, which folds to 0, and
    // at 100 Hz it is 96 s, which folds to 36. NaN, 0 and −44100 fall back to 48000, giving 0.2 s,
    // and 32000 gives 0.3 s.
    const std::pair<double, float> cases[] = {
        {1, 0.0f},  // 9600 frames at 1 Hz is 9600 s: a multiple of 60
        {40, 0.0f}, {100, 36.0f}, {nan, 0.2f}, {0, 0.2f}, {-44100, 0.2f}, {32000, 0.3f},
    };
    for (auto [rate, window_time] : cases) {
        auto s = fresh_state();
        for (std::size_t i = 0; i < 4; ++i)
            update(*s, tone_in_noise(2400, i * 2400), snapshot_with(-20), rate);
        EXPECT_FLOAT_EQ(s->window_time, window_time) << rate;
        EXPECT_LT(s->loudness_slot, kLoudnessSlots) << rate;
        for (std::size_t i = 0; i < s->pending_columns.size(); ++i)
            for (float v : s->pending_columns[i]) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << rate;
        for (std::size_t i = 0; i < s->pending_rows.size(); ++i) {
            EXPECT_LT(s->pending_rows[i].ring_row, kWaterfallRows) << rate;
            for (float v : s->pending_rows[i].levels) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << rate;
        }
        for (float b : s->bands) EXPECT_FALSE(std::isnan(b)) << rate;
    }
}

TEST(ModulesUpdate, ABurstOfTheWholeSampleRingInOneCall) {
    auto s = fresh_state();
    // The data pointer is kept to show that the burst does not reallocate the scratch list.
    const float* scratch = s->left_scratch.data();
    const std::vector<StereoFrame> burst = tone_in_noise(65536, 0);
    update(*s, burst, snapshot_with(-20));
    EXPECT_EQ(s->left_scratch.data(), scratch);  // reserved for it: no growth
    EXPECT_EQ(s->left_scratch.size(), 65536u);
    // 65536 / 256 = 256 complete columns, with nothing carried over.
    EXPECT_EQ(s->wave_filled, 256u);
    EXPECT_EQ(s->wave_acc.count, 0u);
    EXPECT_EQ(s->frames_seen, 65536.0);
    // 1.365 s × 4 = 5.46, so slot 5.
    EXPECT_FLOAT_EQ(s->window_time, 65536.0f / 48000);
    EXPECT_EQ(s->loudness_slot, 5u);
    // A burst is one update, so it gives one column however many frames it holds.
    EXPECT_EQ(s->pending_columns.size(), 1u);
    // The spectra are of the last 4096 frames only: the tone at bin 85.
    EXPECT_EQ(std::max_element(s->spectrum.begin() + 2, s->spectrum.end()) - s->spectrum.begin(),
              85);
}

// One broken sample must not blank a display for the rest of the session.
TEST(ModulesUpdate, OutputsAreFiniteAgainAfterNaNAndInfinity) {
    const std::pair<const char*, StereoFrame> cases[] = {
        {"NaN", {kNaN, kNaN}},
        {"infinity", {kInf, -kInf}},
        {"NaN left", {kNaN, 0.1f}},
        {"overflowing the FFT", {1e36f, 1e36f}},
    };
    for (auto [name, bad] : cases) {
        auto s = fresh_state();
        std::size_t t = 0;
        for (int i = 0; i < 3; ++i, t += 720) update(*s, tone_in_noise(720, t));
        // A whole update of the bad frame: a constant 1e36 overflows the DC
        // bin to +∞ and the peak hold with it.
        std::vector<StereoFrame> broken = tone_in_noise(720, t);
        // Only the finite bad value, 1e36, fills the whole block. NaN and ∞ go into frame 100
        // alone.
        if (std::isfinite(bad[0])) std::fill(broken.begin(), broken.end(), bad);
        broken[100] = bad;
        update(*s, broken);
        t += 720;
        // Twenty clean updates of 720 frames are 14400 frames, more than the 4096 the spectra are
        // taken from. Any hold stuck at NaN or +∞ restarts from the current value.
        for (int i = 0; i < 20; ++i, t += 720) update(*s, tone_in_noise(720, t));

        EXPECT_TRUE(all_finite(s->spectrum)) << name;
        EXPECT_TRUE(all_finite(s->spectrum_left)) << name;
        EXPECT_TRUE(all_finite(s->spectrum_right)) << name;
        EXPECT_TRUE(all_finite(s->spectrum_peak)) << name;
        EXPECT_TRUE(all_finite(s->bands)) << name;
        EXPECT_TRUE(all_finite(s->band_peaks)) << name;
        EXPECT_TRUE(all_finite(s->bit_activity)) << name;
        const SpectrogramColumn& column = s->pending_columns[s->pending_columns.size() - 1];
        EXPECT_TRUE(all_finite(column)) << name;
        EXPECT_GT(*std::max_element(column.begin(), column.end()), 0.0f) << name;
        // The newest column is the one before wave_head.
        const WaveColumn& w = s->wave_history[(s->wave_head + kWaveColumns - 1) % kWaveColumns];
        // The span covers WaveColumn's six float fields from min_left onwards.
        EXPECT_TRUE(all_finite({&w.min_left, 6})) << name;
    }
}

TEST(ModulesStateReset, ClearsTheHistoriesAndKeepsTheAnalysis) {
    auto s = fresh_state();
    for (std::size_t i = 0; i < 5; ++i)
        modules_update(*s, tone_in_noise(720, i * 720), snapshot_with(-20), false, 48000, 0);
    // The texture, column, display and smoothed values are set so that the check after reset can
    // tell what was kept from what was cleared.
    s->spectrogram_texture = 7;
    s->spectrogram_column = 33;
    s->waterfall_clear = false;
    s->short_term_ring.push(-20.0f);
    s->loudness_display = {-10, -11, -9, -8, 300, 400};
    s->levels_display.smoothed_peak.fill(-6);
    s->levels_display.peak_hold.fill(-3);
    s->levels_display.hold_timer_ms.fill(150);
    s->stereo_display = {0.5f, -0.1f, 0.3f};

    const Spectrum spectrum = s->spectrum, spectrum_left = s->spectrum_left;
    const auto bands = s->bands;
    const auto bit_activity = s->bit_activity;
    const WaveColumn column = s->wave_history[2];
    const std::uint64_t waterfall_head = s->waterfall_head;
    // The analyser's write position shows that reset leaves the analyser alone.
    const std::size_t write_pos = s->analyzer.write_pos;

    modules_state_reset(*s);

    // Cleared.
    for (const LoudnessPoint& p : s->loudness_history) {
        EXPECT_EQ(p.short_term, -kInf);
        EXPECT_EQ(p.true_peak, -kInf);
    }
    EXPECT_EQ(s->window_time, 0.0f);
    EXPECT_EQ(s->wave_head, 0u);
    EXPECT_EQ(s->wave_filled, 0u);
    EXPECT_EQ(s->wave_acc.count, 0u);
    EXPECT_EQ(s->wave_acc.sum_sq_left, 0.0);
    EXPECT_EQ(s->frames_seen, 0.0);
    EXPECT_EQ(s->loudness_slot, 0u);
    for (const WaterfallLine& line : s->waterfall_ring)
        for (float v : line) EXPECT_EQ(v, -kInf);
    EXPECT_EQ(s->waterfall_filled, 0u);
    EXPECT_TRUE(s->pending_rows.empty());
    EXPECT_TRUE(s->waterfall_clear);
    EXPECT_TRUE(s->pending_columns.empty());
    EXPECT_TRUE(s->spectrogram_clear);
    EXPECT_EQ(s->spectrum_peak[85], -kInf);
    EXPECT_EQ(s->band_peaks[10], -kInf);
    EXPECT_EQ(s->levels_display.peak_hold[2], -kInf);
    EXPECT_EQ(s->loudness_display.hold_momentary, -kInf);
    EXPECT_EQ(s->loudness_display.hold_short_term, -kInf);
    EXPECT_TRUE(s->short_term_ring.empty());

    // Kept.
    EXPECT_EQ(s->spectrum, spectrum);
    EXPECT_EQ(s->spectrum_left, spectrum_left);
    EXPECT_EQ(s->bands, bands);
    EXPECT_EQ(s->bit_activity, bit_activity);
    EXPECT_EQ(s->analyzer.write_pos, write_pos);
    EXPECT_EQ(s->waterfall_head, waterfall_head);
    EXPECT_EQ(s->spectrogram_texture, std::optional<std::uint64_t>(7));
    EXPECT_EQ(s->spectrogram_column, 33u);
    EXPECT_EQ(s->loudness_display.smoothed_momentary, -10.0f);
    EXPECT_EQ(s->loudness_display.hold_timer_short_term_ms, 400.0f);
    EXPECT_EQ(s->levels_display.smoothed_peak[1], -6.0f);
    EXPECT_EQ(s->levels_display.hold_timer_ms[1], 150.0f);
    EXPECT_EQ(s->stereo_display.correlation, 0.5f);
    EXPECT_EQ(s->wave_history[2].max_left, column.max_left);
    EXPECT_NE(column.max_left, 0.0f);

    // The next update starts the histories from scratch.
    modules_update(*s, std::vector<StereoFrame>(300), snapshot_with(-20), false, 48000, 0);
    EXPECT_EQ(s->wave_filled, 1u);
    EXPECT_EQ(s->wave_acc.count, 44u);
    EXPECT_EQ(s->frames_seen, 300.0);
}

}  // namespace
}  // namespace ostrel

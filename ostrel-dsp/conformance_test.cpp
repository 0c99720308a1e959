// The measurements a loudness engineer checks a meter with: EBU Tech 3341
// (integrated loudness, true peak), EBU Tech 3342 (loudness range) and the
// K-weighting response, at 44.1, 48 and 96 kHz, in both storage modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ostrel-dsp/conformance_signals.hpp"
#include "ostrel-dsp/meter.hpp"

namespace ostrel {
namespace {

using test::Step;

// The sample rates that the rate-looped tests run over.
constexpr double kRates[] = {44100, 48000, 96000};

// histogram is passed to meter_new to choose the storage mode; name only labels failure messages.
struct Mode {
    const char* name;
    bool histogram;
};
// Exact mode keeps 200 s of gating blocks, more than the longest case.
constexpr Mode kModes[] = {{"histogram", true}, {"exact", false}};
// 2000 blocks against the 200 s stated above is 0.1 s per block. The longest cases run 100 s:
// 10+10+60+10+10 for Tech 3341 case 4 and five 20 s steps for Tech 3342 case 4.
constexpr std::size_t kExactHistory = 2000;

// steps are (peak dBFS, seconds) pairs. expected is in LUFS for integrated loudness and in LU for
// loudness range, and it passes within ±tol.
struct LoudnessCase {
    const char* name;
    std::vector<Step> steps;
    double expected;
    double tol;
};

// The loudness state of each mode after the sine steps.
std::vector<LoudnessState> measure(double rate, double freq, const std::vector<Step>& steps) {
    // One meter per entry of kModes, so the results come back indexed like kModes and its names
    // can label them.
    std::vector<MeterEngine> meters;
    for (const Mode& mode : kModes)
        meters.push_back(meter_new(mode.histogram, kExactHistory, rate));
    // Each chunk goes to every meter before the next chunk is made, so no test holds the whole
    // signal.
    test::sine_steps(rate, freq, steps, [&](const double* chunk, std::size_t frames) {
        for (MeterEngine& m : meters) test::feed(m, chunk, frames);
    });
    std::vector<LoudnessState> out;
    for (const MeterEngine& m : meters) out.push_back(m.loudness);
    return out;
}

TEST(Conformance, Tech3341IntegratedLoudness) {
    // Case 4 tests gating. The −72 dBFS parts lie below the −70 LUFS absolute gate, and the −36
    // parts lie 13 LU below the −23 level, beyond the 10 LU relative gate. Only the −23 part sets
    // the result.
    const LoudnessCase cases[] = {
        {"case 1", {{-23, 20}}, -23, 0.1},
        {"case 2", {{-33, 20}}, -33, 0.1},
        {"case 3", {{-36, 10}, {-23, 60}, {-36, 10}}, -23, 0.1},
        {"case 4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23, 0.1},
        {"case 5", {{-26, 20}, {-20, 20.1}, {-26, 20}}, -23, 0.1},
    };
    // Every case at every rate, with each mode checked on its own.
    for (double rate : kRates)
        for (const LoudnessCase& c : cases) {
            const std::vector<LoudnessState> s = measure(rate, 1000, c.steps);
            for (std::size_t i = 0; i < s.size(); ++i)
                EXPECT_NEAR(s[i].integrated, c.expected, c.tol)
                    << c.name << " at " << rate << " Hz, " << kModes[i].name;
        }
}

TEST(Conformance, Tech3342LoudnessRange) {
    // The expected range is the spread between the two levels in the steps, for example 20 and 30
    // dBFS giving 10 LU. Case 4 climbs from −50 to −20, an expected spread of 15 LU.
    const LoudnessCase cases[] = {
        {"case 1", {{-20, 20}, {-30, 20}}, 10, 1},
        {"case 2", {{-20, 20}, {-15, 20}}, 5, 1},
        {"case 3", {{-40, 20}, {-20, 20}}, 20, 1},
        {"case 4", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, 15, 1},
    };
    for (double rate : kRates)
        for (const LoudnessCase& c : cases) {
            const std::vector<LoudnessState> s = measure(rate, 1000, c.steps);
            for (std::size_t i = 0; i < s.size(); ++i)
                EXPECT_NEAR(s[i].loudness_range, c.expected, c.tol)
                    << c.name << " at " << rate << " Hz, " << kModes[i].name;
        }
}

// −20.000 LUFS sits on a bin edge, so the histogram's range is one bin wide.
TEST(Conformance, SteadyToneHasNoRange) {
    const std::vector<LoudnessState> states = measure(48000, 997, {{-20, 10}});
    for (std::size_t i = 0; i < states.size(); ++i) {
        const LoudnessState& s = states[i];
        EXPECT_NEAR(s.momentary, -20, 0.02) << kModes[i].name;
        EXPECT_NEAR(s.short_term, -20, 0.02) << kModes[i].name;
        EXPECT_NEAR(s.integrated, -20, 0.02) << kModes[i].name;
        EXPECT_NEAR(s.loudness_range, 0, 0.0101) << kModes[i].name;
    }
}

// EBU Tech 3341 cases 15 to 19: +0.2 / −0.4 dB around the expected dBTP.
TEST(Conformance, Tech3341TruePeak) {
    const struct {
        const char* name;
        // A period of 4 samples puts the tone at rate/4 whatever the rate, so the sample pattern
        // relative to the peaks stays the same at 44.1, 48 and 96 kHz.
        double period;  // in samples
        double phase_degrees;
        double amplitude;
        double expected_dbtp;
    } cases[] = {
        {"case 15: fs/4, 0 degrees", 4, 0, 0.5, -6},
        {"case 16: fs/4, 45 degrees", 4, 45, 0.5, -6},
        {"case 17: fs/6, 60 degrees", 6, 60, 0.5, -6},
        {"case 18: fs/8, 67.5 degrees", 8, 67.5, 0.5, -6},
        {"case 19: fs/4, 45 degrees, +3 dBTP", 4, 45, std::sqrt(2.0), 3},
    };
    for (double rate : kRates)
        for (const auto& c : cases) {
            // Histogram mode with no exact history, since only the true peak is read.
            MeterEngine m = meter_new(true, 0, rate);
            const auto tone = [&](std::size_t i) {
                const double phase = c.phase_degrees * std::numbers::pi / 180;
                return c.amplitude *
                       std::sin(2 * std::numbers::pi * static_cast<double>(i) / c.period + phase);
            };
            const auto frames = static_cast<std::size_t>(rate);
            // One second of tone in all. frames/10 frames go in before meter_reset_measurement and
            // the rest after it, and the sample index continues across the reset so the phase runs
            // on unbroken.
            for (std::size_t i = 0; i < frames / 10; ++i) meter_process_frame(m, tone(i), tone(i));
            meter_reset_measurement(m);
            for (std::size_t i = frames / 10; i < frames; ++i)
                meter_process_frame(m, tone(i), tone(i));
            // The check window is asymmetric around the expected value: at most 0.2 above it and
            // at most 0.4 below it.
            const double dbtp = meter_snapshot(m).true_peak_max;
            EXPECT_LE(dbtp, c.expected_dbtp + 0.2) << c.name << " at " << rate;
            EXPECT_GE(dbtp, c.expected_dbtp - 0.4) << c.name << " at " << rate;
        }
}

TEST(Conformance, KWeightingResponse) {
    const struct {
        double freq;
        double offset_lu;
    } cases[] = {{25, -11.08}, {100, -1.82}, {500, -0.65},
                 {1000, 0.01}, {2000, 2.38}, {10000, 3.35}};
    constexpr double kLevel = -20;
    for (double rate : kRates)
        for (const auto& c : cases)
            EXPECT_NEAR(measure(rate, c.freq, {{kLevel, 10}})[0].integrated, kLevel + c.offset_lu,
                        0.05)
                << c.freq << " Hz at " << rate << " Hz";
}

}  // namespace
}  // namespace ostrel

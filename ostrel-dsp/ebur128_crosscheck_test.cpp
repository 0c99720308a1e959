// The meter against libebur128 on the same audio: integrated loudness on
// tones and seeded noise, true peak on band-limited noise.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ostrel-dsp/conformance_signals.hpp"
#include "ostrel-dsp/meter.hpp"

namespace ostrel {
namespace {

using test::Step;

// libebur128's global integrated loudness and each channel's true peak, converted to decibels with
// level_db.
struct Reference {
    double integrated = 0;
    double true_peak_db[2] = {0, 0};
};

using Ebur128 = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

// A two-channel state with integrated and true-peak modes only. The deleter hands ebur128_destroy
// the pointer's address, as that call takes.
Ebur128 ebur128_new(double rate) {
    const int mode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK;
    return Ebur128(ebur128_init(2, static_cast<unsigned long>(rate), mode),
                   [](ebur128_state* p) { ebur128_destroy(&p); });
}

// A failed query is recorded as a test failure, but the function still returns whatever values
// were read.
Reference ebur128_result(ebur128_state* st) {
    Reference r;
    EXPECT_EQ(ebur128_loudness_global(st, &r.integrated), EBUR128_SUCCESS);
    for (unsigned c = 0; c < 2; ++c) {
        double peak = 0;
        EXPECT_EQ(ebur128_true_peak(st, c, &peak), EBUR128_SUCCESS);
        r.true_peak_db[c] = level_db(peak);
    }
    return r;
}

// libebur128, then the meter in histogram and in exact mode, on the same audio.
struct Measured {
    Reference ref;
    MeterEngine histogram;
    MeterEngine exact;
};

// `source` hands interleaved chunks to the sink it is given.
template <class Source>
Measured measure(double rate, Source source) {
    Ebur128 st = ebur128_new(rate);
    // The histogram meter keeps no exact history, and the exact meter keeps 2000 blocks.
    Measured m{{}, meter_new(true, 0, rate), meter_new(false, 2000, rate)};
    // Each chunk reaches libebur128 and both meters in turn before the source produces the next,
    // so all three see identical audio in the same order.
    source([&](const double* chunk, std::size_t frames) {
        EXPECT_EQ(ebur128_add_frames_double(st.get(), chunk, frames), EBUR128_SUCCESS);
        test::feed(m.histogram, chunk, frames);
        test::feed(m.exact, chunk, frames);
    });
    m.ref = ebur128_result(st.get());
    return m;
}

// Each step gets its own seed, counting up from the one given, so consecutive noise parts are not
// repeats. Its frame count truncates, whereas sine_steps rounds.
std::vector<double> noise_steps(double rate, const std::vector<Step>& steps, unsigned seed) {
    std::vector<double> out;
    for (const Step& s : steps) {
        const auto frames = static_cast<std::size_t>(s.seconds * rate);
        // Cutoff 0.45 × rate, near Nyquist. The step's level is converted to a linear RMS, for
        // example −20 dBFS giving 0.1.
        const std::vector<double> part =
            test::band_limited_noise(frames, 0.45, std::pow(10.0, s.dbfs / 20), seed++);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST(CrossCheck, IntegratedLoudness) {
    struct Case {
        const char* name;
        bool noise;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"3341 case 1", false, {{-23, 20}}},
        {"3341 case 3", false, {{-36, 10}, {-23, 60}, {-36, 10}}},
        {"3341 case 4", false, {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}},
        {"3341 case 5", false, {{-26, 20}, {-20, 20.1}, {-26, 20}}},
        {"steady noise", true, {{-20, 20}}},
        {"gated noise", true, {{-20, 10}, {-45, 10}, {-28, 10}, {-80, 5}, {-24, 10}}},
    };
    // Both modes must match libebur128 within 0.02 LU for every case at every rate.
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (const Case& c : cases) {
            const Measured m = measure(rate, [&](auto sink) {
                if (c.noise) {
                    // Noise is built whole with seed 7 and handed over as one chunk, which feed
                    // then splits into 960-frame blocks.
                    const std::vector<double> audio = noise_steps(rate, c.steps, 7);
                    sink(audio.data(), audio.size() / 2);
                } else {
                    test::sine_steps(rate, 1000, c.steps, sink);
                }
            });
            EXPECT_NEAR(m.histogram.loudness.integrated, m.ref.integrated, 0.02)
                << c.name << " at " << rate << " histogram";
            EXPECT_NEAR(m.exact.loudness.integrated, m.ref.integrated, 0.02)
                << c.name << " at " << rate << " exact";
        }
}

// Noise band-limited to 0.4 of the Nyquist frequency, where both
// interpolators are accurate; closer to Nyquist their different filters
// legitimately part by about 0.1 dB.
TEST(CrossCheck, TruePeakOnBandLimitedNoise) {
    // Only 44.1 and 48 kHz, with four seeds each.
    for (double rate : {44100.0, 48000.0})
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const std::vector<double> audio =
                test::band_limited_noise(static_cast<std::size_t>(5 * rate), 0.2, 0.15, seed);
            const Measured m =
                measure(rate, [&](auto sink) { sink(audio.data(), audio.size() / 2); });
            // Only the histogram meter's peaks are compared, each channel against libebur128's
            // within 0.05 dB.
            const MeterSnapshot s = meter_snapshot(m.histogram);
            EXPECT_NEAR(s.true_peak_max_left, m.ref.true_peak_db[0], 0.05) << rate << " " << seed;
            EXPECT_NEAR(s.true_peak_max_right, m.ref.true_peak_db[1], 0.05) << rate << " " << seed;
        }
}

}  // namespace
}  // namespace ostrel

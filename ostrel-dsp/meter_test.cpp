/*
 * Tests the stereo meter engine by feeding it synthetic frames through meter_process_frame or
 * meter_process_block. Readings come either from the snapshots queued in its 16-slot ring or from
 * meter_snapshot's live state. The helpers run, newest and sine build the signals and collect the
 * readings. stereo_fixture and snapshot_digest hash every queued snapshot so that each SIMD path
 * and block size can be compared bit for bit. The other cases cover window lengths after
 * meter_reset, snapshot cadence, decay constants, clip counting, non-finite input, and what
 * meter_reset_measurement keeps or restarts.
 */
#include "ostrel-dsp/meter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace ostrel {
namespace {

// Non-finite samples fed to the clip counter, the level filters and the path digests.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Feeds frames 0 to frames−1 one at a time; signal(i) returns frame i's left and right samples as
// a pair, so a test can index a formula by absolute frame.
template <class Signal>
void run(MeterEngine& m, std::size_t frames, Signal signal) {
    for (std::size_t i = 0; i < frames; ++i) {
        const auto [l, r] = signal(i);
        meter_process_frame(m, l, r);
    }
}

// The newest snapshot waiting in the ring; drains it.
MeterSnapshot newest(MeterEngine& m) {
    // Starts from the initial snapshot, so an empty ring yields silence readings rather than
    // nothing.
    MeterSnapshot last = initial_meter_snapshot();
    while (auto s = snapshot_ring_take(m.snapshots)) last = *s;
    return last;
}

// Sample i of a sine with the given peak amplitude; for example, amplitude 0.1 peaks at −20 dB and
// has an RMS of 0.1/√2, about −23.01 dB.
double sine(std::size_t i, double freq, double amplitude, double rate = 48000) {
    return amplitude * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / rate);
}

TEST(Meter, InitialSnapshotIsSilence) {
    const MeterSnapshot s = initial_meter_snapshot();
    for (float v :
         {s.true_peak_left, s.true_peak_right, s.rms_left, s.rms_right, s.sample_peak_left,
          s.sample_peak_right, s.true_peak_max_left, s.true_peak_max_right, s.true_peak_max,
          s.rms_mid, s.rms_side, s.peak_mid, s.peak_side})
        EXPECT_EQ(v, -120.0f);
    EXPECT_EQ(s.momentary, -INFINITY);
    EXPECT_EQ(s.integrated, -INFINITY);
    EXPECT_EQ(s.loudness_range, 0.0f);
    EXPECT_TRUE(std::isnan(s.plr));
    EXPECT_EQ(s.channels, 2);
    MeterEngine m = meter_new(true, 0, 48000);
    // meter_new fills every ring slot with silence, even the unread ones.
    for (const MeterSnapshot& slot : m.snapshots.slots) EXPECT_EQ(slot.rms_left, -120.0f);
}

TEST(Meter, WindowLengthsFollowTheRate) {
    const struct {
        double rate;
        std::size_t corr, block, snapshot;
    } cases[] = {{48000, 2400, 4800, 960}, {44100, 2205, 4410, 882}, {96000, 4800, 9600, 1920}};
    // One engine serves every case, so each reset must clear what the previous 1000 frames of 0.5
    // left behind, while the channel count set here must survive every reset.
    MeterEngine m = meter_new(true, 0, 48000);
    m.channels = 1;
    for (const auto& c : cases) {
        run(m, 1000, [](std::size_t) { return std::pair{0.5, 0.5}; });
        meter_reset(m, c.rate);
        EXPECT_EQ(m.corr_window, c.corr) << c.rate;
        EXPECT_EQ(m.loudness.block_len, c.block) << c.rate;
        EXPECT_EQ(m.snapshot_period, c.snapshot) << c.rate;
        EXPECT_EQ(m.snapshots.count, 0u);
        EXPECT_EQ(m.mean_square[0].value, 0.0);
        EXPECT_EQ(m.channels, 1);
    }
}

// At 48 kHz a snapshot is queued on every 960th frame: none after 959 frames, one after the 960th.
TEST(Meter, SnapshotCadence) {
    MeterEngine m = meter_new(true, 0, 48000);
    const auto silence = [](std::size_t) { return std::pair{0.0, 0.0}; };
    run(m, 959, silence);
    EXPECT_EQ(m.snapshots.count, 0u);
    run(m, 1, silence);
    EXPECT_EQ(m.snapshots.count, 1u);
    // 20 more periods make 21 snapshots, but the 16-slot ring keeps only the newest 16.
    run(m, 960 * 20, silence);
    EXPECT_EQ(m.snapshots.count, 16u);
}

// 17 pushes into 16 slots: the first push (overs_left 1) is dropped, the rest come out oldest
// first, and then the ring reports empty.
TEST(Meter, FullRingDropsTheOldest) {
    SnapshotRing ring;
    for (std::uint64_t i = 1; i <= 17; ++i) {
        MeterSnapshot s = initial_meter_snapshot();
        s.overs_left = i;
        snapshot_ring_push(ring, s);
    }
    EXPECT_EQ(ring.count, 16u);
    for (std::uint64_t i = 2; i <= 17; ++i) EXPECT_EQ(snapshot_ring_take(ring)->overs_left, i);
    EXPECT_FALSE(snapshot_ring_take(ring).has_value());
}

// One second of zeros: correlation reads 0 rather than ±1, and crest is NaN because there is no
// RMS to compare the peak with.
TEST(Meter, DigitalSilence) {
    MeterEngine m = meter_new(true, 0, 48000);
    run(m, 48000, [](std::size_t) { return std::pair{0.0, 0.0}; });
    const MeterSnapshot s = newest(m);
    for (float v : {s.true_peak_left, s.rms_left, s.rms_right, s.sample_peak_right, s.true_peak_max,
                    s.rms_mid, s.rms_side, s.peak_mid, s.peak_side})
        EXPECT_EQ(v, -120.0f);
    EXPECT_EQ(s.correlation, 0.0f);
    EXPECT_EQ(s.momentary, -INFINITY);
    EXPECT_EQ(s.short_term, -INFINITY);
    EXPECT_EQ(s.integrated, -INFINITY);
    EXPECT_EQ(s.loudness_range, 0.0f);
    EXPECT_TRUE(std::isnan(s.plr));
    EXPECT_TRUE(std::isnan(s.crest)) << "a crest over no RMS is none";
}

TEST(Meter, Correlation) {
    struct Case {
        const char* name;
        double (*left)(double);
        double (*right)(double);
        double expected;
    };
    // A 440 Hz sine at amplitude 0.5 in each channel pairing; a silent side still reads +1, and
    // full silence reads 0.
    const Case cases[] = {
        {"identical", [](double x) { return x; }, [](double x) { return x; }, 1},
        {"left only", [](double x) { return x; }, [](double) { return 0.0; }, 1},
        {"right only", [](double) { return 0.0; }, [](double x) { return x; }, 1},
        {"anti-phase", [](double x) { return x; }, [](double x) { return -x; }, -1},
        {"silence", [](double) { return 0.0; }, [](double) { return 0.0; }, 0},
    };
    for (const Case& c : cases) {
        MeterEngine m = meter_new(true, 0, 48000);
        // 2399 frames stop one short of the 2400-frame correlation window at 48 kHz, so the
        // reading still holds its start value.
        run(m, 2399, [&](std::size_t i) {
            const double x = sine(i, 440, 0.5);
            return std::pair{c.left(x), c.right(x)};
        });
        EXPECT_EQ(m.correlation, 0.0) << c.name << ": no window completed yet";
        // 2399 + 4801 = 7200 frames, three whole windows, so the newest snapshot carries a
        // completed correlation.
        run(m, 4801, [&](std::size_t i) {
            const double x = sine(i, 440, 0.5);
            return std::pair{c.left(x), c.right(x)};
        });
        EXPECT_NEAR(newest(m).correlation, c.expected, 1e-6) << c.name;
    }
}

TEST(Meter, AntiPhaseHasNoMid) {
    // L = −R cancels the mid signal entirely, which must land exactly on the floor, while the side
    // signal carries the whole level.
    MeterEngine m = meter_new(true, 0, 48000);
    run(m, 96000, [](std::size_t i) {
        const double x = sine(i, 1000, 0.1);
        return std::pair{x, -x};
    });
    const MeterSnapshot s = newest(m);
    EXPECT_EQ(s.rms_mid, -120.0f);
    EXPECT_EQ(s.peak_mid, -120.0f);
    EXPECT_NEAR(s.rms_side, s.rms_left, 1e-4);
    // At amplitude 0.1 the RMS is 20·log10(0.1/√2) ≈ −23.01 dB and the peak −20 dB, so the crest
    // is their difference, ≈ 3.01 dB.
    EXPECT_NEAR(s.rms_left, -23.01, 0.02);
    EXPECT_NEAR(s.sample_peak_left, -20.0, 0.01);
    EXPECT_NEAR(s.crest, 3.01, 0.02);
}

TEST(Meter, ClipCounts) {
    const struct {
        double sample;
        std::uint64_t counted;
    } cases[] = {{1.0, 1}, {-1.0, 1}, {0.9999999, 0}, {-0.9999999, 0},
                 {1.5, 1}, {kNan, 0}, {INFINITY, 1},  {-INFINITY, 1}};
    for (const auto& c : cases) {
        MeterEngine m = meter_new(true, 0, 48000);
        // The sample goes to the left in one frame and the right in the next, so each channel
        // counts it exactly once or not at all.
        meter_process_frame(m, c.sample, 0.0);
        meter_process_frame(m, 0.0, c.sample);
        EXPECT_EQ(m.overs_left, c.counted) << c.sample;
        EXPECT_EQ(m.overs_right, c.counted) << c.sample;
    }
}

TEST(Meter, SquareWaveOvershootsBetweenSamples) {
    MeterEngine m = meter_new(true, 0, 48000);
    // A square wave of period 100 frames (480 Hz) at ±1.0: every sample sits at 0 dBFS and is an
    // over, while the waveform between samples overshoots to about +2 dB true peak.
    run(m, 48000, [](std::size_t i) { return std::pair{i % 100 < 50 ? 1.0 : -1.0, 0.0}; });
    const MeterSnapshot s = newest(m);
    EXPECT_NEAR(s.sample_peak_left, 0.0f, 1e-3);
    EXPECT_NEAR(s.true_peak_max_left, 2.0, 0.1);
    EXPECT_EQ(s.true_peak_max, s.true_peak_max_left);
    // The silent right channel must not take on the left's maximum.
    EXPECT_EQ(s.true_peak_max_right, -120.0f);
    EXPECT_EQ(s.overs_left, 48000u);
}

TEST(Meter, ResetMeasurementKeepsTheLevelsRunning) {
    MeterEngine m = meter_new(true, 0, 48000);
    MeterEngine twin = meter_new(true, 0, 48000);
    const auto tone = [](std::size_t i) {
        // Sample 1000 becomes 1.0, giving one over and a true-peak max near 0 dB that the reset
        // must clear; the twin is never reset and gives the reference for readings the reset must
        // leave alone.
        const double x = i == 1000 ? 1.0 : sine(i, 1000, 0.1);
        return std::pair{x, x};
    };
    run(m, 48000, tone);
    run(twin, 48000, tone);
    const MeterSnapshot before = newest(m);
    ASSERT_EQ(before.overs_left, 1u);
    ASSERT_GT(before.true_peak_max, -1.0f);
    const std::size_t counter = m.snapshot_counter;

    meter_reset_measurement(m);
    // The snapshot cadence carries on across the measurement reset.
    EXPECT_EQ(m.snapshot_counter, counter);
    EXPECT_EQ(meter_snapshot(m).true_peak_max, -120.0f);
    const auto later = [&](std::size_t i) { return tone(48000 + i); };
    // After 960 frames of the 0.1 tone the maximum reflects only this tone, about −20 dB, and no
    // loudness reading exists yet.
    run(m, 960, later);
    run(twin, 960, later);
    const MeterSnapshot after = newest(m);
    const MeterSnapshot unreset = newest(twin);
    EXPECT_EQ(after.overs_left, 0u);
    EXPECT_NEAR(after.true_peak_max, -20.0, 0.2);
    EXPECT_EQ(after.momentary, -INFINITY);
    EXPECT_EQ(after.integrated, -INFINITY);
    // The live levels and correlation match the unreset twin exactly, so meter_reset_measurement
    // leaves their filters running.
    EXPECT_EQ(after.rms_left, unreset.rms_left);
    EXPECT_EQ(after.sample_peak_left, unreset.sample_peak_left);
    EXPECT_EQ(after.true_peak_left, unreset.true_peak_left);
    EXPECT_EQ(after.correlation, unreset.correlation);
    // After 960 + 4800 frames since the reset, momentary reads again at about −20 LUFS.
    run(m, 4800, [&](std::size_t i) { return tone(49000 + i); });
    EXPECT_NEAR(newest(m).momentary, -20.0, 0.05);
}

// One NaN or infinite sample breaks the filters and averages for good; Reset
// Measurement restarts them, so the meter reads again, while the channel the
// sample never touched runs on exactly as if nothing had happened.
TEST(Meter, ResetMeasurementRestartsWhatABadSampleBroke) {
    const auto tone = [](std::size_t i) {
        // Left and right are different tones, so a bad left sample can be checked against an
        // untouched right channel.
        return std::pair{sine(i, 1000, 0.1), sine(i, 500, 0.2)};
    };
    for (double bad : {kNan, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        MeterEngine m = meter_new(true, 0, 48000);
        MeterEngine twin = meter_new(true, 0, 48000);
        run(m, 24000, tone);
        run(twin, 24000, tone);
        // Only m gets the bad left sample at frame 24000; the twin gets the real one, and both
        // engines see identical frames before and after.
        meter_process_frame(m, bad, tone(24000).second);
        meter_process_frame(twin, tone(24000).first, tone(24000).second);
        const auto later = [&](std::size_t i) { return tone(24001 + i); };
        run(m, 4800, later);
        run(twin, 4800, later);
        // The left mean square is still non-finite 4800 frames later, showing the damage lasts
        // until a reset.
        ASSERT_FALSE(std::isfinite(m.mean_square[0].value));

        meter_reset_measurement(m);
        // The twin is reset as well, so integrated loudness and the maxima restart at the same
        // frame in both engines.
        meter_reset_measurement(twin);
        const auto after = [&](std::size_t i) { return tone(28801 + i); };
        // 96000 frames is 2 s at 48 kHz, long enough for m's restarted left average to settle near
        // the twin's.
        run(m, 96000, after);
        run(twin, 96000, after);
        const MeterSnapshot s = newest(m);
        const MeterSnapshot t = newest(twin);
        for (float v : {s.true_peak_left,
                        s.true_peak_right,
                        s.rms_left,
                        s.rms_right,
                        s.sample_peak_left,
                        s.sample_peak_right,
                        s.momentary,
                        s.short_term,
                        s.integrated,
                        s.loudness_range,
                        s.true_peak_max_left,
                        s.true_peak_max_right,
                        s.true_peak_max,
                        s.rms_mid,
                        s.rms_side,
                        s.peak_mid,
                        s.peak_side,
                        s.crest,
                        s.plr,
                        s.correlation})
            EXPECT_TRUE(std::isfinite(v)) << v;
        // The restarted average has settled after 2 s.
        EXPECT_NEAR(s.rms_left, t.rms_left, 0.01);
        EXPECT_NEAR(s.integrated, t.integrated, 0.05);
        // The right channel must match the twin bit for bit, since the bad sample touched only the
        // left.
        EXPECT_EQ(s.rms_right, t.rms_right);
        EXPECT_EQ(s.sample_peak_right, t.sample_peak_right);
        EXPECT_EQ(s.true_peak_right, t.true_peak_right);
        EXPECT_EQ(s.true_peak_max_right, t.true_peak_max_right);
    }
}

// The holds fall by 1/e every 400 ms and the mean squares every 300 ms, at
// whatever rate the engine was set up for.
TEST(Meter, DecayTimeConstants) {
    // 20·log10(e) ≈ 8.686 dB is the fall of an amplitude that drops by 1/e; a mean square falling
    // by 1/e lowers its dB reading by half that, ≈ 4.343 dB.
    const double neper_db = 20 * std::log10(std::exp(1.0));
    for (double rate : {44100.0, 48000.0}) {
        // The engine is built at 48 kHz and then reset to each rate, so the constants must follow
        // meter_reset's rate.
        MeterEngine m = meter_new(true, 0, 48000);
        meter_reset(m, rate);
        run(m, static_cast<std::size_t>(rate / 10), [&](std::size_t i) {
            const double x = sine(i, 1000, 1, rate);
            return std::pair{0.5 * x, 0.2 * x};
        });
        const auto silence = [](std::size_t) { return std::pair{0.0, 0.0}; };
        run(m, 100, silence);
        const MeterSnapshot a = meter_snapshot(m);
        // 0.3 s of silence lies between a and b for the mean squares; 0.1 s more makes 0.4 s
        // between a and c for the holds.
        run(m, static_cast<std::size_t>(0.3 * rate), silence);
        const MeterSnapshot b = meter_snapshot(m);
        run(m, static_cast<std::size_t>(0.1 * rate), silence);
        const MeterSnapshot c = meter_snapshot(m);
        const struct {
            const char* name;
            float MeterSnapshot::*field;
            const MeterSnapshot& later;
            double fall_db;
        } cases[] = {
            {"true_peak_left", &MeterSnapshot::true_peak_left, c, neper_db},
            {"true_peak_right", &MeterSnapshot::true_peak_right, c, neper_db},
            {"sample_peak_left", &MeterSnapshot::sample_peak_left, c, neper_db},
            {"sample_peak_right", &MeterSnapshot::sample_peak_right, c, neper_db},
            {"peak_mid", &MeterSnapshot::peak_mid, c, neper_db},
            {"peak_side", &MeterSnapshot::peak_side, c, neper_db},
            {"rms_left", &MeterSnapshot::rms_left, b, neper_db / 2},
            {"rms_right", &MeterSnapshot::rms_right, b, neper_db / 2},
            {"rms_mid", &MeterSnapshot::rms_mid, b, neper_db / 2},
            {"rms_side", &MeterSnapshot::rms_side, b, neper_db / 2},
        };
        for (const auto& k : cases) {
            // The fall is measured on a real level, well clear of the −120 dB floor that would cut
            // it short.
            ASSERT_GT(a.*k.field, -60.0f) << k.name;
            EXPECT_NEAR(a.*k.field - k.later.*k.field, k.fall_db, 2e-3) << k.name << " at " << rate;
        }
    }
}

// meter_reset forgets every filter, hold, average, detector history and
// window: a block of silence afterwards reads exactly the initial snapshot.
// Every field but `channels` as the initial snapshot has it.
void expect_initial_readings(const MeterSnapshot& s, const char* when) {
    // Fields are compared as bit patterns, so −∞, the crest NaN and the sign of zero must match
    // the initial snapshot exactly; plr is only checked to be some NaN.
    const MeterSnapshot expected = initial_meter_snapshot();
    EXPECT_EQ(s.overs_left, 0u) << when;
    EXPECT_EQ(s.overs_right, 0u) << when;
    const float MeterSnapshot::*fields[] = {
        &MeterSnapshot::true_peak_left,     &MeterSnapshot::true_peak_right,
        &MeterSnapshot::rms_left,           &MeterSnapshot::rms_right,
        &MeterSnapshot::sample_peak_left,   &MeterSnapshot::sample_peak_right,
        &MeterSnapshot::momentary,          &MeterSnapshot::short_term,
        &MeterSnapshot::integrated,         &MeterSnapshot::loudness_range,
        &MeterSnapshot::true_peak_max_left, &MeterSnapshot::true_peak_max_right,
        &MeterSnapshot::true_peak_max,      &MeterSnapshot::rms_mid,
        &MeterSnapshot::rms_side,           &MeterSnapshot::peak_mid,
        &MeterSnapshot::peak_side,          &MeterSnapshot::crest,
        &MeterSnapshot::correlation};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.*fields[i]),
                  std::bit_cast<std::uint32_t>(expected.*fields[i]))
            << when << ", field " << i;
    EXPECT_TRUE(std::isnan(s.plr)) << when;
}

// meter_reset forgets every filter, hold, average, detector history and
// window: right after it, and after a block of silence, the meter reads the
// initial snapshot; the channel count stays.
TEST(Meter, ResetForgetsThePast) {
    MeterEngine m = meter_new(true, 0, 48000);
    m.channels = 1;
    // A 60 Hz sine with full-scale spikes every 977 frames, on a one-channel engine, leaves every
    // state non-trivial before the reset to 44100 Hz.
    run(m, 30000, [](std::size_t i) {
        const double x = i % 977 == 0 ? 1.0 : sine(i, 60, 0.8);
        return std::pair{x, 0.5 * x};
    });
    meter_reset(m, 44100);
    EXPECT_EQ(m.snapshots.count, 0u);
    expect_initial_readings(meter_snapshot(m), "right after the reset");
    run(m, 4410, [](std::size_t) { return std::pair{0.0, 0.0}; });
    // 4410 frames at 44100 Hz are five 882-frame snapshot periods.
    EXPECT_EQ(m.snapshots.count, 5u);
    const MeterSnapshot s = newest(m);
    expect_initial_readings(s, "after a block of silence");
    EXPECT_EQ(s.channels, 1);
}

TEST(Meter, PeakToLoudnessRatio) {
    MeterEngine m = meter_new(true, 0, 48000);
    // A 997 Hz sine at 0.1 on both channels; PLR is the true-peak max minus the integrated
    // loudness, and for this tone they lie within 0.1 dB of each other.
    run(m, 48000, [](std::size_t i) {
        const double x = sine(i, 997, 0.1);
        return std::pair{x, x};
    });
    const MeterSnapshot s = newest(m);
    ASSERT_TRUE(std::isfinite(s.integrated));
    EXPECT_NEAR(s.plr, s.true_peak_max - s.integrated, 1e-4);
    EXPECT_NEAR(s.plr, 0.0, 0.1);
}

// 5 s of a −20 dBFS tone, then digital silence: the peak's 400 ms decay
// falls faster in dB than the 300 ms RMS, yet no snapshot's crest is below
// 0 dB; once the peak reads below the RMS, the crest is none.
TEST(Meter, CrestIsNeverBelowZeroAfterAToneStops) {
    MeterEngine m = meter_new(true, 0, 48000);
    std::vector<float> crests;
    std::size_t at = 0;
    const auto feed = [&](double seconds, double amplitude) {
        // Snapshots are drained after every chunk of at most 4800 frames, which queues at most
        // five, so the 16-slot ring never drops one and crests holds every snapshot in order.
        for (std::size_t end = at + static_cast<std::size_t>(seconds * 48000); at < end;) {
            const std::size_t chunk = std::min<std::size_t>(4800, end - at);
            run(m, chunk, [&](std::size_t i) {
                const double x = sine(at + i, 997, amplitude);
                return std::pair{x, x};
            });
            at += chunk;
            while (auto s = snapshot_ring_take(m.snapshots)) crests.push_back(s->crest);
        }
    };
    feed(5, 0.1);
    EXPECT_NEAR(crests.back(), 3.01, 0.02) << "the tone's own crest";
    const std::size_t tone_snapshots = crests.size();
    feed(10, 0);
    const auto below = std::ranges::find_if(crests, [](float c) { return c < 0; });
    // The message dereferences below only when the check fails, that is, when a negative crest was
    // found.
    EXPECT_EQ(below, crests.end()) << "crest " << *below << " at snapshot "
                                   << below - crests.begin() << " of " << tone_snapshots;
    // 50 snapshots of 960 frames each reach one second into the silence.
    EXPECT_TRUE(std::isnan(crests[tone_snapshots + 50])) << "a second into the silence";
}

// The live histogram counts what the exact gating, the file road's, counts,
// up to the loudest samples a 32-bit float holds: a square wave stepping
// between two levels 3 dB apart every 5 s reads the same integrated loudness
// and loudness range in both modes at every level.
TEST(Meter, HistogramCountsWhatTheExactGatingCountsAtEveryLevel) {
    // At 8000 Hz a step is 40000 frames (5 s) and the run is 240000 frames (30 s); the square's
    // 40-frame half period gives 100 Hz.
    constexpr double kRate = 8000;
    constexpr std::size_t kStep = 5 * 8000, kFrames = 6 * kStep;
    // The louder step's peak in dBFS. This square reads S +1.8 LUFS at full
    // scale, so +3.1 and +3.3 dBFS lie either side of +5 LUFS.
    const double louder_dbfs[] = {-30, 0, 3.1, 3.3, 5, 20, 100, 600, 20 * std::log10(FLT_MAX)};
    for (double dbfs : louder_dbfs) {
        // The level is capped at FLT_MAX so that the last case still fits a float sample.
        const double peak = std::min(std::pow(10.0, dbfs / 20), double{FLT_MAX});
        std::vector<float> audio(kFrames);
        for (std::size_t i = 0; i < kFrames; ++i) {
            // Even steps play at peak and odd steps at peak/√2, 3 dB lower, so the loudness range
            // should read about 3 LU.
            const double a = (i / kStep) % 2 == 0 ? peak : peak / std::numbers::sqrt2;
            audio[i] = static_cast<float>((i / 40) % 2 == 0 ? a : -a);
        }
        MeterEngine hist = meter_new(true, 0, kRate);
        // The exact-gating engine gets kFrames/800 + 1 = 301 as its second argument, one more than
        // the number of 800-frame blocks fed.
        MeterEngine exact = meter_new(false, kFrames / 800 + 1, kRate);
        for (MeterEngine* m : {&hist, &exact})
            for (std::size_t at = 0; at < kFrames; at += 800) {
                const std::span<const float> block(audio.data() + at, 800);
                // The same block feeds both channels.
                meter_process_block(*m, block, block);
            }
        const LoudnessState& h = hist.loudness;
        const LoudnessState& x = exact.loudness;
        EXPECT_NEAR(x.loudness_range, 3.0, 0.1) << dbfs << " dBFS";
        EXPECT_NEAR(h.loudness_range, x.loudness_range, 0.01) << dbfs << " dBFS";
        EXPECT_NEAR(h.integrated, x.integrated, 0.01) << dbfs << " dBFS";
    }
}

// NaN samples neither crash nor poison the holds; levels fed NaN read −120.
TEST(Meter, NotANumberSamples) {
    MeterEngine m = meter_new(true, 0, 48000);
    // 4800 frames of a 0.5 sine and then 4800 frames of NaN on the left, while the right holds a
    // steady 0.25 throughout.
    run(m, 4800, [](std::size_t i) { return std::pair{sine(i, 1000, 0.5), 0.25}; });
    run(m, 4800, [](std::size_t) { return std::pair{kNan, 0.25}; });
    const MeterSnapshot s = newest(m);
    EXPECT_EQ(s.rms_left, -120.0f);
    EXPECT_NEAR(s.sample_peak_right, level_db(0.25), 1e-3);
    EXPECT_FALSE(std::isnan(s.sample_peak_left));
    EXPECT_FALSE(std::isnan(s.true_peak_left));
    // The left true-peak max keeps the sine's level from before the NaN run, level_db(0.5) ≈ −6.02
    // dB, and NaN adds no overs.
    EXPECT_NEAR(s.true_peak_max_left, level_db(0.5), 0.1);
    EXPECT_EQ(m.overs_left, 0u);
}

// Three seconds at 44.1 kHz of a sine under noise on the left, and on the
// right clipped bursts and the left inverted: every event (block, window,
// snapshot) falls at another offset within the blocks fed.
struct Fixture {
    std::vector<float> left, right;
};

Fixture stereo_fixture() {
    // 132300 frames, 3 s at 44.1 kHz.
    Fixture f;
    std::uint32_t seed = 1;
    for (int i = 0; i < 44100 * 3; ++i) {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // Reinterpreted as signed and scaled by 2^31, the noise lies in [−1, 1).
        const float noise = static_cast<float>(static_cast<std::int32_t>(seed) / 2147483648.0);
        const float l = static_cast<float>(0.7 * std::sin(i * 0.05)) + 0.3f * noise;
        f.left.push_back(l);
        // The first 300 of every 5000 frames are a 1.25 burst above full scale; the rest is the
        // left inverted and halved.
        f.right.push_back(i % 5000 < 300 ? 1.25f : -0.5f * l);
    }
    return f;
}

// FNV-1a over the bytes of every snapshot the meter queues.
std::uint64_t snapshot_digest(const Fixture& f, SimdPath path, std::size_t block) {
    // Only the SIMD path and block size vary between calls; block 1 goes through
    // meter_process_frame, any other size through meter_process_block, with a shorter last block.
    MeterEngine m = meter_new(true, 0, 44100);
    m.simd_path = path;
    std::uint64_t h = 1469598103934665603u;
    const std::span<const float> left(f.left), right(f.right);
    for (std::size_t i = 0; i < left.size(); i += block) {
        const std::size_t n = std::min(block, left.size() - i);
        if (block == 1)
            meter_process_frame(m, left[i], right[i]);
        else
            meter_process_block(m, left.subspan(i, n), right.subspan(i, n));
        // The ring is drained after every block; the largest block, 4410 frames, queues five
        // snapshots, within the 16 slots, so no snapshot is lost before hashing.
        while (const auto s = snapshot_ring_take(m.snapshots)) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&*s);
            for (std::size_t b = 0; b < sizeof *s; ++b) h = (h ^ bytes[b]) * 1099511628211u;
        }
    }
    return h;
}

// The snapshots are those of the plain one-sample-at-a-time meter this one
// replaced, bit for bit, on every path and however the frames come.
TEST(Meter, EveryPathAndBlockSizeGivesTheScalarMetersBits) {
    // The digest that every path and block size must reproduce.
    constexpr std::uint64_t kScalarMeter = 0x712143982673e087;
    const Fixture f = stereo_fixture();
    // Sizes such as 64, 256 and 1000 divide neither the 882-frame snapshot period nor the
    // 4410-frame loudness block, so these events fall mid-block.
    for (const SimdPath path : simd_paths_of_cpu())
        for (const std::size_t block : {1, 7, 64, 256, 1000, 4410})
            EXPECT_EQ(snapshot_digest(f, path, block), kScalarMeter)
                << simd_path_name(path) << ", blocks of " << block;
}

// NaN and infinite samples travel the same way on every path, also in mono
// (one channel fed twice).
TEST(Meter, PathsAgreeOnNonFiniteInput) {
    Fixture f = stereo_fixture();
    // The left gets a NaN at frame 1000 and +∞ at frame 20000, and the right becomes a copy of the
    // left.
    f.left[1000] = static_cast<float>(kNan);
    f.left[20000] = static_cast<float>(kInf);
    f.right = f.left;
    // The reference is the baseline path fed frame by frame; each path is then fed 441-frame
    // blocks.
    const std::uint64_t expected = snapshot_digest(f, SimdPath::Baseline, 1);
    for (const SimdPath path : simd_paths_of_cpu())
        EXPECT_EQ(snapshot_digest(f, path, 441), expected) << simd_path_name(path);
}

TEST(Meter, LevelDb) {
    const struct {
        double x, db;
    } cases[] = {{1, 0},       {0.1, -20},   {0, -120},    {-1, -120},    {kNan, -120},
                 {1e-9, -120}, {1e-6, -120}, {1e-5, -100}, {1e-300, -120}};
    for (const auto& c : cases) EXPECT_NEAR(level_db(c.x), c.db, 1e-9) << c.x;
}

}  // namespace
}  // namespace ostrel

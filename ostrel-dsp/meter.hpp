#pragma once
// The stereo meter: per sample pair it updates clip counts, 4× true peak with
// maxima and decaying holds, decaying sample, mid and side peaks, 300 ms RMS
// of left, right, mid and side, 50 ms stereo correlation and BS.1770
// loudness; every 20 ms of audio it pushes a MeterSnapshot into its ring.
//
// Audio callback thread only. meter_new allocates everything; the other
// functions allocate nothing, take no lock and make no system call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ostrel-dsp/k_weighting.hpp"
#include "ostrel-dsp/level_db.hpp"
#include "ostrel-dsp/loudness.hpp"
#include "ostrel-dsp/simd_path.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-dsp/true_peak.hpp"

namespace ostrel {

// Follows new peaks at once, otherwise falls by `coefficient` per sample.
struct PeakDecay {
    double value = 0;  // linear amplitude
    double coefficient = 0;
};

// Exponential running mean of squares.
struct MeanSquare {
    double value = 0;
    double coefficient = 0;
};

// The two-element arrays hold left then right.
struct MeterEngine {
    double sample_rate = 0;
    std::array<KWeighting, 2> k_weighting;
    LoudnessState loudness;
    std::array<TruePeakDetector, 2> true_peak;
    double true_peak_max_left = 0;
    double true_peak_max_right = 0;
    std::array<PeakDecay, 2> true_peak_hold;
    std::array<PeakDecay, 2> sample_peak;
    PeakDecay mid_peak;
    PeakDecay side_peak;
    std::array<MeanSquare, 4> mean_square;  // left, right, mid, side
    std::uint64_t overs_left = 0;
    std::uint64_t overs_right = 0;
    std::size_t corr_window = 1;
    std::size_t corr_count = 0;
    double sum_lr = 0;
    double sum_ll = 0;
    double sum_rr = 0;
    double correlation = 0;
    std::size_t snapshot_period = 1;
    std::size_t snapshot_counter = 0;
    SnapshotRing snapshots;
    // Analysed channel count (1 or 2), set by the feeder before each block.
    std::uint8_t channels = 2;
    // The instruction set meter_process_frame runs on; meter_new picks the
    // CPU's widest.
    SimdPath simd_path = SimdPath::Baseline;
};

// A new engine at `sample_rate`; history_len only matters in exact mode.
MeterEngine meter_new(bool histogram_mode, std::size_t history_len, double sample_rate);

// Set up for a new rate: filters, smoothing, window lengths, and a cleared
// measurement. The snapshot ring is emptied; `channels` stays.
void meter_reset(MeterEngine& m, double sample_rate) noexcept;

// One sample pair; mono input is fed as (x, x).
void meter_process_frame(MeterEngine& m, double left, double right) noexcept;

// meter_process_frame for each frame of a block, with the same results; the
// frames beyond the shorter channel are left out. Mono input passes one
// channel twice.
void meter_process_block(MeterEngine& m, std::span<const float> left,
                         std::span<const float> right) noexcept;
void meter_process_block(MeterEngine& m, std::span<const double> left,
                         std::span<const double> right) noexcept;

// The current readings in dB and LUFS.
MeterSnapshot meter_snapshot(const MeterEngine& m) noexcept;

// The user's "Reset Measurement": loudness, true-peak maxima and clip counts
// start again; levels, holds, RMS, correlation and snapshot timing run on.
// Only a filter, average, hold or window that a NaN or infinite sample left
// not finite starts again from silence.
void meter_reset_measurement(MeterEngine& m) noexcept;

}  // namespace ostrel

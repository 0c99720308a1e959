#include "ostrel-dsp/meter.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "ostrel-dsp/lanes.hpp"
#include "ostrel-dsp/simd_path.hpp"
#include "ostrel-dsp/window_length.hpp"

namespace ostrel {

namespace {

constexpr std::size_t kLeft = 0, kRight = 1, kMid = 2, kSide = 3;

double rms_db(const MeanSquare& m) noexcept {
    return m.value > 0 ? level_db(std::sqrt(m.value)) : -120.0;
}

void close_correlation_window(MeterEngine& m) noexcept {
    const double p = m.sum_ll * m.sum_rr;
    if (p > 0) {
        m.correlation = m.sum_lr / std::sqrt(p);
    } else {
        // Both silent reads 0; one channel silent reads fully correlated.
        m.correlation = m.sum_ll == 0 && m.sum_rr == 0 ? 0 : 1;
    }
    m.corr_count = 0;
    m.sum_lr = m.sum_ll = m.sum_rr = 0;
}

// A NaN or infinite sample leaves the filters, averages and holds not
// finite for good, since each feeds back on itself. Reset Measurement
// restarts such a state, and only such a state.
void restart_if_broken(Biquad& f) noexcept {
    if (!std::isfinite(f.s1) || !std::isfinite(f.s2)) f.s1 = f.s2 = 0;
}

void restart_if_broken(double& value) noexcept {
    if (!std::isfinite(value)) value = 0;
}

void restart_if_broken(TruePeakDetector& d) noexcept {
    const auto finite = [](double x) { return std::isfinite(x); };
    if (!std::all_of(std::begin(d.history), std::end(d.history), finite)) true_peak_clear(d);
}

void restart_broken_state(MeterEngine& m) noexcept {
    for (KWeighting& k : m.k_weighting) {
        restart_if_broken(k.shelf);
        restart_if_broken(k.high_pass);
    }
    for (TruePeakDetector& d : m.true_peak) restart_if_broken(d);
    for (MeanSquare& a : m.mean_square) restart_if_broken(a.value);
    for (PeakDecay* p : {&m.true_peak_hold[kLeft], &m.true_peak_hold[kRight], &m.sample_peak[kLeft],
                         &m.sample_peak[kRight], &m.mid_peak, &m.side_peak})
        restart_if_broken(p->value);
    if (!std::isfinite(m.sum_lr) || !std::isfinite(m.sum_ll) || !std::isfinite(m.sum_rr)) {
        m.corr_count = 0;
        m.sum_lr = m.sum_ll = m.sum_rr = 0;
    }
    restart_if_broken(m.correlation);
}

}  // namespace

MeterEngine meter_new(bool histogram_mode, std::size_t history_len, double sample_rate) {
    MeterEngine m;
    m.loudness = loudness_state_new(histogram_mode, history_len, sample_rate);
    m.true_peak = {true_peak_new(), true_peak_new()};
    m.snapshots.slots.fill(initial_meter_snapshot());
    m.snapshots.read_index = 0;
    m.channels = 2;
    m.simd_path = simd_path_of_cpu();
    meter_reset(m, sample_rate);
    return m;
}

void meter_reset(MeterEngine& m, double fs) noexcept {
    m.sample_rate = fs;
    m.k_weighting = {k_weighting_design(fs), k_weighting_design(fs)};

    const double ms_coefficient = 1 - std::exp(-1 / (0.3 * fs));
    for (MeanSquare& a : m.mean_square) a = MeanSquare{0, ms_coefficient};
    const PeakDecay peak{0, std::exp(-1 / (0.4 * fs))};
    m.true_peak_hold = {peak, peak};
    m.sample_peak = {peak, peak};
    m.mid_peak = m.side_peak = peak;

    m.corr_window = window_length(0.05, fs);
    m.corr_count = 0;
    m.sum_lr = m.sum_ll = m.sum_rr = 0;
    m.correlation = 0;

    loudness_reconfigure(m.loudness, fs);
    for (TruePeakDetector& d : m.true_peak) true_peak_clear(d);
    m.true_peak_max_left = m.true_peak_max_right = 0;
    m.overs_left = m.overs_right = 0;

    m.snapshot_period = window_length(0.02, fs);
    m.snapshot_counter = 0;
    m.snapshots.count = 0;
}

namespace {

// The readings that run on from frame to frame, in lanes, for the frames
// between two events (a closed loudness block or correlation window, a
// snapshot): loaded from the engine before them and stored after.
struct RunningLanes {
    // Left and right, then mid and side: the mean squares and the sample peaks.
    Lanes2 mean_square[2];
    Lanes2 mean_square_coefficient[2];
    Lanes2 peak[2];
    Lanes2 peak_coefficient[2];
    Lanes2 true_peak_hold;
    Lanes2 true_peak_hold_coefficient;
    Lanes2 true_peak_max;
    Lanes2 k_sum;  // the open loudness block's sums
    double sum_lr;
    Lanes2 sum_squares;  // L², R²
};

void load_running(const MeterEngine& m, RunningLanes& r) noexcept {
    const auto& ms = m.mean_square;
    r.mean_square[0] = Lanes2{ms[kLeft].value, ms[kRight].value};
    r.mean_square[1] = Lanes2{ms[kMid].value, ms[kSide].value};
    r.mean_square_coefficient[0] = Lanes2{ms[kLeft].coefficient, ms[kRight].coefficient};
    r.mean_square_coefficient[1] = Lanes2{ms[kMid].coefficient, ms[kSide].coefficient};
    const auto& sp = m.sample_peak;
    r.peak[0] = Lanes2{sp[kLeft].value, sp[kRight].value};
    r.peak[1] = Lanes2{m.mid_peak.value, m.side_peak.value};
    r.peak_coefficient[0] = Lanes2{sp[kLeft].coefficient, sp[kRight].coefficient};
    r.peak_coefficient[1] = Lanes2{m.mid_peak.coefficient, m.side_peak.coefficient};
    const auto& hold = m.true_peak_hold;
    r.true_peak_hold = Lanes2{hold[kLeft].value, hold[kRight].value};
    r.true_peak_hold_coefficient = Lanes2{hold[kLeft].coefficient, hold[kRight].coefficient};
    r.true_peak_max = Lanes2{m.true_peak_max_left, m.true_peak_max_right};
    r.k_sum = Lanes2{m.loudness.block_sum_left, m.loudness.block_sum_right};
    r.sum_lr = m.sum_lr;
    r.sum_squares = Lanes2{m.sum_ll, m.sum_rr};
}

void store_running(MeterEngine& m, const RunningLanes& r) noexcept {
    m.mean_square[kLeft].value = r.mean_square[0][0];
    m.mean_square[kRight].value = r.mean_square[0][1];
    m.mean_square[kMid].value = r.mean_square[1][0];
    m.mean_square[kSide].value = r.mean_square[1][1];
    m.sample_peak[kLeft].value = r.peak[0][0];
    m.sample_peak[kRight].value = r.peak[0][1];
    m.mid_peak.value = r.peak[1][0];
    m.side_peak.value = r.peak[1][1];
    m.true_peak_hold[kLeft].value = r.true_peak_hold[0];
    m.true_peak_hold[kRight].value = r.true_peak_hold[1];
    m.true_peak_max_left = r.true_peak_max[0];
    m.true_peak_max_right = r.true_peak_max[1];
    m.loudness.block_sum_left = r.k_sum[0];
    m.loudness.block_sum_right = r.k_sum[1];
    m.sum_lr = r.sum_lr;
    m.sum_ll = r.sum_squares[0];
    m.sum_rr = r.sum_squares[1];
}

// Frames until the next event, at least 1.
std::size_t frames_to_event(const MeterEngine& m) noexcept {
    const auto left = [](std::size_t count, std::size_t limit) {
        return count < limit ? limit - count : 1;
    };
    return std::min({left(m.loudness.block_count, m.loudness.block_len),
                     left(m.corr_count, m.corr_window),
                     left(m.snapshot_counter, m.snapshot_period)});
}

// True peaks and K-weighted values of each frame, which depend only on their
// own filters' past and so are worked out a block at a time.
struct FilterOutputs {
    double tp[2][kTruePeakBlock];
    double k[2][kTruePeakBlock];
};

// Every step of `n` frames up to their events, which must not fall inside.
template <class Sample>
inline void run_frames(MeterEngine& m, const Sample* left, const Sample* right,
                       const FilterOutputs& f, std::size_t first, std::size_t n) noexcept {
    RunningLanes r;
    load_running(m, r);
    // Two passes over the frames, each with few enough values in flight to
    // keep them all in registers on every path.
    for (std::size_t i = first; i < first + n; ++i) {
        const Lanes2 tp = {f.tp[kLeft][i], f.tp[kRight][i]};
        r.true_peak_max = tp > r.true_peak_max ? tp : r.true_peak_max;
        r.true_peak_hold =
            r.true_peak_hold < tp ? tp : r.true_peak_hold * r.true_peak_hold_coefficient;
        const Lanes2 k = {f.k[kLeft][i], f.k[kRight][i]};
        r.k_sum += k * k;
    }
    std::uint64_t overs_left = m.overs_left;
    std::uint64_t overs_right = m.overs_right;
    for (std::size_t i = first; i < first + n; ++i) {
        const double l = left[i];
        const double rt = right[i];
        overs_left += std::fabs(l) >= 1.0;
        overs_right += std::fabs(rt) >= 1.0;

        const Lanes2 x[2] = {{l, rt}, {(l + rt) * 0.5, (l - rt) * 0.5}};
        for (std::size_t j = 0; j < 2; ++j) {
            r.mean_square[j] += (x[j] * x[j] - r.mean_square[j]) * r.mean_square_coefficient[j];
            const Lanes2 a = lanes_abs(x[j]);
            r.peak[j] = r.peak[j] < a ? a : r.peak[j] * r.peak_coefficient[j];
        }

        r.sum_lr += l * rt;
        r.sum_squares += x[0] * x[0];
    }
    m.overs_left = overs_left;
    m.overs_right = overs_right;
    store_running(m, r);
    m.loudness.block_count += n;
    m.corr_count += n;
    m.snapshot_counter += n;
}

// The events of the frame just run, in the order the frame's steps reach them.
void close_events(MeterEngine& m) noexcept {
    if (m.loudness.block_count >= m.loudness.block_len) loudness_finish_block(m.loudness);
    if (m.corr_count >= m.corr_window) close_correlation_window(m);
    if (m.snapshot_counter >= m.snapshot_period) {
        m.snapshot_counter = 0;
        snapshot_ring_push(m.snapshots, meter_snapshot(m));
    }
}

template <class Sample>
inline void process_frames(MeterEngine& m, const Sample* left, const Sample* right,
                           std::size_t n) noexcept {
    FilterOutputs f;
    for (std::size_t start = 0; start < n; start += kTruePeakBlock) {
        const std::size_t len = std::min(kTruePeakBlock, n - start);
        const Sample* l = left + start;
        const Sample* r = right + start;
        true_peak_process_block(m.true_peak[kLeft], l, len, f.tp[kLeft]);
        true_peak_process_block(m.true_peak[kRight], r, len, f.tp[kRight]);
        k_weighting_process_pair(m.k_weighting[kLeft], m.k_weighting[kRight], l, r, len, f.k[kLeft],
                                 f.k[kRight]);
        for (std::size_t i = 0; i < len;) {
            const std::size_t span = std::min(len - i, frames_to_event(m));
            run_frames(m, l, r, f, i, span);
            close_events(m);
            i += span;
        }
    }
}

}  // namespace

void meter_process_frame(MeterEngine& m, double left, double right) noexcept {
    run_on_path(m.simd_path, [&] { process_frames(m, &left, &right, 1); });
}

namespace {

template <class Sample>
void process_block(MeterEngine& m, std::span<const Sample> left,
                   std::span<const Sample> right) noexcept {
    const std::size_t n = std::min(left.size(), right.size());
    run_on_path(m.simd_path, [&] { process_frames(m, left.data(), right.data(), n); });
}

}  // namespace

void meter_process_block(MeterEngine& m, std::span<const float> left,
                         std::span<const float> right) noexcept {
    process_block(m, left, right);
}

void meter_process_block(MeterEngine& m, std::span<const double> left,
                         std::span<const double> right) noexcept {
    process_block(m, left, right);
}

MeterSnapshot meter_snapshot(const MeterEngine& m) noexcept {
    const auto f = [](double x) { return static_cast<float>(x); };
    MeterSnapshot s{};
    s.overs_left = m.overs_left;
    s.overs_right = m.overs_right;

    s.true_peak_left = f(level_db(m.true_peak_hold[kLeft].value));
    s.true_peak_right = f(level_db(m.true_peak_hold[kRight].value));
    const double peak_left = level_db(m.sample_peak[kLeft].value);
    const double peak_right = level_db(m.sample_peak[kRight].value);
    s.sample_peak_left = f(peak_left);
    s.sample_peak_right = f(peak_right);
    s.peak_mid = f(level_db(m.mid_peak.value));
    s.peak_side = f(level_db(m.side_peak.value));

    const double rms_left = rms_db(m.mean_square[kLeft]);
    const double rms_right = rms_db(m.mean_square[kRight]);
    s.rms_left = f(rms_left);
    s.rms_right = f(rms_right);
    s.rms_mid = f(rms_db(m.mean_square[kMid]));
    s.rms_side = f(rms_db(m.mean_square[kSide]));

    s.momentary = f(m.loudness.momentary);
    s.short_term = f(m.loudness.short_term);
    s.integrated = f(m.loudness.integrated);
    s.loudness_range = f(m.loudness.loudness_range);

    const double max_left = level_db(m.true_peak_max_left);
    const double max_right = level_db(m.true_peak_max_right);
    const double max_both = std::max(max_left, max_right);
    s.true_peak_max_left = f(max_left);
    s.true_peak_max_right = f(max_right);
    s.true_peak_max = f(max_both);

    // No crest over no RMS, like the PLR without an integrated loudness; and
    // none while the peak reads below the RMS, which no signal has but the
    // readings do once a signal falls away faster than the 300 ms average
    // follows (the 400 ms peak decay falls 21.7 dB/s, the RMS 14.5 dB/s).
    const double rms = std::max(rms_left, rms_right);
    const double crest = std::max(peak_left, peak_right) - rms;
    s.crest = above_floor(rms) && crest >= 0 ? f(crest) : std::numeric_limits<float>::quiet_NaN();
    s.plr = std::isfinite(m.loudness.integrated) ? f(max_both - m.loudness.integrated)
                                                 : std::numeric_limits<float>::quiet_NaN();
    s.correlation = f(m.correlation);
    s.channels = m.channels;
    return s;
}

void meter_reset_measurement(MeterEngine& m) noexcept {
    restart_broken_state(m);
    loudness_clear(m.loudness);
    m.true_peak_max_left = m.true_peak_max_right = 0;
    m.overs_left = m.overs_right = 0;
}

}  // namespace ostrel

#include "ostrel-dsp/meter.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "ostrel-dsp/window_length.hpp"

namespace ostrel {

namespace {

constexpr std::size_t kLeft = 0, kRight = 1, kMid = 2, kSide = 3;

inline void peak_decay_update(PeakDecay& p, double v) noexcept {
    if (p.value < v) {
        p.value = v;
    } else {
        p.value *= p.coefficient;
    }
}

inline void mean_square_update(MeanSquare& m, double x) noexcept {
    m.value = m.value + (x * x - m.value) * m.coefficient;
}

double rms_db(const MeanSquare& m) noexcept { return level_db(std::sqrt(m.value)); }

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

void meter_process_frame(MeterEngine& m, double left, double right) noexcept {
    if (std::fabs(left) >= 1.0) m.overs_left += 1;
    if (std::fabs(right) >= 1.0) m.overs_right += 1;

    const double tp_left = true_peak_process(m.true_peak[kLeft], left);
    const double tp_right = true_peak_process(m.true_peak[kRight], right);
    if (tp_left > m.true_peak_max_left) m.true_peak_max_left = tp_left;
    if (tp_right > m.true_peak_max_right) m.true_peak_max_right = tp_right;
    peak_decay_update(m.true_peak_hold[kLeft], tp_left);
    peak_decay_update(m.true_peak_hold[kRight], tp_right);

    const double k_left = k_weighting_process(m.k_weighting[kLeft], left);
    const double k_right = k_weighting_process(m.k_weighting[kRight], right);
    loudness_add(m.loudness, k_left * k_left, k_right * k_right);

    const double mid = (left + right) * 0.5;
    const double side = (left - right) * 0.5;
    mean_square_update(m.mean_square[kLeft], left);
    mean_square_update(m.mean_square[kRight], right);
    mean_square_update(m.mean_square[kMid], mid);
    mean_square_update(m.mean_square[kSide], side);

    peak_decay_update(m.sample_peak[kLeft], std::fabs(left));
    peak_decay_update(m.sample_peak[kRight], std::fabs(right));
    peak_decay_update(m.mid_peak, std::fabs(mid));
    peak_decay_update(m.side_peak, std::fabs(side));

    m.sum_lr += left * right;
    m.sum_ll += left * left;
    m.sum_rr += right * right;
    m.corr_count += 1;
    if (m.corr_count >= m.corr_window) close_correlation_window(m);

    m.snapshot_counter += 1;
    if (m.snapshot_counter >= m.snapshot_period) {
        m.snapshot_counter = 0;
        snapshot_ring_push(m.snapshots, meter_snapshot(m));
    }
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

    // A ratio to nothing, like the PLR without an integrated loudness.
    const double rms = std::max(rms_left, rms_right);
    s.crest = above_floor(rms) ? f(std::max(peak_left, peak_right) - rms)
                               : std::numeric_limits<float>::quiet_NaN();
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

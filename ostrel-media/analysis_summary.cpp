/*
 * Turns per-block energy, peak and RMS series into the loudness values, level figures and display
 * curve of a file analysis. summarize_blocks merges the two channel accumulators and derives
 * short-term loudness and gating blocks from the energy of full blocks. It then pads short-term to
 * the level series' length and reduces all three series to at most kMaxAnalysisPoints points. The
 * whole-file levels come from the accumulators' totals.
 */
#include "ostrel-media/analysis_summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ostrel-dsp/level_db.hpp"

namespace ostrel {

namespace {

constexpr double kNegInf = -std::numeric_limits<double>::infinity();
constexpr std::size_t kShortTermBlocks = 30;

// An empty range gives -inf, and a NaN never replaces m because v[i] > m is false for it.
double max_over(std::span<const double> v, std::size_t begin, std::size_t end) {
    double m = kNegInf;
    for (std::size_t i = begin; i < end; ++i)
        if (v[i] > m) m = v[i];
    return m;
}

}  // namespace

std::vector<double> short_term_series(std::span<const double> energy) {
    std::vector<double> st(energy.size(), kNegInf);
    for (std::size_t b = 0; b < energy.size(); ++b) {
        // The window holds up to 30 blocks ending at b: b = 5 averages blocks 0..5, and b = 40
        // averages blocks 11..40.
        const std::size_t first = b + 1 >= kShortTermBlocks ? b + 1 - kShortTermBlocks : 0;
        double sum = 0;
        for (std::size_t i = first; i <= b; ++i) sum += energy[i];
        st[b] = loudness_of_power(sum / static_cast<double>(b + 1 - first));
    }
    return st;
}

std::vector<GatingBlock> gating_blocks(std::span<const double> energy) {
    std::vector<GatingBlock> blocks;
    for (std::size_t b = 3; b < energy.size(); ++b) {
        // Each gating block is the mean of four consecutive blocks, so 5 energies give 2.
        const double m = (energy[b - 3] + energy[b - 2] + energy[b - 1] + energy[b]) * 0.25;
        blocks.push_back(GatingBlock{m, loudness_of_power(m)});
    }
    return blocks;
}

std::vector<AnalysisPoint> analysis_curve(std::span<const double> short_term,
                                          std::span<const double> peak_db,
                                          std::span<const double> rms_db, double duration) {
    const std::size_t blocks = short_term.size();
    const std::size_t n = std::min(blocks, kMaxAnalysisPoints);
    std::vector<AnalysisPoint> points;
    points.reserve(n);
    // step is at least 1 because n <= blocks. With 6000 blocks and 1440 points, step is about
    // 4.17: point 1 covers blocks 4..7 and point 2 covers 8..11, so each spans 4 or 5. With no
    // blocks, n is 0 and no point is made.
    const double step = static_cast<double>(blocks) / static_cast<double>(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto start = static_cast<std::size_t>(std::floor(static_cast<double>(k) * step));
        const auto next = static_cast<std::size_t>(std::floor(static_cast<double>(k + 1) * step));
        // The min keeps the last point's end inside the series whatever the rounding of step.
        const std::size_t end = std::min(blocks, std::max(next, start + 1));
        points.push_back(AnalysisPoint{
            .time = static_cast<double>(k) / static_cast<double>(n) * duration,
            .loudness = static_cast<float>(max_over(short_term, start, end)),
            .peak = static_cast<float>(max_over(peak_db, start, end)),
            .rms = static_cast<float>(max_over(rms_db, start, end)),
        });
    }
    return points;
}

void summarize_blocks(const ChannelAccumulator& left, const ChannelAccumulator& right,
                      double sample_rate, FileAnalysis& out) {
    const BlockSeries s = merge_channels(left, right);
    std::vector<double> short_term = short_term_series(s.energy);
    out.integrated = integrated_of(gating_blocks(s.energy));
    out.loudness_range = loudness_range_of(short_term);
    // A partial last block has a peak and an RMS on the curve but no
    // short-term loudness.
    short_term.resize(s.peak_db.size(), kNegInf);
    const auto frames = static_cast<double>(left.frames);
    out.duration = frames / sample_rate;
    out.points = analysis_curve(short_term, s.peak_db, s.rms_db, out.duration);

    const double tp_left = level_db(left.true_peak);
    const double tp_right = level_db(right.true_peak);
    const double tp_max = std::max(tp_left, tp_right);
    const double sample_peak = level_db(std::max(left.sample_peak, right.sample_peak));
    // This is the mean square over both channels' frames, so two identical channels give the RMS
    // of one.
    const double rms = level_db(std::sqrt((left.sum_squares + right.sum_squares) / (2.0 * frames)));
    out.true_peak_left = static_cast<float>(tp_left);
    out.true_peak_right = static_cast<float>(tp_right);
    out.true_peak_max = static_cast<float>(tp_max);
    out.sample_peak = static_cast<float>(sample_peak);
    out.rms = static_cast<float>(rms);
    // Crest and PLR are differences of dB values. PLR becomes NaN where integrated is not finite,
    // as with silence.
    out.crest = static_cast<float>(sample_peak - rms);
    out.plr = std::isfinite(out.integrated) ? static_cast<float>(tp_max - out.integrated)
                                            : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace ostrel

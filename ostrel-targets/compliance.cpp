/*
 * Judges a measurement against a target with up to four independent tests: loudness, true peak,
 * short-term maximum and loudness range. Each test runs only when both sides carry the value, and
 * the deviations are collected in that order. The verdict follows from the kinds collected.
 * Loudness and true peak need finite measurements, and a report exists only when at least one of
 * those two runs.
 */
#include "ostrel-targets/compliance.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Present and neither infinite nor NaN. An integrated loudness of -inf, before any gated block,
// therefore skips the loudness test.
bool finite(const std::optional<float>& v) { return v && std::isfinite(*v); }

void loudness_test(const ReferenceTarget& target, float integrated, ComplianceReport& report) {
    const float delta = integrated - *target.lufs;
    report.loudness_delta = delta;
    if (target.mode.kind == LoudnessModeKind::Center) {
        const float t = target.mode.tolerance_lu;
        if (delta > kComplianceSlack + t) {
            report.deviations.push_back({DeviationKind::TooLoud, delta - t});
        } else if (delta < -kComplianceSlack - t) {
            report.deviations.push_back({DeviationKind::TooQuiet, -delta - t});
        }
    } else if (delta > kComplianceSlack) {
        report.deviations.push_back({DeviationKind::TooLoud, delta});
    }
}

// Too quiet and a loudness range outside its bounds only warn. Any of the other three kinds fails.
ComplianceVerdict verdict_of(const std::vector<Deviation>& deviations) {
    if (deviations.empty()) return ComplianceVerdict::Pass;
    bool fails = std::any_of(deviations.begin(), deviations.end(), [](const Deviation& d) {
        return d.kind == DeviationKind::TooLoud || d.kind == DeviationKind::TruePeakOver ||
               d.kind == DeviationKind::ShortTermOver;
    });
    return fails ? ComplianceVerdict::Fail : ComplianceVerdict::Warn;
}

}  // namespace

std::optional<ComplianceReport> target_compliance(const ReferenceTarget& target,
                                                  const LoudnessMeasurement& m) {
    const bool loudness_applies = finite(m.integrated) && target.lufs;
    const bool true_peak_applies = finite(m.true_peak) && target.true_peak_max_dbtp;
    // The short-term and range tests alone never create a report. A range-only target with no
    // loudness or peak yields none.
    if (!loudness_applies && !true_peak_applies) return std::nullopt;

    ComplianceReport report;
    if (loudness_applies) loudness_test(target, *m.integrated, report);
    if (true_peak_applies) {
        const float d = *m.true_peak - *target.true_peak_max_dbtp;
        report.true_peak_delta = d;
        if (d > kComplianceSlack) report.deviations.push_back({DeviationKind::TruePeakOver, d});
    }
    // Unlike the range test, this test needs a finite measurement.
    if (finite(m.short_term_max) && target.short_term_max_lufs) {
        const float d = *m.short_term_max - *target.short_term_max_lufs;
        if (d > kComplianceSlack) report.deviations.push_back({DeviationKind::ShortTermOver, d});
    }
    if (target.lra_range_lu && m.loudness_range) {
        const auto [low, high] = *target.lra_range_lu;
        const float lra = *m.loudness_range;
        // No slack here; a range that is not a number fails both tests.
        if (lra < low || lra > high) {
            report.deviations.push_back({DeviationKind::LoudnessRangeOutside, lra, low, high});
        }
    }
    report.verdict = verdict_of(report.deviations);
    return report;
}

}  // namespace ostrel

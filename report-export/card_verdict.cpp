/*
 * Judges a file's analysis against the limits in a CardStyle. card_excess decides whether one
 * figure exceeds its limit by more than the slack. card_verdict applies it to integrated loudness
 * and true peak and joins the excesses into the detail text. card_judgement_text gives the heading
 * for each judgement.
 */
#include "report-export/card_verdict.hpp"

#include <cmath>

#include <fmt/format.h>

namespace ostrel {

namespace {

constexpr double kSlack = 0.1;
constexpr double kRounding = 0.0001;

// "+" and the excess with one decimal, "+—" when it is infinite.
std::string signed_excess(double d) {
    // Without this, fmt would print "+inf".
    return std::isinf(d) ? std::string("+—") : fmt::format("+{:.1f}", d);
}

}  // namespace

std::optional<double> card_excess(double value, float limit) {
    const double d = value - double(limit);
    // Worked examples: -0.9f widens to -0.899999976, so the difference is 0.100000024, which does
    // not pass 0.1001. A value of -13.89 against -14 gives 0.11, which does. NaN fails the
    // comparison and so is no excess, while +infinity passes.
    if (d > kSlack + kRounding) return d;
    return std::nullopt;
}

std::optional<CardVerdict> card_verdict(const FileAnalysis& a, const CardStyle& style) {
    if (!style.target_lufs && !style.target_true_peak) return std::nullopt;
    // A truthy channels text means some channels were not measured, so no limit is checked.
    if (measured_channels_text(a))
        return CardVerdict{CardJudgement::NotJudged, "not judged on all channels"};
    std::string detail;
    const auto add = [&detail](const std::string& deviation) {
        // The separator goes only between deviations.
        if (!detail.empty()) detail += " · ";
        detail += deviation;
    };
    if (style.target_lufs) {
        if (auto d = card_excess(a.integrated, *style.target_lufs)) {
            add(signed_excess(*d) + " LU loud");
        }
    }
    if (style.target_true_peak) {
        if (auto d = card_excess(a.true_peak_max, *style.target_true_peak)) {
            add(signed_excess(*d) + " dB peaks");
        }
    }
    // A NaN figure also ends up here, because it never counts as an excess.
    if (detail.empty()) return CardVerdict{CardJudgement::GoodToGo, "within the target limits"};
    return CardVerdict{CardJudgement::OverTarget, std::move(detail)};
}

const char* card_judgement_text(CardJudgement j) {
    switch (j) {
        case CardJudgement::GoodToGo:
            return "GOOD TO GO";
        case CardJudgement::OverTarget:
            return "OVER TARGET";
        case CardJudgement::NotJudged:
            return "NOT JUDGED";
    }
    // This is reached only for a value outside the three enumerators.
    return "";
}

}  // namespace ostrel

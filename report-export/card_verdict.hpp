#pragma once
// How the Overview card judges the track against its target: only excess
// counts (the target's loudness mode and tolerance are not used).
#include <optional>
#include <string>

#include "ostrel-media/file_analysis.hpp"
#include "report-export/card_style.hpp"

namespace ostrel {

// How far `value` lies above `limit`, when that is more than the card's
// 0.1 slack. One rule serves the TRUE PEAK tile and the verdict, so the two
// always agree. A difference within 0.0001 of the slack is no excess: a
// limit 0.1 away is stored with 32-bit rounding (-0.9 is -0.899999976), and
// the user, reading one decimal, sees exactly 0.1. Not a number is no
// excess; an infinite difference is.
std::optional<double> card_excess(double value, float limit);

struct CardVerdict {
    bool over = false;   // "OVER TARGET", else "GOOD TO GO"
    std::string detail;  // the deviations joined by " · ", or "within the target limits"
};

// None when the style has neither a loudness target nor a true-peak limit.
std::optional<CardVerdict> card_verdict(const FileAnalysis& a, const CardStyle& style);

}  // namespace ostrel

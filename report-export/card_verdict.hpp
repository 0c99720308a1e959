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

enum class CardJudgement {
    GoodToGo,    // "GOOD TO GO"
    OverTarget,  // "OVER TARGET"
    NotJudged,   // "NOT JUDGED": the figures leave channels of the file out
};

struct CardVerdict {
    CardJudgement judgement = CardJudgement::GoodToGo;
    // The deviations joined by " · ", "within the target limits", or
    // "not judged on all channels".
    std::string detail;
};

// None when the style has neither a loudness target nor a true-peak limit.
// A file with channels the analysis did not measure is not judged: its
// figures are not the file's.
std::optional<CardVerdict> card_verdict(const FileAnalysis& a, const CardStyle& style);

// "GOOD TO GO", "OVER TARGET" or "NOT JUDGED".
const char* card_judgement_text(CardJudgement j);

}  // namespace ostrel

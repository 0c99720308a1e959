/*
 * Condenses a measured loudness and true peak into one verdict by trying rules in a fixed
 * priority: clipping, then true peak over the target, then a quiet source, then loudness above the
 * target, else good to go. Only the first matching rule counts.
 */
#include "ostrel-targets/advisor.hpp"

namespace ostrel {

namespace {

// max(d, 0), with a difference that is not a number counting as 0.
float positive_part(float d) { return d > 0.0f ? d : 0.0f; }

}  // namespace

std::string_view advisor_verdict_text(AdvisorVerdict v) {
    switch (v) {
        case AdvisorVerdict::TooHot:
            return "Too hot";
        case AdvisorVerdict::ABitHot:
            return "A bit hot";
        case AdvisorVerdict::SourceClipping:
            return "Source clipping";
        case AdvisorVerdict::QuietSource:
            return "Quiet source";
        case AdvisorVerdict::LouderThanTarget:
            return "Louder than target";
        case AdvisorVerdict::GoodToGo:
            return "Good to go";
    }
    // A value outside the six enumerators falls through the switch and gets an empty view.
    return {};
}

AdvisorResult advisor_evaluate(float loudness, float true_peak, float target_loudness,
                               float target_true_peak) {
    const float over = positive_part(true_peak - target_true_peak);
    const float under = positive_part(target_loudness - loudness);
    // Clipping is checked before the target's peak, so a peak of -0.1 against a -1 target (0.9
    // over) reads as clipping, not a bit hot. A peak that is not a number fails every peak test
    // and leaves over at 0.
    if (true_peak >= -0.1f) return {AdvisorVerdict::SourceClipping, AdvisorSeverity::Bad};
    if (over > 3.0f) return {AdvisorVerdict::TooHot, AdvisorSeverity::Bad};
    if (over > 0.5f) return {AdvisorVerdict::ABitHot, AdvisorSeverity::Warn};
    // Strictly more than 6 below: -20 against -14 is exactly 6 and passes on, while -20.01 is
    // quiet.
    if (under > 6.0f) return {AdvisorVerdict::QuietSource, AdvisorSeverity::Warn};
    // Strictly more than 2.5 above: -11 against -14 warns, and -11.5 does not.
    if (loudness - target_loudness > 2.5f) {
        return {AdvisorVerdict::LouderThanTarget, AdvisorSeverity::Warn};
    }
    return {AdvisorVerdict::GoodToGo, AdvisorSeverity::Ok};
}

}  // namespace ostrel

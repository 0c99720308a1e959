#pragma once
// The processing advisor: the current loudness and true peak against the
// selected target, condensed into one verdict with a severity. All
// arithmetic is in 32-bit floats.
#include <cstdint>
#include <string_view>

namespace ostrel {

enum class AdvisorVerdict : std::uint8_t {
    TooHot = 0,
    ABitHot = 1,
    SourceClipping = 2,
    QuietSource = 3,
    LouderThanTarget = 4,
    GoodToGo = 5,
};

enum class AdvisorSeverity : std::uint8_t { Ok = 0, Warn = 1, Bad = 2 };

struct AdvisorResult {
    AdvisorVerdict verdict;
    AdvisorSeverity severity;

    friend bool operator==(const AdvisorResult&, const AdvisorResult&) = default;
};

// "Too hot", "A bit hot", "Source clipping", "Quiet source",
// "Louder than target", "Good to go".
std::string_view advisor_verdict_text(AdvisorVerdict v);

// Loudness and target loudness in LUFS, true peaks in dBTP.
AdvisorResult advisor_evaluate(float loudness, float true_peak, float target_loudness,
                               float target_true_peak);

}  // namespace ostrel

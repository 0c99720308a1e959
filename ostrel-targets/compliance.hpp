#pragma once
// Judges a loudness measurement against a target: pass, warn or fail, with
// the deviations that led there. All arithmetic is in 32-bit floats.
#include <cstdint>
#include <optional>
#include <vector>

#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

// LU for loudness, dB for true peak; every comparison against it is strict.
inline constexpr float kComplianceSlack = 0.1f;

struct LoudnessMeasurement {
    std::optional<float> integrated;      // LUFS
    std::optional<float> true_peak;       // dBTP
    std::optional<float> loudness_range;  // LU
    std::optional<float> short_term_max;  // LUFS
};

enum class DeviationKind : std::uint32_t {
    TooLoud = 0,
    TooQuiet = 1,
    TruePeakOver = 2,
    ShortTermOver = 3,
    LoudnessRangeOutside = 4,
};

struct Deviation {
    DeviationKind kind;
    // How far out, in LU or dB; the measured range for LoudnessRangeOutside.
    float amount = 0.0f;
    float low = 0.0f;  // the target's range; LoudnessRangeOutside only
    float high = 0.0f;

    friend bool operator==(const Deviation&, const Deviation&) = default;
};

enum class ComplianceVerdict : std::uint8_t { Pass = 0, Fail = 1, Warn = 2 };

struct ComplianceReport {
    std::vector<Deviation> deviations;     // in the order the tests ran
    std::optional<float> loudness_delta;   // present when the loudness test ran
    std::optional<float> true_peak_delta;  // present when the true-peak test ran
    ComplianceVerdict verdict = ComplianceVerdict::Pass;
};

// None when neither the loudness nor the true-peak test can run.
std::optional<ComplianceReport> target_compliance(const ReferenceTarget& target,
                                                  const LoudnessMeasurement& measurement);

}  // namespace ostrel

/*
 * Turns a frequency into the nearest equal-tempered note name by rounding its semitone distance
 * from A4, adding 69, and splitting that number into a name index and an octave.
 */
#include "ostrel-ui/panels/note_name.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "common/saturate.hpp"

namespace ostrel {
namespace {

constexpr float kLowestNamedHz = 16.0f;
constexpr float kA4Hz = 440.0f;
constexpr std::int64_t kA4Number = 69;
constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

}  // namespace

std::string note_name(float hz) {
    if (!(hz >= kLowestNamedHz)) return "—";
    // In 64 bits, so that a saturated semitone count cannot overflow.
    const std::int64_t m =
        std::int64_t{saturating_round<std::int32_t>(std::log2(hz / kA4Hz) * 12.0f)} + kA4Number;
    if (m < 0) return "—";
    // For example, 261.63 Hz gives log2(0.5946)·12 ≈ −9, so m = 60, which is name index 0 and
    // octave 60/12 − 1 = 4, giving "C4".
    return fmt::format("{}{}", kNoteNames[static_cast<std::size_t>(m % 12)], m / 12 - 1);
}

}  // namespace ostrel

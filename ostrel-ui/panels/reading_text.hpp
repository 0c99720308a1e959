#pragma once
// The text of a reading with one decimal, as every panel shows its numbers.
#include <string>
#include <string_view>

namespace ostrel {

// Stands for a missing or non-finite value.
inline constexpr std::string_view kMissingText = "—";

// v with one decimal followed by `unit` ("-14.0 LUFS"), or kMissingText when
// v is not finite. A value that rounds to zero reads "0.0", whatever its
// sign: -0.04 and -0.0 are no level below zero.
std::string reading_text(double v, std::string_view unit = {});

}  // namespace ostrel

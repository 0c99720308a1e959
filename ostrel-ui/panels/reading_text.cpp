/*
 * Formats a reading with one decimal and its unit, and turns non-finite values into the
 * missing-value marker.
 */
#include "ostrel-ui/panels/reading_text.hpp"

#include <cmath>

#include <fmt/format.h>

namespace ostrel {

std::string reading_text(double v, std::string_view unit) {
    if (!std::isfinite(v)) return std::string(kMissingText);
    std::string text = fmt::format("{:.1f}", v);
    // -0.04 formats as "-0.0", so it reads "0.0".
    if (text == "-0.0") text.erase(0, 1);
    return text + std::string(unit);
}

}  // namespace ostrel

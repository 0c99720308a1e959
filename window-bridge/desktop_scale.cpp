/*
 * Works out the scale factor for a new window from three sources in turn: GDK_SCALE, then the
 * Xft.dpi line of the X resource string divided by 96, then 1. desktop_scale sends each candidate
 * through one lambda. The lambda either accepts an in-range value and records where it came from,
 * or adds a warning and lets the next source be tried. xft_dpi scans the resource text line by
 * line, and number accepts a value only when all of its text parses.
 */
#include "window-bridge/desktop_scale.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace ostrel {
namespace {

constexpr double kDpiOfScaleOne = 96.0;

// Trims spaces and tabs only. A string made only of blanks gives an empty view, which number then
// rejects.
std::string_view trim_blanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<double> number(std::string_view text) {
    double v = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, v);
    // from_chars must consume the whole text: "2x" stops before the x and fails. Overflow such as
    // "1e400" sets ec, and isfinite rejects "nan" and "inf".
    if (ec != std::errc{} || end != last || text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool in_range(double scale) { return scale >= kLeastScale && scale <= kGreatestScale; }

}  // namespace

std::optional<std::string_view> xft_dpi(std::string_view resources) {
    std::optional<std::string_view> found;
    while (!resources.empty()) {
        const auto eol = resources.find('\n');
        const std::string_view line = resources.substr(0, eol);
        // A last line without a newline is still read, and afterwards the remaining text is empty
        // and the loop ends.
        resources = eol == std::string_view::npos ? std::string_view{} : resources.substr(eol + 1);
        const auto colon = line.find(':');
        // A line with no colon cannot be a resource and is skipped.
        if (colon == std::string_view::npos) continue;
        // The server keeps one line per name; a later one would have won.
        if (trim_blanks(line.substr(0, colon)) == "Xft.dpi") {
            found = trim_blanks(line.substr(colon + 1));
        }
    }
    return found;
}

DesktopScale desktop_scale(const char* gdk_scale, std::string_view x_resources) {
    DesktopScale out;
    auto take = [&](std::optional<double> scale, std::string_view name, std::string_view raw) {
        if (scale && in_range(*scale)) {
            out.factor = static_cast<float>(*scale);
            out.source = fmt::format("{} {}", name, raw);
            return true;
        }
        out.warnings.push_back(fmt::format("{} \"{}\" gives no scale factor from {} to {}; ignored",
                                           name, raw, kLeastScale, kGreatestScale));
        return false;
    };
    // An empty GDK_SCALE is treated as unset and gives no warning, so Xft.dpi is tried next.
    if (gdk_scale && *gdk_scale && take(number(gdk_scale), "GDK_SCALE", gdk_scale)) return out;
    if (const auto dpi = xft_dpi(x_resources)) {
        const auto value = number(*dpi);
        // "144" becomes 144 / 96 = 1.5. A value that is not a number reaches take as nullopt, so
        // it is warned about like one out of range (9600 gives 100, above 8).
        if (take(value ? std::optional(*value / kDpiOfScaleOne) : std::nullopt, "Xft.dpi", *dpi)) {
            return out;
        }
    }
    // Reached with factor still at its default of 1. Any warnings gathered above are kept.
    out.source = "neither GDK_SCALE nor Xft.dpi";
    return out;
}

}  // namespace ostrel

/*
 * Builds every Theme from a static table of seven palettes, each holding twelve base colours, a
 * two-stop bar ramp and a heat ramp of up to four stops. theme_by_name picks a table entry and
 * theme_build spreads its base colours over the Theme's slots, some opaque and some at a fixed
 * alpha. The Theme's name and ramps are views into the table, so a Theme from theme_by_name can be
 * kept for the whole run. ramp_sample reads a colour off either ramp by linear interpolation.
 */
#include "ostrel-ui/look/theme.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel {
namespace {

// Splits 0xRRGGBB into its three bytes; each cast keeps only the low eight bits, so 0x69dfcd gives
// r 0x69, g 0xdf, b 0xcd.
constexpr Rgb hex(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

constexpr ColorStop stop(float position, std::uint32_t v) {
    const Rgb c = hex(v);
    return {position, c.r, c.g, c.b};
}

// One palette as static data; `heat` has room for four stops, but only the first `heat_len` of
// them belong to the ramp.
struct ThemeData {
    std::string_view name;
    std::array<Rgb, 12> base;
    std::array<ColorStop, 2> bar;
    std::array<ColorStop, 4> heat;
    std::size_t heat_len;
};

// The first entry doubles as the fallback for unknown names. "mono" pads its heat array with an
// empty stop and sets heat_len to 3, so the padding never reaches a ramp.
constexpr std::array<ThemeData, 7> kThemes{{
    {"aurora",
     {hex(0x0a0d14), hex(0x10141d), hex(0x0d111a), hex(0x1b2130), hex(0x97a0b5), hex(0xe7ebf3),
      hex(0x98a1b6), hex(0x5c6478), hex(0x69dfcd), hex(0xb6a3f0), hex(0xedbb64), hex(0xf56b7c)},
     {stop(0, 0x60d8cd), stop(1, 0xaa96eb)},
     {stop(0, 0x0a0d14), stop(0.35f, 0x185a64), stop(0.7f, 0x60d8cd), stop(1, 0xebfac8)},
     4},
    {"graphite",
     {hex(0x0c0d0f), hex(0x121316), hex(0x0e0f12), hex(0x1e2126), hex(0xaaafb9), hex(0xe9ebee),
      hex(0x9aa0ab), hex(0x5e6470), hex(0x94e997), hex(0xa9b9ca), hex(0xd8c972), hex(0xea696e)},
     {stop(0, 0x6ee18c), stop(1, 0xa0afc3)},
     {stop(0, 0x0c0d0f), stop(0.35f, 0x285a37), stop(0.7f, 0x6ee18c), stop(1, 0xebfae1)},
     4},
    {"midnight",
     {hex(0x0a0d15), hex(0x101623), hex(0x0c111b), hex(0x1b2334), hex(0x8ca0be), hex(0xcfe8ff),
      hex(0x93a7c4), hex(0x5a6a85), hex(0x63b9fe), hex(0xebb25f), hex(0xe8be62), hex(0xf66d67)},
     {stop(0, 0x5fafff), stop(1, 0xffb96e)},
     {stop(0, 0x0a0d15), stop(0.35f, 0x1e4682), stop(0.7f, 0x5fafff), stop(1, 0xe6f0ff)},
     4},
    {"solar",
     {hex(0x100d0a), hex(0x16120d), hex(0x120f0b), hex(0x241e16), hex(0xc7b294), hex(0xf2ece4),
      hex(0xb0a491), hex(0x776853), hex(0xf6b669), hex(0xed8c84), hex(0xe3ca69), hex(0xf36069)},
     {stop(0, 0xe6b45a), stop(1, 0xdc7864)},
     {stop(0, 0x100d0a), stop(0.35f, 0x6e3c19), stop(0.7f, 0xe6b45a), stop(1, 0xfff0d2)},
     4},
    {"slate",
     {hex(0x121419), hex(0x171a20), hex(0x14161c), hex(0x232833), hex(0xaab4c3), hex(0xdfe6ee),
      hex(0x9aa5b5), hex(0x626c7c), hex(0x96bbe3), hex(0xdeac83), hex(0xdbc77a), hex(0xe66e68)},
     {stop(0, 0x96b9e1), stop(1, 0xd7b991)},
     {stop(0, 0x121419), stop(0.4f, 0x465f82), stop(0.75f, 0x96b9e1), stop(1, 0xf0f4fa)},
     4},
    {"ember",
     {hex(0x120e09), hex(0x181209), hex(0x140f0a), hex(0x271d12), hex(0xdcbe96), hex(0xffe8cf),
      hex(0xbfa98c), hex(0x7d6a4f), hex(0xfb9d59), hex(0xed7665), hex(0xe9c769), hex(0xec5b57)},
     {stop(0, 0xffa550), stop(1, 0xeb694b)},
     {stop(0, 0x120e09), stop(0.4f, 0x82461e), stop(0.75f, 0xffa550), stop(1, 0xfff0d7)},
     4},
    {"mono",
     {hex(0x0d0d0f), hex(0x131316), hex(0x0f0f12), hex(0x202024), hex(0xb4b4b9), hex(0xeaeaea),
      hex(0xa6a6ac), hex(0x67676e), hex(0xd7d7d7), hex(0x989898), hex(0xdbc77a), hex(0xea696e)},
     {stop(0, 0x78787c), stop(1, 0xebebee)},
     {stop(0, 0x0d0d0f), stop(0.5f, 0x78787c), stop(1, 0xf8f8fa), {}},
     3},
}};

constexpr Color opaque(Rgb c) { return color_opaque(c.r, c.g, c.b); }
constexpr Color at(Rgb c, std::uint8_t a) { return color_at_alpha(c.r, c.g, c.b, a); }

}  // namespace

// The Theme keeps `name` and both ramps as views, so the caller's data must outlive it. Slots
// given an alpha take it from the fixed numbers below; in the graphite theme B5 (170, 175, 185) at
// alpha 26 comes out as grid (17, 18, 19, 26).
Theme theme_build(std::string_view name, std::span<const Rgb, 12> b,
                  std::span<const ColorStop> bar_ramp, std::span<const ColorStop> heat_ramp) {
    Theme t;
    t.name = name;
    t.bar_ramp = bar_ramp;
    t.heat_ramp = heat_ramp;
    t.bg0 = opaque(b[0]);
    t.bg1 = opaque(b[1]);
    t.bg2 = opaque(b[2]);
    t.border = opaque(b[3]);
    // grid and grid_strong are the same base colour at two strengths, alpha 26 and 51; plot_grid
    // and plot_grid_strong below repeat them.
    t.grid = at(b[4], 26);
    t.grid_strong = at(b[4], 51);
    t.text = opaque(b[5]);
    t.text_dim = opaque(b[6]);
    t.text_faint = opaque(b[7]);
    t.accent = opaque(b[8]);
    t.accent_soft = at(b[8], 33);
    t.accent2 = opaque(b[9]);
    t.warn = opaque(b[10]);
    t.danger = opaque(b[11]);
    t.plot_bg = opaque(b[2]);
    t.plot_border = opaque(b[3]);
    t.plot_grid = at(b[4], 26);
    t.plot_grid_strong = at(b[4], 51);
    t.plot_text = opaque(b[5]);
    t.plot_label = opaque(b[7]);
    t.plot_trace = opaque(b[8]);
    t.series1 = opaque(b[8]);
    t.series2 = opaque(b[9]);
    t.series3 = opaque(b[8]);
    t.series_warn = opaque(b[10]);
    t.series_danger = opaque(b[11]);
    t.series2_fill = at(b[9], 89);
    t.series4 = opaque(b[8]);
    t.plot_text_soft = at(b[5], 71);
    t.plot_text_mid = at(b[5], 114);
    t.plot_label_strong = at(b[6], 140);
    t.plot_danger = opaque(b[11]);
    return t;
}

// Compares every entry without breaking and keeps the last match. Since no two names are equal,
// this is the one exact match, or aurora when nothing matches.
Theme theme_by_name(std::string_view name) {
    const ThemeData* found = &kThemes[0];
    for (const ThemeData& d : kThemes) {
        if (d.name == name) found = &d;
    }
    // Cuts the heat array down to heat_len, so "mono" yields a three-stop span.
    return theme_build(found->name, found->base, found->bar,
                       std::span<const ColorStop>(found->heat.data(), found->heat_len));
}

// Precondition: `stops` is non-empty, because front() and back() are read before any check.
Color ramp_sample(std::span<const ColorStop> stops, std::uint8_t alpha, float x) {
    ColorStop lo = stops.front();
    ColorStop hi = stops.back();
    // A NaN position would reach the channel casts; it reads as the ramp's start.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    // Takes the first segment whose two ends enclose x, so a position shared by two segments uses
    // the earlier one: in stops (0, 0), (0.5, 100), (1, 200), x = 0.5 gives t = 1 on the first
    // segment and red 100. With a single stop the loop never runs and lo and hi are that stop.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        if (x >= stops[i].position && x <= stops[i + 1].position) {
            lo = stops[i];
            hi = stops[i + 1];
            break;
        }
    }
    // The segment search runs before this return but has no effect on it; alpha 0 gives a default
    // Color, which the tests read as (0, 0, 0, 0).
    if (alpha == 0) return {};
    // The floor on the width avoids a division by zero when lo and hi share a position. t then
    // becomes huge, but with lo equal to hi every channel difference is zero and the stop's own
    // colour comes out.
    const float t = (x - lo.position) / std::max(hi.position - lo.position, 0.000001f);
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
        // The cast truncates: black to white at x = 0.5 gives 127.5 and so 127.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    const std::uint8_t r = mix(lo.r, hi.r), g = mix(lo.g, hi.g), b = mix(lo.b, hi.b);
    // Only alpha 255 takes the opaque path; any other alpha goes through color_at_alpha, which the
    // tests show scaling the channels too (white at 128 gives (128, 128, 128, 128)).
    return alpha == 255 ? color_opaque(r, g, b) : color_at_alpha(r, g, b, alpha);
}

}  // namespace ostrel

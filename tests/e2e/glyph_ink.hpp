#pragma once
// The ink of drawn text in a screenshot, for telling a real glyph from the
// box (or question mark) a font draws for a character it lacks.
#include <functional>
#include <optional>
#include <vector>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/x11_screen.hpp"

namespace ostrel::e2e {

// Pixels of `rect` that differ from its most common colour, cropped to their
// bounding box.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> on;  // top row first
    bool at(int x, int y) const { return on[std::size_t(y) * width + x]; }
    int count() const;
};

Ink ink_in(const Screenshot& shot, const PixelRect& rect);

// The ink of the connected run of inked columns, left to right, that
// `index` names (0 the first); empty when there is no such run.
Ink ink_run(const Ink& ink, int index);
int ink_runs(const Ink& ink);

// A rectangle outline: its border inked nearly all round, its inside nearly
// empty.
bool looks_like_box(const Ink& ink);

// The share of the ink in the upper-left and lower-right quarters, for a
// stroke that falls from left to right.
double falling_diagonal_share(const Ink& ink);

// How many pixels of `rect` are text in colour `c` over its flat background
// (the most common colour there): at least half way from the background to
// `c`, and off that line by little.
int pixels_in_colour(const Screenshot& shot, const PixelRect& rect, Pixel c);

// The texts are dumped while a frame is built, before it is on screen:
// screenshots from `shoot`, for 30 s at most, until one has more than
// `least` pixels in colour `c` in `rect`. The count in the last one; none
// when a screenshot failed.
std::optional<int> pixels_in_colour_once_shown(
    const std::function<std::optional<Screenshot>()>& shoot, const PixelRect& rect, Pixel c,
    int least);

}  // namespace ostrel::e2e

/*
 * Finds the ink of drawn text in a screenshot and measures its shape. ink_in takes a rectangle's
 * most common colour as its background, marks the pixels that differ from it by more than a
 * threshold, and crops them to their bounding box. ink_runs and ink_run split that ink into runs
 * of inked columns, and looks_like_box and falling_diagonal_share judge a run's shape.
 * pixels_in_colour counts pixels near the line from the background to a given colour, and its
 * waiting form repeats that on fresh screenshots.
 */
#include "tests/e2e/glyph_ink.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "tests/e2e/wait_until.hpp"

namespace ostrel::e2e {
namespace {

// Dim text on a tinted button has little contrast: ink is what differs from
// the background by more than a third of the strongest difference, and at
// least this much.
constexpr int kMinInkContrast = 12;
// Antialiased text lies near the line from the background to its colour;
// dithering and blending rounding move it this far off.
constexpr double kColourLineSlack = 24;

// Starting with x1 at -1 means that when no pixel is on, the result is an empty Ink with width and
// height 0. Otherwise, pixels on at (2,1) and (4,3) give a 3×3 ink.
Ink crop(const std::vector<bool>& on, int width, int height) {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (on[std::size_t(y) * width + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Ink ink;
    if (x1 < 0) return ink;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.on.push_back(on[std::size_t(y) * width + x]);
    return ink;
}

// Whole pixels of the rectangle, row by row.
template <typename F>
void for_each_pixel(const PixelRect& r, F f) {
    // The near edge is truncated and the far edge is rounded, so x0 = 10.7 and x1 = 20.4 visit x
    // from 10 to 19.
    for (int y = int(r.y0); y < int(r.y1 + 0.5f); ++y)
        for (int x = int(r.x0); x < int(r.x1 + 0.5f); ++x) f(x, y);
}

// The most common colour.
Pixel background_of(const Screenshot& shot, const PixelRect& rect) {
    // The map is ordered, and max_element keeps the first maximum, so a tie goes to the colour
    // with the smallest (r, g, b). An empty rectangle gives a default Pixel.
    std::map<std::tuple<int, int, int>, int> counts;
    for_each_pixel(rect, [&](int x, int y) {
        const Pixel p = shot.at(x, y);
        ++counts[{p.r, p.g, p.b}];
    });
    if (counts.empty()) return {};
    const auto mode = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return {std::get<0>(mode->first), std::get<1>(mode->first), std::get<2>(mode->first)};
}

bool column_inked(const Ink& ink, int x) {
    for (int y = 0; y < ink.height; ++y)
        if (ink.at(x, y)) return true;
    return false;
}

}  // namespace

int Ink::count() const { return int(std::count(on.begin(), on.end(), true)); }

Ink ink_in(const Screenshot& shot, const PixelRect& rect) {
    const Pixel background = background_of(shot, rect);
    std::vector<int> contrast;
    for_each_pixel(
        rect, [&](int x, int y) { contrast.push_back(pixel_distance(shot.at(x, y), background)); });
    if (contrast.empty()) return {};
    const int strongest = *std::max_element(contrast.begin(), contrast.end());
    // A strongest difference of 90 gives a threshold of 30, and one of 20 gives 12. The test below
    // is strict, so a flat rectangle (strongest 0) has no ink.
    const int threshold = std::max(kMinInkContrast, strongest / 3);
    std::vector<bool> on;
    for (int c : contrast) on.push_back(c > threshold);
    // The sizes are rounded as in for_each_pixel, so `contrast` is row-major with exactly this
    // width and height.
    return crop(on, int(rect.x1 + 0.5f) - int(rect.x0), int(rect.y1 + 0.5f) - int(rect.y0));
}

int ink_runs(const Ink& ink) {
    int runs = 0;
    for (int x = 0; x < ink.width; ++x)
        if (column_inked(ink, x) && (x == 0 || !column_inked(ink, x - 1))) ++runs;
    return runs;
}

Ink ink_run(const Ink& ink, int index) {
    int run = -1, from = -1, to = -1;
    for (int x = 0; x < ink.width; ++x) {
        const bool inked = column_inked(ink, x);
        if (inked && (x == 0 || !column_inked(ink, x - 1))) ++run;
        // Only the columns of run `index` set the range. The crop then trims the blank rows above
        // and below it.
        if (inked && run == index) {
            if (from < 0) from = x;
            to = x;
        }
    }
    if (from < 0) return {};
    std::vector<bool> on;
    for (int y = 0; y < ink.height; ++y)
        for (int x = from; x <= to; ++x) on.push_back(ink.at(x, y));
    return crop(on, to - from + 1, ink.height);
}

bool looks_like_box(const Ink& ink) {
    // With the integer share, a 20-pixel border needs 16 inked. When the ink is too small for any
    // pixel to lie two in from every edge, inside stays 0 and the inside test passes.
    if (ink.width < 3 || ink.height < 4) return false;
    int border = 0, border_on = 0, inside = 0, inside_on = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == ink.width - 1 || y == ink.height - 1;
            const bool deep = x >= 2 && y >= 2 && x < ink.width - 2 && y < ink.height - 2;
            if (edge) ++border, border_on += ink.at(x, y);
            if (deep) ++inside, inside_on += ink.at(x, y);
        }
    return border_on >= border * 8 / 10 && inside_on <= inside / 5;
}

double falling_diagonal_share(const Ink& ink) {
    int falling = 0, all = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            if (!ink.at(x, y)) continue;
            ++all;
            // For width 5, only x 0 and 1 count as left. The centre column or row of an odd size
            // counts as right or bottom.
            const bool left = 2 * x < ink.width - 1, top = 2 * y < ink.height - 1;
            falling += left == top;  // upper left or lower right
        }
    return all == 0 ? 0.0 : double(falling) / all;
}

int pixels_in_colour(const Screenshot& shot, const PixelRect& rect, Pixel c) {
    const Pixel bg = background_of(shot, rect);
    const double dr = c.r - bg.r, dg = c.g - bg.g, db = c.b - bg.b;
    const double span = dr * dr + dg * dg + db * db;
    if (span == 0) return 0;
    int n = 0;
    for_each_pixel(rect, [&](int x, int y) {
        const Pixel p = shot.at(x, y);
        const double pr = p.r - bg.r, pg = p.g - bg.g, pb = p.b - bg.b;
        // t is how far the pixel lies along the background-to-c line, and off is its distance from
        // that line. For example, with a background of (0,0,0), c of (200,0,0) and a pixel of
        // (120,10,0), t is 0.6 and off is 10, so the pixel is counted.
        const double t = (pr * dr + pg * dg + pb * db) / span;
        const double off = std::hypot(pr - t * dr, pg - t * dg, pb - t * db);
        n += t >= 0.5 && off <= kColourLineSlack;
    });
    return n;
}

std::optional<int> pixels_in_colour_once_shown(
    const std::function<std::optional<Screenshot>()>& shoot, const PixelRect& rect, Pixel c,
    int least) {
    int n = 0;
    bool failed = false;
    // The result of wait_until is ignored, so on a timeout the count from the last screenshot is
    // returned. A failed screenshot ends the wait at once.
    wait_until("the colour on screen", 30s, [&] {
        const auto shot = shoot();
        failed = !shot;
        if (shot) n = pixels_in_colour(*shot, rect, c);
        return failed || n > least;
    });
    if (failed) return std::nullopt;
    return n;
}

}  // namespace ostrel::e2e

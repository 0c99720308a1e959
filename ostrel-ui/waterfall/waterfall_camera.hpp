#pragma once
// The waterfall's CPU-side maths, free of any GPU: the settings as the
// camera uses them, the camera matrix, how many row strips are drawn and in
// which order, the highlighted band, and the 224-byte uniform block.
//
// World space: bands run along x from -0.85 to +0.85, grid rows (ages, row 0
// the newest) along z from -0.85 to +0.85, the level lifts y.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrel-core/waterfall_settings.hpp"

namespace ostrel {

struct Theme;

inline constexpr std::uint32_t kWaterfallGridBands = 64;
inline constexpr std::uint32_t kWaterfallGridRows = 48;
inline constexpr float kWaterfallHeightScale = 0.55f;
// The surface spans -extent / 2 .. +extent / 2 in x and z (world units).
inline constexpr float kWaterfallExtent = 1.7f;

using Mat4 = std::array<float, 16>;  // column by column
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// The stored settings are kept as the user left them; the camera reads them
// through this: rotate within -1..1, angle and projector within 0..1, zoom
// within 1.3..4.5, and a NaN as the setting's default.
WaterfallSettings waterfall_settings_in_use(const WaterfallSettings& stored);

struct WaterfallCamera {
    Mat4 mvp{};  // projection x view
    Vec3 eye{};
};

// From settings in use; width and height are the plot rect's size (any
// unit). A rect without a usable ratio (0 x 0) counts as aspect 0.1.
WaterfallCamera waterfall_camera(const WaterfallSettings& in_use, float width, float height);

// Row strips drawn for `filled` ring rows: one fewer than the rows (a strip
// joins two), or one row alone as a line.
std::uint32_t waterfall_instance_count(std::uint64_t filled, bool line_only);

// Row intervals of the projector wall: as many as there are strips between
// the filled rows, 0 with the wall off.
std::uint32_t waterfall_wall_segments(std::uint64_t filled, bool wall);

// Grid rows 0 .. count - 1, farthest from the eye first; equal distances
// keep ascending order.
std::vector<std::uint32_t> waterfall_draw_order(std::uint32_t count, const Vec3& eye);

// The highlighted band 0..63 for the wall and its frequency label, -1 with
// the wall off. `projector` as in use.
std::int32_t waterfall_band(bool wall, float projector);

// The uniform block, std140: every member a 16-byte multiple, no padding.
struct WaterfallUniforms {
    Mat4 mvp{};
    Vec4 params{};               // bands, rows, head, highlighted band or -1
    Vec4 fog{};                  // linear plot background, height scale
    Vec4 accent{};               // linear trace colour, 1
    std::array<Vec4, 7> ramp{};  // linear colour, stop position
};
static_assert(sizeof(WaterfallUniforms) == 224);

// The premultiplied 8-bit sRGB colour as linear floats (alpha dropped).
Vec3 waterfall_linear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

WaterfallUniforms waterfall_uniforms(const Mat4& mvp, std::uint64_t head, std::int32_t band,
                                     const Theme& theme, float height_scale);

// The block as the GPU reads it: little-endian 32-bit floats.
std::array<std::byte, 224> waterfall_uniform_bytes(const WaterfallUniforms& u);

}  // namespace ostrel

/*
 * Turns stored waterfall view settings into the camera and shader inputs.
 * waterfall_settings_in_use clamps the settings and replaces NaNs, and waterfall_camera orbits an
 * eye around a fixed target to build the projection-view matrix. waterfall_draw_order then sorts
 * strips far to near from that eye. waterfall_uniforms packs the matrix, grid sizes, head row,
 * highlighted band and linearised theme colours, and waterfall_uniform_bytes lays those 56 floats
 * out as 224 little-endian bytes.
 */
#include "ostrel-ui/waterfall/waterfall_camera.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "common/saturate.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {
namespace {

// The zoom range is the eye's distance from the look-at point.
constexpr float kZoomMin = 1.3f, kZoomMax = 4.5f;
constexpr float kMinAspect = 0.1f;
constexpr float kFocal = 2.4142134f;  // 1 / tan(22.5 degrees)
constexpr float kNear = 0.05f, kFar = 20.0f;
// Where distances to the strips are measured from, and where the camera looks.
constexpr float kSortHeight = 0.2f;
constexpr float kTargetHeight = 0.18f;
// Ramp stop positions, stored in the w of ramp entries 1 to 6; ramp entry 0 sits at 0.
constexpr std::array<float, 6> kRampPositions{0.1f, 0.28f, 0.46f, 0.64f, 0.82f, 1.0f};

// Only NaN takes the fallback; infinities clamp to the nearer bound.
float clamp_or(float v, float lo, float hi, float if_nan) {
    return std::isnan(v) ? if_nan : std::clamp(v, lo, hi);
}

// Right-handed, depth 0 at the near plane to 1 at the far one.
glm::mat4 projection(float aspect) {
    glm::mat4 p(0.0f);
    // Dividing by the aspect keeps shapes from stretching on wide or tall plots.
    p[0][0] = kFocal / aspect;
    p[1][1] = kFocal;
    // Worked check: view z = -near gives clip z 0 with w = near, so depth is 0; view z = -far
    // gives clip z = far with w = far, so depth is 1.
    p[2][2] = kFar / (kNear - kFar);
    p[2][3] = -1.0f;
    p[3][2] = kNear * kFar / (kNear - kFar);
    return p;
}

float srgb_to_linear(float x) {
    // The standard sRGB decoding curve for a value in 0 … 1.
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

// Floats in the order the block's bytes carry them.
std::array<float, 56> block_floats(const WaterfallUniforms& u) {
    // 16 matrix floats + 3 × 4 vector floats + 7 × 4 ramp floats = 56.
    std::array<float, 56> f{};
    auto out = std::copy(u.mvp.begin(), u.mvp.end(), f.begin());
    for (const Vec4* v : {&u.params, &u.fog, &u.accent}) out = std::copy(v->begin(), v->end(), out);
    for (const Vec4& v : u.ramp) out = std::copy(v.begin(), v.end(), out);
    return f;
}

// Orders floats totally: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float v) {
    const auto bits = std::bit_cast<std::int32_t>(v);
    // For negative floats the arithmetic shift yields 0x7FFFFFFF, flipping the lower 31 bits so
    // that larger magnitudes get smaller keys; for positive floats the bits are unchanged.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

}  // namespace

WaterfallSettings waterfall_settings_in_use(const WaterfallSettings& stored) {
    // Default-constructed settings supply the fallbacks for NaN fields.
    const WaterfallSettings defaults;
    WaterfallSettings s = stored;
    s.rotate = clamp_or(stored.rotate, -1.0f, 1.0f, defaults.rotate);
    s.angle = clamp_or(stored.angle, 0.0f, 1.0f, defaults.angle);
    // A NaN projector is the first band, as its rounding to a band gives.
    s.projector = clamp_or(stored.projector, 0.0f, 1.0f, 0.0f);
    s.zoom = clamp_or(stored.zoom, kZoomMin, kZoomMax, defaults.zoom);
    return s;
}

WaterfallCamera waterfall_camera(const WaterfallSettings& in_use, float width, float height) {
    const float yaw = in_use.rotate * std::numbers::pi_v<float>;
    // Pitch runs from 0.12 rad at angle 0 up to 1.42 rad at angle 1.
    const float pitch = in_use.angle * 1.3f + 0.12f;
    // Clamping again keeps the distance in range even when raw stored settings are passed in.
    const float d = std::clamp(in_use.zoom, kZoomMin, kZoomMax);
    // The eye sits on a sphere of radius d around the origin; yaw 0 places it on the +z side.
    const glm::vec3 eye(d * std::cos(pitch) * std::sin(yaw), d * std::sin(pitch),
                        d * std::cos(pitch) * std::cos(yaw));
    const glm::mat4 view =
        glm::lookAtRH(eye, glm::vec3(0.0f, kTargetHeight, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const float ratio = width / height;
    // Also true for a NaN ratio (an empty rect).
    const float aspect = ratio >= kMinAspect ? ratio : kMinAspect;
    const glm::mat4 mvp = projection(aspect) * view;

    WaterfallCamera cam;
    // value_ptr exposes GLM's column-major storage, which is copied as is.
    std::copy_n(glm::value_ptr(mvp), 16, cam.mvp.begin());
    cam.eye = {eye.x, eye.y, eye.z};
    return cam;
}

std::uint32_t waterfall_instance_count(std::uint64_t filled, bool line_only) {
    // Example: 5 filled rows give 4 strips between neighbours; a count above kWaterfallGridRows is
    // capped there first.
    const std::uint64_t f = std::min<std::uint64_t>(filled, kWaterfallGridRows);
    const std::uint64_t strips = f > 0 ? f - 1 : 0;
    // With one filled row there is no strip, but line-only mode still draws that single row.
    const std::uint64_t lines = line_only && f > 0 ? 1 : 0;
    return static_cast<std::uint32_t>(std::max(strips, lines));
}

std::uint32_t waterfall_wall_segments(std::uint64_t filled, bool wall) {
    // Wall segments follow the strip count between rows, ignoring line-only mode.
    return wall ? waterfall_instance_count(filled, false) : 0;
}

std::vector<std::uint32_t> waterfall_draw_order(std::uint32_t count, const Vec3& eye) {
    struct Keyed {
        std::int32_t key;
        std::uint32_t row;
    };
    std::vector<Keyed> keyed(count);
    // Distances are measured to each strip's centre line at kSortHeight, where x is 0.
    const float dy = eye[1] - kSortHeight;
    for (std::uint32_t g = 0; g < count; ++g) {
        // Strip g lies midway between rows g and g + 1, with z running from -extent/2 to +extent/2
        // over the grid.
        const float zc =
            ((static_cast<float>(g) + 0.5f) / static_cast<float>(kWaterfallGridRows - 1) - 0.5f) *
            kWaterfallExtent;
        const float dz = eye[2] - zc;
        // The squared distance keeps the order without a square root; the total-order key makes
        // NaN distances sort the same way every time.
        keyed[g] = {total_order_key(eye[0] * eye[0] + dy * dy + dz * dz), g};
    }
    // Descending keys draw the farthest strip first; the stable sort keeps equal-distance strips
    // in row order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    std::vector<std::uint32_t> order(count);
    std::transform(keyed.begin(), keyed.end(), order.begin(), [](const Keyed& k) { return k.row; });
    return order;
}

std::int32_t waterfall_band(bool wall, float projector) {
    // -1 means no band is highlighted when the wall is off.
    if (!wall) return -1;
    const auto last = static_cast<std::int32_t>(kWaterfallGridBands - 1);
    // The projector position 0 … 1 is scaled by 63 and rounded; for example 0.25 gives 15.75,
    // which rounds to 16. The result is then clamped to the grid's last band.
    return std::clamp(saturating_round<std::int32_t>(projector * 63.0f), 0, last);
}

Vec3 waterfall_linear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // A zero alpha is decoded as opaque sRGB: 3294.6 is 255 × 12.92, the pow form is the same
    // curve with the 255 scale folded in, and c ≤ 10 matches the 0.04045 threshold.
    if (a == 0) {
        auto channel = [](std::uint8_t c) {
            const float x = c;
            return c <= 10 ? x / 3294.6f : std::pow((x + 14.025f) / 269.025f, 2.4f);
        };
        return {channel(r), channel(g), channel(b)};
    }
    const float alpha = static_cast<float>(a) / 255.0f;
    auto channel = [alpha](std::uint8_t c) {
        // The channel is treated as premultiplied: divide by alpha, decode, then multiply by alpha
        // again; at a = 255 this is a plain decode.
        return srgb_to_linear(static_cast<float>(c) / (255.0f * alpha)) * alpha;
    };
    return {channel(r), channel(g), channel(b)};
}

WaterfallUniforms waterfall_uniforms(const Mat4& mvp, std::uint64_t head, std::int32_t band,
                                     const Theme& theme, float height_scale) {
    auto linear = [](Color c, float w) {
        const Vec3 l = waterfall_linear(c.r, c.g, c.b, c.a);
        return Vec4{l[0], l[1], l[2], w};
    };
    WaterfallUniforms u;
    u.mvp = mvp;
    u.params = {static_cast<float>(kWaterfallGridBands), static_cast<float>(kWaterfallGridRows),
                static_cast<float>(head), static_cast<float>(band)};
    // The fog colour's w carries the height scale.
    u.fog = linear(theme.plot_bg, height_scale);
    u.accent = linear(theme.plot_trace, 1.0f);
    // The accent colour is the ramp's first stop, at 0; the six text_dim stops follow at the
    // kRampPositions values.
    u.ramp[0] = linear(theme.accent, 0.0f);
    for (std::size_t i = 0; i < kRampPositions.size(); ++i) {
        u.ramp[i + 1] = linear(theme.text_dim, kRampPositions[i]);
    }
    return u;
}

std::array<std::byte, 224> waterfall_uniform_bytes(const WaterfallUniforms& u) {
    std::array<std::byte, 224> bytes{};
    const std::array<float, 56> floats = block_floats(u);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(floats[i]);
        for (std::size_t k = 0; k < 4; ++k) {
            // Writing the low byte first gives little-endian bytes whatever the host's byte order.
            bytes[i * 4 + k] = static_cast<std::byte>((bits >> (8 * k)) & 0xffu);
        }
    }
    return bytes;
}

}  // namespace ostrel

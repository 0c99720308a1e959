// The waterfall's CPU-side maths: camera, strips, drawing order, band,
// uniform block and the limits the camera puts on stored settings.
#include "ostrel-ui/waterfall/waterfall_camera.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "ostrel-ui/look/theme.hpp"

namespace ostrel {
namespace {

// Infinity and NaN are used to check that waterfall_settings_in_use clamps infinities to the ends
// of each range and replaces NaN with the setting's default.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using D4 = std::array<double, 4>;

// mvp x (x, y, z, 1) in double precision.
D4 transform(const Mat4& m, double x, double y, double z) {
    // Mat4 is stored column by column, so entry (row, col) is m[col * 4 + row]. Each result row
    // sums one matrix row against (x, y, z, 1), which gives clip coordinates before the divide by
    // w.
    D4 r{};
    for (int row = 0; row < 4; ++row) {
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
    return r;
}

// Builds the camera the way the panel does, through waterfall_settings_in_use, so values here are
// clamped first. The default 400 x 250 rect gives aspect 1.6.
WaterfallCamera camera(float rotate, float angle, float zoom, float w = 400, float h = 250) {
    WaterfallSettings s;
    s.rotate = rotate;
    s.angle = angle;
    s.zoom = zoom;
    return waterfall_camera(waterfall_settings_in_use(s), w, h);
}

// Length of the eye vector from the origin, in double. The limits test expects it to equal the
// zoom in use.
double distance(const Vec3& eye) {
    return std::sqrt(double(eye[0]) * eye[0] + double(eye[1]) * eye[1] + double(eye[2]) * eye[2]);
}

TEST(WaterfallCamera, DefaultViewLooksAtTheTargetFromThePlusZSide) {
    const WaterfallCamera c = camera(0.0f, 0.5f, 2.4f);
    // At angle 0.5 the pitch is 0.5 x 1.3 + 0.12 = 0.77 rad. With zoom 2.4 this puts the eye at y
    // = 2.4 sin 0.77 ≈ 1.67 and z = 2.4 cos 0.77 ≈ 1.72. x is 0 because rotate is 0.
    const double pitch = 0.5 * 1.3 + 0.12;
    EXPECT_NEAR(c.eye[0], 0.0, 1e-6);
    EXPECT_NEAR(c.eye[1], 2.4 * std::sin(pitch), 1e-5);
    EXPECT_NEAR(c.eye[2], 2.4 * std::cos(pitch), 1e-5);
    EXPECT_NEAR(c.eye[2], 1.72, 0.01);

    // The target lands in the middle of the view, at the eye's distance.
    const D4 t = transform(c.mvp, 0.0, 0.18, 0.0);
    // The look-at target is (0, 0.18, 0), about hypot(1.49, 1.72) ≈ 2.28 from the eye. That
    // distance must come out as clip w, since w is the distance along the view.
    const double to_target = std::hypot(c.eye[1] - 0.18, c.eye[2]);
    EXPECT_NEAR(t[0] / t[3], 0.0, 1e-6);
    EXPECT_NEAR(t[1] / t[3], 0.0, 1e-6);
    EXPECT_NEAR(t[3], to_target, 1e-5);

    // Depth 0 at the near plane (0.05 along the view) to 1 at the far (20).
    const double dir[3] = {0.0, (0.18 - c.eye[1]) / to_target, -c.eye[2] / to_target};
    // Points 0.05 and 20 along the unit view direction must land at depth 0 and 1 after the
    // divide. So depth runs 0..1, not -1..1, and w keeps equalling the distance travelled.
    for (const auto& [along, depth] : {std::pair{0.05, 0.0}, std::pair{20.0, 1.0}}) {
        const D4 p = transform(c.mvp, c.eye[0] + dir[0] * along, c.eye[1] + dir[1] * along,
                               c.eye[2] + dir[2] * along);
        EXPECT_NEAR(p[2] / p[3], depth, 1e-4) << along;
        EXPECT_NEAR(p[3], along, 1e-4) << along;
    }
    // Right-handed: +x lies to the right, +y up.
    const D4 right = transform(c.mvp, 0.5, 0.18, 0.0);
    const D4 up = transform(c.mvp, 0.0, 0.5, 0.0);
    // A mirrored matrix would flip one of these signs: right of the target must give positive NDC
    // x, and above it positive NDC y.
    EXPECT_GT(right[0] / right[3], 0.0);
    EXPECT_GT(up[1] / up[3], 0.0);
}

TEST(WaterfallCamera, AspectOfThePlotRect) {
    struct Case {
        float w, h, aspect;
    };
    // Aspect is width over height: 400 / 250 = 1.6. 10 / 250 = 0.04 is raised to 0.1, and 0 x 0
    // also gives 0.1 instead of dividing by zero.
    const Case cases[] = {{400, 250, 1.6f}, {250, 250, 1.0f}, {10, 250, 0.1f}, {0, 0, 0.1f}};
    for (const Case& c : cases) {
        // Seen from straight ahead the view's right axis is world x, so the
        // first entry is the focal factor over the aspect.
        const WaterfallCamera cam = camera(0.0f, 0.5f, 2.4f, c.w, c.h);
        // Only the x scale follows the aspect. At 1.6, mvp[0] is 2.4142134 / 1.6 ≈ 1.509, while
        // mvp[5] equals the default camera's for every rect.
        EXPECT_NEAR(cam.mvp[0], 2.4142134f / c.aspect, 1e-5) << c.w << " x " << c.h;
        EXPECT_NEAR(cam.mvp[5] / camera(0.0f, 0.5f, 2.4f).mvp[5], 1.0, 1e-6);
    }
}

TEST(WaterfallCamera, StoredSettingsAreLimitedWhereTheCameraUsesThem) {
    struct Case {
        float rotate, angle, projector, zoom;
        float rotate_used, angle_used, projector_used, zoom_used;
    };
    // Each case gives stored values and what the camera must see. 3.0 and 1.116 clamp to 1, -0.5
    // to 0, zoom 0.5 up to 1.3 and 10 down to 4.5. Infinities go to the nearer end, and NaN to the
    // defaults 0, 0.5, 0 and 2.4.
    const Case cases[] = {
        {0.3f, 0.4f, 0.2f, 2.0f, 0.3f, 0.4f, 0.2f, 2.0f},
        {3.0f, 1.116f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 1.3f},
        {-kInf, -2.0f, kInf, 10.0f, -1.0f, 0.0f, 1.0f, 4.5f},
        {kInf, kInf, 1e30f, kInf, 1.0f, 1.0f, 1.0f, 4.5f},
        {kNaN, kNaN, kNaN, kNaN, 0.0f, 0.5f, 0.0f, 2.4f},
    };
    for (const Case& c : cases) {
        WaterfallSettings stored;
        stored.rotate = c.rotate;
        stored.angle = c.angle;
        stored.projector = c.projector;
        stored.zoom = c.zoom;
        // Setting the wall checks that the boolean passes through the limiting untouched.
        stored.wall = true;
        const WaterfallSettings used = waterfall_settings_in_use(stored);
        SCOPED_TRACE(testing::Message()
                     << c.rotate << ' ' << c.angle << ' ' << c.projector << ' ' << c.zoom);
        EXPECT_EQ(used.rotate, c.rotate_used);
        EXPECT_EQ(used.angle, c.angle_used);
        EXPECT_EQ(used.projector, c.projector_used);
        EXPECT_EQ(used.zoom, c.zoom_used);
        EXPECT_TRUE(used.wall);

        const WaterfallCamera cam = waterfall_camera(used, 400, 250);
        // Even at the extremes the matrix must hold no inf or NaN, and the eye must sit exactly
        // zoom away. The elevation must stay under 1.5 rad; with angle 1 the pitch from the first
        // test is 1.3 + 0.12 = 1.42.
        for (float v : cam.mvp) EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(distance(cam.eye), c.zoom_used, 1e-5);
        // The camera stays below the pole, so the look-at keeps its up axis.
        EXPECT_LT(std::asin(cam.eye[1] / distance(cam.eye)), 1.5);
        // Any in-use projector, including the clamped extremes, must map to a band inside 0..63.
        const std::int32_t band = waterfall_band(true, used.projector);
        EXPECT_GE(band, 0);
        EXPECT_LE(band, 63);
    }
}

TEST(WaterfallCamera, HighlightedBand) {
    struct Case {
        bool wall;
        float projector;
        std::int32_t band;
    };
    // The expected bands fit projector x 63 rounded to nearest: 0.5 gives 31.5, so 32, and 0.01
    // gives 0.63, so 1. NaN counts as 0, values outside 0..1 end at 0 or 63, and the wall off
    // gives -1.
    const Case cases[] = {
        {false, 0.5f, -1}, {true, 0.5f, 32}, {true, 1.0f, 63}, {true, 0.0f, 0},
        {true, 0.01f, 1},  {true, kNaN, 0},  {true, -3.0f, 0}, {true, 7.0f, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waterfall_band(c.wall, c.projector), c.band) << c.wall << ' ' << c.projector;
    }
}

TEST(WaterfallCamera, StripsAndWallSegments) {
    struct Case {
        std::uint64_t filled;
        bool line_only;
        std::uint32_t strips, wall;
    };
    // A strip joins two filled rows, so 2 rows give 1 strip and 48 give 47. 500 filled rows still
    // give 47, since the ring holds 48. A single row gives a strip only as a line, and never a
    // wall segment.
    const Case cases[] = {
        {0, false, 0, 0},    {0, true, 0, 0},    {1, false, 0, 0},
        {1, true, 1, 0},     {2, false, 1, 1},   {2, true, 1, 1},
        {48, false, 47, 47}, {48, true, 47, 47}, {500, false, 47, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << (c.line_only ? " line" : " fill"));
        EXPECT_EQ(waterfall_instance_count(c.filled, c.line_only), c.strips);
        EXPECT_EQ(waterfall_wall_segments(c.filled, true), c.wall);
        EXPECT_EQ(waterfall_wall_segments(c.filled, false), 0u);
    }
}

// 0 .. n - 1, the expected order when distance from the eye falls as the grid row index rises.
std::vector<std::uint32_t> ascending(std::uint32_t n) {
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

TEST(WaterfallCamera, StripsAreDrawnFarthestFirst) {
    // From the default view the newest rows (negative z) are farthest.
    EXPECT_EQ(waterfall_draw_order(47, camera(0.0f, 0.5f, 2.4f).eye), ascending(47));
    // From behind the oldest are.
    std::vector<std::uint32_t> descending = ascending(47);
    // With rotate 1 the eye is behind the surface, so the order must be the exact reverse.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(waterfall_draw_order(47, camera(1.0f, 0.5f, 2.4f).eye), descending);
    // From the side: the strips nearest the middle (23 and its neighbours)
    // are nearest and come last.
    const auto side = waterfall_draw_order(47, camera(0.5f, 0.0f, 2.4f).eye);
    // From the side (rotate 0.5, angle 0), distance depends only on a row's offset from the
    // middle. Strips 0 and 46 tie as farthest, and strip 23, the middle of 0..46, must come last.
    EXPECT_THAT(side, testing::UnorderedElementsAreArray(ascending(47)));
    EXPECT_EQ(side.back(), 23u);
    EXPECT_THAT(std::vector(side.begin(), side.begin() + 2),
                testing::UnorderedElementsAre(0u, 46u));

    // A count of 0 gives an empty order, and a count of 1 gives {0}.
    EXPECT_TRUE(waterfall_draw_order(0, camera(0.0f, 0.5f, 2.4f).eye).empty());
    EXPECT_EQ(waterfall_draw_order(1, camera(0.0f, 0.5f, 2.4f).eye), ascending(1));
    // Equal keys (all NaN here) keep ascending order.
    EXPECT_EQ(waterfall_draw_order(5, {kNaN, kNaN, kNaN}), ascending(5));
}

TEST(WaterfallCamera, ThemeColoursBecomeLinear) {
    struct Case {
        std::uint8_t c, a;
        float linear;
    };
    // Reference values of the sRGB curve; premultiplied channels are
    // unpremultiplied first and premultiplied again in linear light.
    const Case cases[] = {
        {0, 255, 0.0f},         {255, 255, 1.0f},      {188, 255, 0.5028865f},
        {128, 255, 0.2158605f}, {10, 255, 0.0030353f}, {64, 128, 0.2140411f * 128 / 255},
        {10, 0, 10 / 3294.6f},  {255, 0, 1.0f},
    };
    // 64 at alpha 128 unpremultiplies to about 127.5 before the sRGB curve, hence 0.2140411 scaled
    // back by 128 / 255. At alpha 0 the channel goes through the curve as it stands: 10 lies on
    // the linear segment, so 10 / 255 / 12.92 = 10 / 3294.6.
    for (const Case& c : cases) {
        const Vec3 l = waterfall_linear(c.c, c.c, c.c, c.a);
        EXPECT_NEAR(l[0], c.linear, 2e-6f) << int(c.c) << " at alpha " << int(c.a);
        // All three channels share one conversion, so equal inputs must give bitwise equal
        // outputs.
        EXPECT_EQ(l[0], l[1]);
        EXPECT_EQ(l[1], l[2]);
    }
}

// Rebuilds a float from four bytes, lowest first, so the block is read as little-endian on any
// host.
float float_at(const std::array<std::byte, 224>& bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k)
        bits |= std::to_integer<std::uint32_t>(bytes[offset + k]) << (8 * k);
    return std::bit_cast<float>(bits);
}

TEST(WaterfallCamera, UniformBlockLayout) {
    // The theme only feeds the fog, accent and ramp colours.
    const Theme theme = theme_by_name("aurora");
    const WaterfallCamera cam = camera(0.2f, 0.5f, 2.4f);
    // Head 5 and band 32 should reappear as params[2] and params[3].
    const WaterfallUniforms u = waterfall_uniforms(cam.mvp, 5, 32, theme, 0.55f);
    const auto bytes = waterfall_uniform_bytes(u);

    // Little-endian: 64.0 is 0x42800000.
    EXPECT_EQ(bytes[64], std::byte{0x00});
    // 64.0f is 0x42800000, stored as 00 00 80 42 at offsets 64..67: the first word of params,
    // right after the 64-byte matrix.
    EXPECT_EQ(bytes[66], std::byte{0x80});
    EXPECT_EQ(bytes[67], std::byte{0x42});
    // The matrix fills offsets 0..63 in its column-by-column order, compared bit for bit.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(float_at(bytes, i * 4), cam.mvp[i]) << i;

    auto linear = [](Color c) { return waterfall_linear(c.r, c.g, c.b, c.a); };
    struct Member {
        std::size_t offset;
        Vec3 rgb;
        float w;
    };
    const Vec3 dim = linear(theme.text_dim);
    // The members step 16 bytes. Fog is at 80 with the height scale in w, and accent at 96 holds
    // the plot trace colour with w 1. Then come seven ramp stops from 112: the theme accent at 0,
    // then text_dim at 0.1 to 1.0 in steps of 0.18.
    const Member members[] = {
        {80, linear(theme.plot_bg), 0.55f},
        {96, linear(theme.plot_trace), 1.0f},
        {112, linear(theme.accent), 0.0f},
        {128, dim, 0.1f},
        {144, dim, 0.28f},
        {160, dim, 0.46f},
        {176, dim, 0.64f},
        {192, dim, 0.82f},
        {208, dim, 1.0f},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.offset);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(float_at(bytes, m.offset + 4 * k), m.rgb[k]);
        EXPECT_EQ(float_at(bytes, m.offset + 12), m.w);
    }
    // params holds bands 64, rows 48, head 5 and band 32, each as a float.
    EXPECT_EQ(float_at(bytes, 64), 64.0f);
    EXPECT_EQ(float_at(bytes, 68), 48.0f);
    EXPECT_EQ(float_at(bytes, 72), 5.0f);
    EXPECT_EQ(float_at(bytes, 76), 32.0f);
    // A band of -1 (wall off) stays -1.0 in the block rather than being clamped to a valid band.
    EXPECT_EQ(
        float_at(waterfall_uniform_bytes(waterfall_uniforms(cam.mvp, 0, -1, theme, 0.55f)), 76),
        -1.0f);
}

}  // namespace
}  // namespace ostrel

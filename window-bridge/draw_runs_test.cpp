// How a draw command's triangles are split into fill runs.
#include "window-bridge/draw_runs.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "window-bridge/textures.hpp"

namespace ostrel {

// Lets gtest print a DrawRun as {fill, first, count} when EXPECT_EQ fails. The fill is printed as
// its enumerator's number: Opaque 0, Solid 1, Textured 2.
std::ostream& operator<<(std::ostream& os, const DrawRun& r) {
    return os << '{' << int(r.fill) << ',' << r.first << ',' << r.count << '}';
}

namespace {

// The atlas's texture id; any other id counts as a different texture.
constexpr std::uint64_t kAtlas = 7;
// The white texel's coordinate. Glyph triangles sample (0.5, 0.5) instead, which makes them
// textured.
const ImVec2 kWhite{0.25f, 0.75f};
// An alpha of 128 makes a triangle translucent, so it can only be filled Solid or Textured.
constexpr ImU32 kOpaque = IM_COL32(10, 20, 30, 255), kHalf = IM_COL32(10, 20, 30, 128);

enum class Tri { BigOpaque, BigHalf, SmallOpaque, SmallHalf, Glyph };

// One triangle per entry, in order, as one command on texture `texture`.
// Big ones cover 64 x 64 points (2048 square points), small ones 4 x 4.
struct Fixture {
    ImDrawListSharedData shared;
    ImDrawList list{&shared};
    ImDrawCmd cmd;

    Fixture(std::initializer_list<Tri> tris, std::uint64_t texture = kAtlas) {
        for (Tri t : tris) {
            const bool big = t == Tri::BigOpaque || t == Tri::BigHalf;
            // Each triangle is right-angled with legs of length s, so its area is s*s/2. 64 gives
            // 2048, which equals kOwnRunArea and counts as large because the test is >=. 4 gives
            // 8.
            const float s = big ? 64.0f : 4.0f;
            const ImU32 col = t == Tri::BigOpaque || t == Tri::SmallOpaque ? kOpaque : kHalf;
            const ImVec2 uv = t == Tri::Glyph ? ImVec2(0.5f, 0.5f) : kWhite;
            // Each triangle gets three vertices of its own, indexed base, base+1 and base+2.
            const auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
            for (ImVec2 p : {ImVec2(0, 0), ImVec2(s, 0), ImVec2(0, s)})
                list.VtxBuffer.push_back(ImDrawVert{p, uv, col});
            for (int k = 0; k < 3; ++k) list.IdxBuffer.push_back(ImDrawIdx(base + k));
        }
        cmd.TextureId = texture_im_id(texture);
        cmd.ElemCount = static_cast<unsigned>(list.IdxBuffer.Size);
    }

    // By default the atlas has a white texel and the scale is 1 pixel per point.
    std::vector<DrawRun> runs(std::optional<WhiteTexel> white = WhiteTexel{kAtlas, kWhite},
                              float ppp = 1.0f) const {
        std::vector<DrawRun> out;
        draw_runs(list, cmd, white, ppp, out);
        return out;
    }
};

using enum Tri;
using enum RunFill;

struct Case {
    const char* name;
    std::initializer_list<Tri> tris;
    std::vector<DrawRun> runs;
};

// Tracing the fifth case: Glyph allows only Textured and BigHalf only Solid, so the first run
// closes after 3 indices. SmallOpaque allows any fill and joins the Solid run. BigOpaque allows
// only Opaque, so it opens a third run.
TEST(DrawRuns, SplitsByTheCheapestFillThatSuitsEveryTriangleInOrder) {
    const Case cases[] = {
        {"glyphs only", {Glyph, Glyph}, {{Textured, 0, 6}}},
        {"a large opaque rectangle", {BigOpaque, BigOpaque}, {{Opaque, 0, 6}}},
        {"small opaque shapes join the glyphs around them",
         {Glyph, SmallOpaque, Glyph},
         {{Textured, 0, 9}}},
        {"a small opaque shape joins the large opaque run, a translucent one the glyphs",
         {BigOpaque, SmallOpaque, SmallHalf, Glyph},
         {{Opaque, 0, 6}, {Textured, 6, 6}}},
        {"a large translucent shape is blended untextured",
         {Glyph, BigHalf, SmallOpaque, BigOpaque},
         {{Textured, 0, 3}, {Solid, 3, 6}, {Opaque, 9, 3}}},
        {"untextured alone", {SmallHalf, SmallOpaque}, {{Solid, 0, 6}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixture(c.tris).runs(), c.runs) << c.name;
    }
}

TEST(DrawRuns, OnlyTheAtlasWhiteTexelCountsAsUntextured) {
    const std::vector<DrawRun> whole{{Textured, 0, 6}};
    // Another texture sampled at the same coordinate has colours of its own.
    EXPECT_EQ(Fixture({BigOpaque, BigOpaque}, kAtlas + 1).runs(), whole);
    // Without a white texel no triangle counts as untextured.
    EXPECT_EQ(Fixture({BigOpaque, BigOpaque}).runs(std::nullopt), whole);
}

// The area is scaled by ppp squared: 8 * 16 * 16 = 2048.
TEST(DrawRuns, SizeIsMeasuredInPixels) {
    // A small triangle, 8 square points, is 2048 square pixels at 16 pixels
    // per point.
    Fixture f({SmallOpaque, Glyph});
    EXPECT_EQ(f.runs(WhiteTexel{kAtlas, kWhite}, 1.0f), (std::vector<DrawRun>{{Textured, 0, 6}}));
    // At 16 pixels per point the small opaque triangle is large and allows only Opaque, so the
    // glyph after it goes into a run of its own.
    EXPECT_EQ(f.runs(WhiteTexel{kAtlas, kWhite}, 16.0f),
              (std::vector<DrawRun>{{Opaque, 0, 3}, {Textured, 3, 3}}));
}

}  // namespace
}  // namespace ostrel

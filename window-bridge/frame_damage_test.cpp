// Which tiles a frame damages, against the frame before it.
#include "window-bridge/frame_damage.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "window-bridge/textures.hpp"

namespace ostrel {

// Let EXPECT_EQ print and compare vectors of PixelRect; placing them in ostrel lets
// argument-dependent lookup find them.
std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
    return os << '{' << r.x << ',' << r.y << ',' << r.width << ',' << r.height << '}';
}
bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

constexpr std::uint64_t kTexture = 3;
constexpr std::uint32_t kW = 200, kH = 100;  // 13 x 7 tiles of 16, the last ones cut

// One command of axis-aligned rectangles on a kW x kH display.
struct Frame {
    ImDrawListSharedData shared;
    ImDrawList list{&shared};
    ImDrawList* lists[1] = {&list};
    ImDrawData data;

    // Each rectangle (x0, y0, x1, y1) becomes four vertices and the triangles (0,1,2) and (0,2,3),
    // all in one command clipped to the display.
    explicit Frame(std::initializer_list<ImVec4> rects) {
        for (const ImVec4& r : rects) {
            const auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
            for (ImVec2 p :
                 {ImVec2(r.x, r.y), ImVec2(r.z, r.y), ImVec2(r.z, r.w), ImVec2(r.x, r.w)})
                list.VtxBuffer.push_back(ImDrawVert{p, ImVec2(0, 0), IM_COL32_WHITE});
            for (int k : {0, 1, 2, 0, 2, 3}) list.IdxBuffer.push_back(ImDrawIdx(base + k));
        }
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, kW, kH);
        cmd.TextureId = texture_im_id(kTexture);
        cmd.ElemCount = static_cast<unsigned>(list.IdxBuffer.Size);
        list.CmdBuffer.push_back(cmd);
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.DisplaySize = ImVec2(kW, kH);
        data.FramebufferScale = ImVec2(1, 1);
    }

    FrameDamage damage(DamageState& state, std::uint32_t w = kW, std::uint32_t h = kH) const {
        FrameLook look;
        look.width = w;
        look.height = h;
        // Every texture has version 1, so every command is drawn; clear colour, white texel and
        // callbacks keep their defaults.
        look.texture_version = [](std::uint64_t) { return std::optional<std::uint64_t>(1); };
        return frame_damage(state, data, look);
    }
};

// The background quad's triangles have bounds reaching every tile.
const ImVec4 kBackground{0, 0, kW, kH};

struct Case {
    const char* name;
    std::initializer_list<ImVec4> next;
    bool full;
    std::vector<PixelRect> rects;
};

TEST(FrameDamage, RepaintsTheTilesWhoseDrawingChanged) {
    // At the cut edge the new shape reaches column 12 and rows 5..6, clamped to 200 x 100 as width
    // 8 and height 20; in the last case every row's triangles change, so all 91 tiles are damaged.
    const Case cases[] = {
        {"nothing changed", {kBackground, {40, 40, 50, 50}}, false, {}},
        // The shape's old tile and its new one.
        {"a small shape moved to another tile",
         {kBackground, {140, 70, 150, 80}},
         false,
         {{32, 32, 32, 32}, {128, 64, 32, 32}}},
        {"a shape grew over a block of tiles",
         {kBackground, {40, 40, 120, 80}},
         false,
         {{32, 32, 96, 64}}},
        {"a shape at the cut edge",
         {kBackground, {40, 40, 50, 50}, {195, 90, 199, 99}},
         false,
         {{192, 80, 8, 20}}},
        {"most tiles changed", {{0, 0, kW, kH - 10}, {40, 40, 50, 50}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageState state;
        // Full because the new state keeps no tiles; it stores the hashes the case's frame is
        // compared with.
        EXPECT_TRUE(Frame({kBackground, {40, 40, 50, 50}}).damage(state).full);
        const FrameDamage d = Frame(c.next).damage(state);
        EXPECT_EQ(d.full, c.full);
        if (!c.full) {
            EXPECT_EQ(d.rects, c.rects);
        }
    }
}

TEST(FrameDamage, ALostTargetOrAnotherSizeRepaintsEverything) {
    const Frame frame({kBackground});
    DamageState state;
    frame.damage(state);
    EXPECT_FALSE(frame.damage(state).full);
    // Width 201 changes the look hash and makes 14 columns.
    EXPECT_TRUE(frame.damage(state, kW + 1, kH).full);
    damage_forget(state);
    EXPECT_TRUE(frame.damage(state).full);
}

TEST(FrameDamage, AnIndexPastTheVerticesRepaintsEverything) {
    Frame broken({kBackground});
    DamageState state;
    // Stores valid hashes, so only the bad index can make the next frame full.
    broken.damage(state);
    // 99 lies past the quad's four vertices, so fold_triangles fails.
    broken.list.IdxBuffer[2] = 99;
    EXPECT_TRUE(broken.damage(state).full);
}

}  // namespace
}  // namespace ostrel

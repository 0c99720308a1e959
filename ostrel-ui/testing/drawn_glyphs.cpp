/*
 * Reads back the text drawn inside a rectangle from the toolkit's draw lists. Each run of four
 * vertices whose texture corners match a baked glyph's atlas rectangle, clockwise from the top
 * left, counts as that glyph; those whose quad lies wholly in the rectangle are sorted by left x
 * and written out as UTF-8. The result is visual left-to-right order, not logical order, and
 * glyphs that are not visible, such as spaces, never appear. One overload reads a single draw
 * list; the other reads every list of the last rendered frame.
 */
#include "ostrel-ui/testing/drawn_glyphs.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using Corner = std::pair<float, float>;

// A glyph's left x on screen, used for sorting, and its codepoint.
struct Placed {
    float x = 0;
    unsigned int codepoint = 0;
};

// Every baked glyph by the atlas coordinates of its top left corner.
std::map<Corner, const ImFontGlyph*> atlas_glyphs() {
    // Keyed by atlas top-left UV; when two glyphs share a corner, emplace keeps the first one
    // found.
    std::map<Corner, const ImFontGlyph*> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        for (const ImFontGlyph& g : font->Glyphs) {
            // Only visible glyphs have quads to match.
            if (g.Visible) glyphs.emplace(Corner{g.U0, g.V0}, &g);
        }
    }
    return glyphs;
}

bool uv_at(const ImDrawVert& v, float u, float w) { return v.uv.x == u && v.uv.y == w; }

// A glyph's quad: its corners clockwise from the top left, each with the
// glyph's own atlas corner.
const ImFontGlyph* glyph_at(const std::map<Corner, const ImFontGlyph*>& glyphs,
                            const ImDrawVert* v) {
    // The first vertex must be a glyph's top-left; the other three must match that same glyph's
    // corners.
    auto it = glyphs.find(Corner{v[0].uv.x, v[0].uv.y});
    if (it == glyphs.end()) return nullptr;
    const ImFontGlyph& g = *it->second;
    return uv_at(v[1], g.U1, g.V0) && uv_at(v[2], g.U1, g.V1) && uv_at(v[3], g.U0, g.V1) ? &g
                                                                                         : nullptr;
}

void collect(const ImDrawList& list, ImRect within,
             const std::map<Corner, const ImFontGlyph*>& glyphs, std::vector<Placed>& out) {
    const ImDrawVert* v = list.VtxBuffer.Data;
    // `i + 4 <= Size` keeps v[i + 3] in range.
    for (int i = 0; i + 4 <= list.VtxBuffer.Size; ++i) {
        const ImFontGlyph* g = glyph_at(glyphs, v + i);
        if (!g) continue;
        // The quad runs from the top-left vertex to the bottom-right one; a glyph only partly
        // inside is left out.
        if (within.Contains(ImRect(v[i].pos, v[i + 2].pos))) {
            out.push_back({v[i].pos.x, g->Codepoint});
        }
        // Skips the rest of a matched quad; unmatched vertices advance by one, so quads not
        // aligned to 4 are still found.
        i += 3;
    }
}

std::string left_to_right(std::vector<Placed> placed) {
    // A stable sort keeps draw order for glyphs at the same x.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.x < b.x; });
    std::string text;
    for (const Placed& p : placed) {
        // UTF-8 needs at most 4 bytes, plus the terminator.
        char buf[5];
        text += ImTextCharToUtf8(buf, p.codepoint);
    }
    return text;
}

}  // namespace

std::string drawn_glyphs(const ImDrawList& list, ImRect within) {
    std::vector<Placed> placed;
    collect(list, within, atlas_glyphs(), placed);
    return left_to_right(std::move(placed));
}

std::string drawn_glyphs(ImRect within) {
    const auto glyphs = atlas_glyphs();
    std::vector<Placed> placed;
    const ImDrawData* data = ImGui::GetDrawData();
    // Before the first render there is no draw data, and the result is empty.
    for (int i = 0; data && i < data->CmdListsCount; ++i) {
        collect(*data->CmdLists[i], within, glyphs, placed);
    }
    return left_to_right(std::move(placed));
}

}  // namespace ostrel

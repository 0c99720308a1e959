/*
 * Decides which framebuffer tiles a frame must repaint by hashing every tile and comparing the
 * result with the hashes kept in DamageState from the frame before. frame_damage seeds each tile
 * with a hash of the frame's look, then walks the draw lists in order. fold_triangles mixes each
 * triangle, with its command's clip, texture and version, into every tile its widened bounds
 * reach, while paint callbacks mix in a per-call counter. Tiles whose hash differs from the stored
 * one are damaged, and damaged_rects merges them into rectangles. The new hashes replace the
 * stored ones whatever the outcome, and anything whose pixels cannot be predicted forces a full
 * repaint.
 */
#include "window-bridge/frame_damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "window-bridge/pixel_rect.hpp"
#include "window-bridge/textures.hpp"

namespace ostrel {
namespace {

constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;

// Rotating before the xor and multiply makes the result depend on order, so folding the same
// values in another order generally gives another hash.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (std::rotl(h, 23) ^ v) * kMul; }

// Packs the raw bit patterns, a in the low half and b in the high, so only bit-identical floats
// match; 0.0 and -0.0 hash differently.
std::uint64_t bits(float a, float b) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(a)} |
           std::uint64_t{std::bit_cast<std::uint32_t>(b)} << 32;
}

// Every tile starts from this hash, so a change to size, scale, display rectangle, clear colour or
// white texel alters all tiles and also fails the state.look check in frame_damage.
std::uint64_t look_hash(const ImDrawData& dd, const FrameLook& look) {
    std::uint64_t h = mix(look.width, look.height);
    h = mix(h, bits(look.pixels_per_point, 0));
    h = mix(h, bits(dd.DisplayPos.x, dd.DisplayPos.y));
    h = mix(h, bits(dd.DisplaySize.x, dd.DisplaySize.y));
    h = mix(h, bits(look.clear[0], look.clear[1]));
    h = mix(h, bits(look.clear[2], look.clear[3]));
    if (look.white_texel) {
        h = mix(h, look.white_texel->texture);
        h = mix(h, bits(look.white_texel->uv.x, look.white_texel->uv.y));
    }
    return h;
}

// Starts from the command's hash, so identical vertices under another clip, texture or version
// hash differently; the vertex order counts as well.
std::uint64_t triangle_hash(std::uint64_t command, const ImDrawVert* const (&v)[3]) {
    std::uint64_t h = command;
    for (const ImDrawVert* p : v) {
        h = mix(h, bits(p->pos.x, p->pos.y));
        h = mix(h, bits(p->uv.x, p->uv.y));
        h = mix(h, p->col);
    }
    return h;
}

// The tile grid of one frame and the hashes being folded into it.
struct Grid {
    std::int32_t columns = 0, rows = 0;
    std::vector<std::uint64_t> tiles;

    // The inclusive span must lie within columns x rows; spans reaching here come from tiles_of on
    // rectangles clamped to a clip.
    void fold(const TileSpan& s, std::uint64_t v) {
        for (std::int32_t y = s.y0; y <= s.y1; ++y) {
            std::uint64_t* row = &tiles[std::size_t(y) * columns];
            for (std::int32_t x = s.x0; x <= s.x1; ++x) row[x] = mix(row[x], v);
        }
    }
};

// The pixels a triangle may cover, widened by one on each side so that the
// rasteriser's rounding stays inside, within `clip`. Coordinates that are
// not finite reach the whole clip.
TileSpan triangle_span(const ImDrawVert* const (&v)[3], const ImDrawData& dd, ImVec2 scale,
                       PixelRect clip) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const ImDrawVert* p : v) {
        const float x = (p->pos.x - dd.DisplayPos.x) * scale.x;
        const float y = (p->pos.y - dd.DisplayPos.y) * scale.y;
        // A coordinate that is not finite gives the whole clip, so the damage errs toward too
        // much.
        if (!std::isfinite(x) || !std::isfinite(y)) return tiles_of(clip);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    auto px = [](float v, std::int32_t lo, std::int32_t hi) {
        return static_cast<std::int32_t>(std::clamp(v, float(lo), float(hi)));
    };
    // At scale 1, x from 40 to 50 gives pixels 39 to 51 (width 12), which tiles_of turns into
    // columns 2..3, pixels 32 to 63.
    const std::int32_t cx1 = clip.x + clip.width, cy1 = clip.y + clip.height;
    const std::int32_t left = px(std::floor(x0) - 1, clip.x, cx1);
    const std::int32_t top = px(std::floor(y0) - 1, clip.y, cy1);
    const std::int32_t right = px(std::ceil(x1) + 1, clip.x, cx1);
    const std::int32_t bottom = px(std::ceil(y1) + 1, clip.y, cy1);
    return tiles_of({left, top, right - left, bottom - top});
}

// Folds one command's triangles into the grid and appends their spans.
// False when an index points past the list's vertices.
bool fold_triangles(Grid& grid, const ImDrawList& list, const ImDrawCmd& cmd, PixelRect clip,
                    std::optional<std::uint64_t> version, const ImDrawData& dd, ImVec2 scale,
                    std::vector<TileSpan>& spans) {
    // Indices beyond a multiple of three are ignored.
    const unsigned triangles = cmd.ElemCount / 3;
    const bool drawn = version && !is_empty(clip);
    // An absent texture or empty clip draws nothing: each triangle still gets an empty span so
    // out.triangles stays numbered in draw order, but nothing is folded.
    if (!drawn) {
        spans.insert(spans.end(), triangles, TileSpan{});
        return true;
    }
    // Checked before the pointer arithmetic below; false makes the caller repaint everything.
    if (cmd.IdxOffset + std::size_t(cmd.ElemCount) > std::size_t(list.IdxBuffer.Size)) return false;
    std::uint64_t command =
        mix(mix(bits(float(clip.x), float(clip.y)), bits(float(clip.width), float(clip.height))),
            texture_id_of(cmd.TextureId));
    command = mix(command, *version);
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
    // Indices count from VtxOffset, so they are bounded by the vertices from there on.
    const std::size_t vertices = std::size_t(list.VtxBuffer.Size) - cmd.VtxOffset;
    for (unsigned t = 0; t < triangles; ++t) {
        if (idx[3 * t] >= vertices || idx[3 * t + 1] >= vertices || idx[3 * t + 2] >= vertices)
            return false;
        const ImDrawVert* const v[3] = {vtx + idx[3 * t], vtx + idx[3 * t + 1],
                                        vtx + idx[3 * t + 2]};
        const TileSpan span = triangle_span(v, dd, scale, clip);
        // An empty span folds nothing but is still appended to keep the numbering.
        if (!span.empty()) grid.fold(span, triangle_hash(command, v));
        spans.push_back(span);
    }
    return true;
}

// Runs of damaged tiles in each row, joined with the run of the same
// columns in the row above.
std::vector<PixelRect> damaged_rects(const std::vector<bool>& damaged, std::int32_t columns,
                                     std::int32_t rows, std::uint32_t width, std::uint32_t height) {
    // Runs of the previous row that may still grow downward.
    std::vector<TileSpan> open;
    std::vector<PixelRect> rects;
    auto close = [&](const TileSpan& s) {
        const std::int32_t x = s.x0 * kDamageTile, y = s.y0 * kDamageTile;
        // Clamps the last column and row to the framebuffer: at width 200, column 12 covers pixels
        // 192 to 199, width 8.
        rects.push_back({x, y, std::min<std::int32_t>((s.x1 + 1) * kDamageTile, width) - x,
                         std::min<std::int32_t>((s.y1 + 1) * kDamageTile, height) - y});
    };
    for (std::int32_t y = 0; y < rows; ++y) {
        std::vector<TileSpan> next;
        for (std::int32_t x = 0; x < columns; ++x) {
            if (!damaged[std::size_t(y) * columns + x]) continue;
            std::int32_t end = x;
            while (end + 1 < columns && damaged[std::size_t(y) * columns + end + 1]) ++end;
            auto above = std::find_if(open.begin(), open.end(),
                                      [&](const TileSpan& s) { return s.x0 == x && s.x1 == end; });
            // Only a run with exactly the same columns continues; any other run starts a new
            // rectangle, so each tile lands in exactly one rectangle.
            TileSpan s = above != open.end() ? *above : TileSpan{x, y, end, y};
            if (above != open.end()) open.erase(above);
            s.y1 = y;
            next.push_back(s);
            x = end;
        }
        // Runs above that nothing continued end at row y - 1.
        for (const TileSpan& s : open) close(s);
        open = std::move(next);
    }
    for (const TileSpan& s : open) close(s);
    return rects;
}

}  // namespace

FrameDamage frame_damage(DamageState& state, const ImDrawData& dd, const FrameLook& look) {
    Grid grid;
    // Ceiling division: 200 x 100 pixels gives 13 x 7 tiles.
    grid.columns = std::int32_t((look.width + kDamageTile - 1) / kDamageTile);
    grid.rows = std::int32_t((look.height + kDamageTile - 1) / kDamageTile);
    const std::uint64_t seen = look_hash(dd, look);
    grid.tiles.assign(std::size_t(grid.columns) * grid.rows, seen);
    // Increments on every call, so a callback's mix(frame, index) never equals the last frame's
    // and its tiles are always damaged.
    const std::uint64_t frame = ++state.frames;
    // Framebuffer pixels per display unit; a non-positive display size leaves 0, which clears
    // known below.
    const ImVec2 scale(dd.DisplaySize.x > 0 ? look.width / dd.DisplaySize.x : 0,
                       dd.DisplaySize.y > 0 ? look.height / dd.DisplaySize.y : 0);
    FrameDamage out;
    // An empty state.tiles, as after damage_forget, fails the size check whenever the grid has
    // tiles.
    bool known =
        state.look == seen && state.tiles.size() == grid.tiles.size() && scale.x > 0 && scale.y > 0;
    for (int l = 0; l < dd.CmdListsCount; ++l) {
        const ImDrawList& list = *dd.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const PixelRect clip =
                clip_pixels(cmd, dd, look.pixels_per_point, look.width, look.height);
            if (cmd.UserCallback == paint_callback_marker) {
                const auto index = paint_callback_index(cmd, look.callbacks);
                // A marker whose index is not found folds nothing.
                if (!index) continue;
                const PaintCallback& cb = (*look.callbacks)[*index];
                const TileSpan span = tiles_of(paint_pixels(cb, clip, dd, look.pixels_per_point));
                if (!span.empty()) grid.fold(span, mix(frame, *index));
                continue;
            }
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) continue;
            // What another callback draws is unknown.
            if (cmd.UserCallback) {
                // The loop goes on after known is cleared, so out.triangles and the stored hashes
                // still cover the whole frame.
                known = false;
                continue;
            }
            const auto version = look.texture_version(texture_id_of(cmd.TextureId));
            // On a bad index, triangles before it are already folded and appended.
            if (!fold_triangles(grid, list, cmd, clip, version, dd, scale, out.triangles))
                known = false;
        }
    }
    std::vector<bool> damaged(grid.tiles.size());
    std::size_t count = 0;
    // While known is false, state.tiles may have another size and is not read; damaged stays all
    // false.
    for (std::size_t t = 0; t < grid.tiles.size() && known; ++t)
        count += damaged[t] = grid.tiles[t] != state.tiles[t];
    // Stored even for a full repaint, so the next frame compares against this one.
    state.look = seen;
    state.tiles = std::move(grid.tiles);
    // With 91 tiles the limit is 54.6, so 55 damaged tiles repaint everything.
    out.full = !known || double(count) > kFullRepaintShare * double(damaged.size());
    if (!out.full)
        out.rects = damaged_rects(damaged, grid.columns, grid.rows, look.width, look.height);
    return out;
}

// Integer division: pixels {39, 39, 12, 12} give tiles 2..3 in both directions.
TileSpan tiles_of(PixelRect r) {
    if (is_empty(r)) return {};
    return {r.x / kDamageTile, r.y / kDamageTile, (r.x + r.width - 1) / kDamageTile,
            (r.y + r.height - 1) / kDamageTile};
}

}  // namespace ostrel

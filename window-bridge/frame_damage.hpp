#pragma once
// Which parts of the framebuffer a frame changes, for a target that keeps
// its pixels between frames. The framebuffer is cut into square tiles. Each
// tile's hash folds in, in draw order, every triangle whose bounds reach into
// it, with its command's clip rectangle and its texture's contents version,
// and every paint callback over it, which never counts as unchanged. A tile
// whose hash equals the last painted frame's would be painted the same.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

#include "window-bridge/draw_runs.hpp"
#include "window-bridge/paint_callback.hpp"

namespace ostrel {

inline constexpr std::int32_t kDamageTile = 16;  // pixels
// Above this share of damaged tiles the whole frame is repainted: the
// partial repaint's bookkeeping would cost more than it saves.
inline constexpr double kFullRepaintShare = 0.6;

// What decides a frame's pixels besides its triangles.
struct FrameLook {
    std::uint32_t width = 0, height = 0;  // framebuffer pixels
    float pixels_per_point = 1.0f;
    std::array<float, 4> clear{};
    std::optional<WhiteTexel> white_texel;
    const std::vector<PaintCallback>* callbacks = nullptr;
    // A texture's contents version; none for a texture that is not there,
    // whose commands draw nothing.
    std::function<std::optional<std::uint64_t>(std::uint64_t)> texture_version;
};

// A triangle's reach in tiles, inclusive; x1 < x0 when it draws nothing.
struct TileSpan {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool meets(const TileSpan& o) const {
        return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

// Kept from one painted frame to the next.
struct DamageState {
    std::uint64_t look = 0;            // of the last frame's FrameLook and display rectangle
    std::uint64_t frames = 0;          // varies what paint callbacks hash to
    std::vector<std::uint64_t> tiles;  // the last frame's hashes; empty when none are kept
};

struct FrameDamage {
    bool full = true;              // repaint everything
    std::vector<PixelRect> rects;  // else the damaged tiles, as disjoint rectangles
    // Per triangle of the frame, numbered in draw order across the lists'
    // commands (callbacks have none).
    std::vector<TileSpan> triangles;
};

// Hashes the frame into `state` and returns what changed since the frame
// hashed before. Forget the state when the target's pixels are lost.
FrameDamage frame_damage(DamageState& state, const ImDrawData& dd, const FrameLook& look);

inline void damage_forget(DamageState& state) { state.tiles.clear(); }

// The tile rectangle `r` (pixels) lies in.
TileSpan tiles_of(PixelRect r);

}  // namespace ostrel

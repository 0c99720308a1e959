#pragma once
// GUI-side texture registry. Code that draws registers, updates and frees
// images here during a pass; the changes travel with the frame output and the
// renderer applies them: sets before drawing, frees after (also on frames it
// skips).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

namespace ostrel {

// Straight-alpha RGBA, rows top to bottom.
struct ColorImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class TextureFilter { Linear, Nearest };

struct TextureSet {
    std::uint64_t id = 0;
    ColorImage image;
    // Top-left corner of a partial update; none replaces the whole texture.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pos;
    TextureFilter filter = TextureFilter::Linear;
    // The label graphics debuggers show; given when a texture is registered.
    std::string name;
};

struct TexturesDelta {
    std::vector<TextureSet> set;
    std::vector<std::uint64_t> free;
};

struct TextureRegistry {
    std::uint64_t next_id = 1;
    TexturesDelta pending;
};

inline ImTextureID texture_im_id(std::uint64_t id) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id));
}
inline std::uint64_t texture_id_of(ImTextureID t) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t));
}

// Edges are clamped and there are no mipmaps.
std::uint64_t texture_register(TextureRegistry& reg, ColorImage image,
                               TextureFilter filter = TextureFilter::Linear, std::string name = {});
// Replaces the whole image (same id).
void texture_replace(TextureRegistry& reg, std::uint64_t id, ColorImage image,
                     TextureFilter filter = TextureFilter::Linear);
// Overwrites the region at (x, y); it must lie inside the texture.
void texture_update(TextureRegistry& reg, std::uint64_t id, std::uint32_t x, std::uint32_t y,
                    ColorImage region, TextureFilter filter = TextureFilter::Linear);
void texture_free(TextureRegistry& reg, std::uint64_t id);
// Hands over what was queued since the last take.
TexturesDelta textures_take(TextureRegistry& reg);

}  // namespace ostrel

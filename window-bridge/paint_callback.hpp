#pragma once
// Custom GPU drawing inside the GUI: a paint callback occupies a rectangle of
// a draw list; the renderer runs its three steps each frame it paints.
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

namespace ostrel {

// One object per type, shared by the renderer and every paint callback.
class ResourceStore {
  public:
    template <class T>
    void insert(T value) {
        items_[std::type_index(typeid(T))] = std::make_shared<T>(std::move(value));
    }
    template <class T>
    T* get() const {
        auto it = items_.find(std::type_index(typeid(T)));
        return it == items_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

// Published by the renderer before the prepare steps of every frame.
struct ColorTargetFormat {
    std::uint32_t internal_format = 0;  // GL sized format, e.g. GL_RGBA8
};
struct MultisampleState {
    std::uint32_t count = 1;
    std::uint64_t mask = ~std::uint64_t{0};
    bool alpha_to_coverage = false;
};

struct ScreenDescriptor {
    std::uint32_t width_px = 0, height_px = 0;
    float pixels_per_point = 1.0f;
};

// Pixel rectangles with the origin at the top left of the framebuffer.
struct PixelRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct PaintInfo {
    PixelRect viewport;  // the callback's rectangle; the GL viewport is set to it
    PixelRect clip;      // the scissor in effect
    ScreenDescriptor screen;
};

class GpuPaintHook {
  public:
    virtual ~GpuPaintHook() = default;
    // May create GPU objects and upload data.
    virtual void prepare(const ScreenDescriptor& screen, ResourceStore& resources) = 0;
    virtual void finish_prepare(ResourceStore& resources) = 0;
    // Draws into the frame's target inside info.viewport. When the frame is
    // painted in part this runs once for each repainted rectangle the
    // callback meets, with info.clip on it: it must only draw.
    virtual void paint(const PaintInfo& info, const ResourceStore& resources) = 0;
};

struct PaintCallback {
    ImVec2 min, max;  // points
    std::shared_ptr<GpuPaintHook> hook;
    // Where the drawing can reach (points, min and max), when it is known
    // to cover less than the rectangle: the rest is neither drawn into nor
    // repainted with it.
    std::optional<std::pair<ImVec2, ImVec2>> reach = std::nullopt;
};

// The draw-list callback that marks a paint callback; its user data is the
// index into the frame's callback list plus one.
void paint_callback_marker(const ImDrawList*, const ImDrawCmd*);

// The index into `callbacks` that a marker command names; none for a marker
// that names no callback of the list.
inline std::optional<std::size_t> paint_callback_index(
    const ImDrawCmd& marker, const std::vector<PaintCallback>* callbacks) {
    const auto index = reinterpret_cast<std::uintptr_t>(marker.UserCallbackData);
    if (!callbacks || index == 0 || index > callbacks->size()) return std::nullopt;
    return index - 1;
}

}  // namespace ostrel

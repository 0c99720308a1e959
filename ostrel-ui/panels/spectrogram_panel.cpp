// Spectrogram: the last 512 spectrogram columns in a texture that takes one
// new column per update at a moving write position, shown in two parts so
// that time runs left to right with the newest column at the right edge.
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"
#include "ostrel-ui/panels/spectrogram_colourise.hpp"
#include "window-bridge/textures.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr const char* kTextureName = "ostrel-spectrogram";
// Below this width the older part of the history is not drawn.
constexpr float kMinPartWidth = 0.5f;

ColorImage black_image() {
    ColorImage image{kSpectrogramColumns, kSpectrogramHeight,
                     std::vector<std::uint8_t>(kSpectrogramColumns * kSpectrogramHeight * 4, 0)};
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

ColorImage column_image(const SpectrogramColours& colours) {
    ColorImage image{1, kSpectrogramHeight, {}};
    image.rgba.reserve(kSpectrogramHeight * 4);
    for (Color c : colours) {
        const ImU32 straight = im_color(c);
        for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT, IM_COL32_A_SHIFT})
            image.rgba.push_back(static_cast<std::uint8_t>(straight >> shift));
    }
    return image;
}

void colour_mode_header(bool& fixed_colormap) {
    if (selectable_button("Theme", !fixed_colormap)) fixed_colormap = false;
    ImGui::SameLine();
    if (selectable_button("Peak", fixed_colormap)) fixed_colormap = true;
}

// The texture, made black on first use and blanked when a reset asked for it.
std::uint64_t spectrogram_texture(ModulesState& s, TextureRegistry& textures) {
    if (!s.spectrogram_texture) {
        s.spectrogram_texture =
            texture_register(textures, black_image(), TextureFilter::Linear, kTextureName);
    } else if (s.spectrogram_clear) {
        texture_replace(textures, *s.spectrogram_texture, black_image());
    }
    s.spectrogram_clear = false;
    return *s.spectrogram_texture;
}

// Writes the pending columns, oldest first, each at the write position.
void write_pending_columns(ModulesState& s, TextureRegistry& textures, std::uint64_t texture,
                           bool fixed_colormap, const Theme& theme) {
    for (; !s.pending_columns.empty(); s.pending_columns.pop_front()) {
        const SpectrogramColours colours =
            spectrogram_colourise(s.pending_columns[0], fixed_colormap, s.fixed_colormap, theme);
        const auto x = static_cast<std::uint32_t>(s.spectrogram_column % kSpectrogramColumns);
        texture_update(textures, texture, x, 0, column_image(colours));
        s.spectrogram_column = (x + 1) % kSpectrogramColumns;
    }
}

// Texture columns from the write position on (the oldest) fill the left
// part, those before it the right.
void paint_history(const PanelFrame& frame, std::uint64_t texture, std::uint64_t column) {
    const ImRect& r = frame.rect;
    const float u =
        static_cast<float>(column % kSpectrogramColumns) / static_cast<float>(kSpectrogramColumns);
    const float older_width = (1.0f - u) * r.GetWidth();
    const float split = r.Min.x + older_width;
    if (older_width > kMinPartWidth)
        paint_image(frame.painter, texture, ImRect(r.Min, ImVec2(split, r.Max.y)), ImVec2(u, 0),
                    ImVec2(1, 1));
    if (u > 0)
        paint_image(frame.painter, texture, ImRect(ImVec2(split, r.Min.y), r.Max), ImVec2(0, 0),
                    ImVec2(u, 1));
}

}  // namespace

void draw_spectrogram(ModulesState& s, const PanelContext& context, bool& fixed_colormap) {
    colour_mode_header(fixed_colormap);
    TextureRegistry& textures = ui().textures;
    const std::uint64_t texture = spectrogram_texture(s, textures);
    write_pending_columns(s, textures, texture, fixed_colormap, context.theme);
    const PanelFrame frame = panel_frame(context.theme, FrameSense::Hover, kFrameRadius, kBlack);
    paint_history(frame, texture, s.spectrogram_column);
}

}  // namespace ostrel

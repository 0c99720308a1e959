// Spectrogram: the last 512 spectrogram columns in a texture that takes one
// new column per update at a moving write position, shown in two parts so
// that time runs left to right with the newest column at the right edge.
// The texture has as many rows as the plot has pixel rows.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <imgui.h>

#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"
#include "ostrel-ui/panels/spectrogram_colourise.hpp"
#include "ostrel-ui/panels/spectrogram_rows.hpp"
#include "window-bridge/textures.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr const char* kTextureName = "ostrel-spectrogram";
// Below this width the older part of the history is not drawn.
constexpr float kMinPartWidth = 0.5f;

// Column c of the texture, `rows` high, from the cells.
void fold_cells(const SpectrogramCells& cells, std::size_t c, std::span<Color> out) {
    const std::size_t at = c * kSpectrogramHeight;
    spectrogram_fold_column(
        std::span<const float, kSpectrogramHeight>(cells.levels.data() + at, kSpectrogramHeight),
        std::span<const Color, kSpectrogramHeight>(cells.colours.data() + at, kSpectrogramHeight),
        out);
}

void put_pixel(ColorImage& image, std::size_t x, std::size_t y, Color c) {
    const ImU32 straight = im_color(c);
    std::uint8_t* px = &image.rgba[(y * image.width + x) * 4];
    for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT, IM_COL32_A_SHIFT})
        *px++ = static_cast<std::uint8_t>(straight >> shift);
}

// The texture image of columns first ..< first + width, `rows` high.
ColorImage cells_image(const SpectrogramCells& cells, std::size_t first, std::size_t width,
                       std::uint32_t rows) {
    ColorImage image{static_cast<std::uint32_t>(width), rows,
                     std::vector<std::uint8_t>(width * rows * 4)};
    std::vector<Color> column(rows);
    for (std::size_t x = 0; x < width; ++x) {
        fold_cells(cells, first + x, column);
        for (std::size_t y = 0; y < rows; ++y) put_pixel(image, x, y, column[y]);
    }
    return image;
}

void colour_mode_header(bool& fixed_colormap) {
    if (selectable_button("Theme", !fixed_colormap)) fixed_colormap = false;
    ImGui::SameLine();
    if (selectable_button("Peak", fixed_colormap)) fixed_colormap = true;
}

// The texture at `rows` rows: made black on first use, blanked when a reset
// asked for it, drawn again from the cells when the plot's height changed.
std::uint64_t spectrogram_texture(ModulesState& s, TextureRegistry& textures, std::uint32_t rows) {
    if (s.spectrogram_clear) s.spectrogram_cells = spectrogram_cells_new();
    const bool redraw = s.spectrogram_clear || s.spectrogram_rows != rows;
    s.spectrogram_clear = false;
    s.spectrogram_rows = rows;
    if (!s.spectrogram_texture) {
        s.spectrogram_texture = texture_register(
            textures, cells_image(s.spectrogram_cells, 0, kSpectrogramColumns, rows),
            TextureFilter::Linear, kTextureName);
    } else if (redraw) {
        texture_replace(textures, *s.spectrogram_texture,
                        cells_image(s.spectrogram_cells, 0, kSpectrogramColumns, rows));
    }
    return *s.spectrogram_texture;
}

void store_column(SpectrogramCells& cells, std::size_t c, const SpectrogramColumn& levels,
                  const SpectrogramColours& colours) {
    const std::size_t at = c * kSpectrogramHeight;
    std::copy(levels.begin(), levels.end(), cells.levels.begin() + at);
    std::copy(colours.begin(), colours.end(), cells.colours.begin() + at);
}

// Writes the pending columns, oldest first, each at the write position.
void write_pending_columns(ModulesState& s, TextureRegistry& textures, std::uint64_t texture,
                           bool fixed_colormap, const Theme& theme) {
    for (; !s.pending_columns.empty(); s.pending_columns.pop_front()) {
        const SpectrogramColumn& levels = s.pending_columns[0];
        const auto x = static_cast<std::uint32_t>(s.spectrogram_column % kSpectrogramColumns);
        store_column(s.spectrogram_cells, x, levels,
                     spectrogram_colourise(levels, fixed_colormap, s.fixed_colormap, theme));
        texture_update(textures, texture, x, 0,
                       cells_image(s.spectrogram_cells, x, 1, s.spectrogram_rows));
        s.spectrogram_column = (x + 1) % kSpectrogramColumns;
    }
}

// Texture columns from the write position on (the oldest) fill the left
// part, those before it the right.
void paint_history(const Painter& p, const ImRect& r, std::uint64_t texture, std::uint64_t column) {
    const float u =
        static_cast<float>(column % kSpectrogramColumns) / static_cast<float>(kSpectrogramColumns);
    const float older_width = (1.0f - u) * r.GetWidth();
    const float split = r.Min.x + older_width;
    if (older_width > kMinPartWidth)
        paint_image(p, texture, ImRect(r.Min, ImVec2(split, r.Max.y)), ImVec2(u, 0), ImVec2(1, 1));
    if (u > 0)
        paint_image(p, texture, ImRect(ImVec2(split, r.Min.y), r.Max), ImVec2(0, 0), ImVec2(u, 1));
}

}  // namespace

void draw_spectrogram(ModulesState& s, const PanelContext& context, bool& fixed_colormap) {
    colour_mode_header(fixed_colormap);
    const PanelFrame frame = panel_frame(context.theme, FrameSense::Hover, kFrameRadius, kBlack);
    const SpectrogramPlacement placed =
        spectrogram_placement(frame.rect, ui_pixels_per_point(ui()));
    TextureRegistry& textures = ui().textures;
    const std::uint64_t texture = spectrogram_texture(s, textures, placed.rows);
    write_pending_columns(s, textures, texture, fixed_colormap, context.theme);
    paint_history(frame.painter, placed.rect, texture, s.spectrogram_column);
}

}  // namespace ostrel

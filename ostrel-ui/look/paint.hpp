#pragma once
// The panels' drawing vocabulary over the toolkit's draw list: lines, dashed
// lines, polylines, rects with radius and inside strokes, circles, quads in
// one mesh, textured images and anchored text. Coordinates are GUI points, x
// to the right, y downwards. Colours are the program's premultiplied `Color`
// and become the toolkit's colours here and nowhere else.
//
// Every shape is clipped to the painter's clip rect; a painter whose clip is
// empty draws nothing. Points handed in must be finite: a panel replaces or
// drops non-finite values by its own rule before it paints.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/color.hpp"
#include "window-bridge/paint_callback.hpp"

namespace ostrel {

struct Painter {
    ImDrawList* list = nullptr;
    ImRect clip;  // points
};

// A painter over the current window's draw list, clipped to `rect` within
// the window's current clip rect.
Painter painter_for(ImRect rect);

// Colour c at alpha a: channels scaled by a / 255 (halves up), alpha a.
// Alpha 255 gives the opaque colour, 0 transparent black.
Color at_alpha(Color c, std::uint8_t a);

inline constexpr Color kBlack = color_opaque(0, 0, 0);
inline constexpr Color kWhite = color_opaque(255, 255, 255);

struct Stroke {
    float width = 1.0f;
    Color color;
};

void paint_line(const Painter& p, ImVec2 a, ImVec2 b, float width, Color c);

// Dashes of `dash` points with gaps of `gap` points from a towards b; the
// last dash ends at b at the latest.
void paint_dashed_line(const Painter& p, ImVec2 a, ImVec2 b, float width, Color c, float dash,
                       float gap);

// An open path through the points in order; fewer than two draw nothing.
void paint_polyline(const Painter& p, std::span<const ImVec2> points, float width, Color c);

// Strokes the draw list's current path as an open polyline and empties it.
void paint_path_stroke(const Painter& p, float width, Color c);

// An open path through `count` points, point(i) giving the i-th, gathered
// in the draw list's own path buffer (the toolkit keeps it between frames),
// so a trace across a wide plot needs no buffer of the panel's own.
template <typename PointAt>
void paint_polyline_by(const Painter& p, std::size_t count, PointAt point, float width, Color c) {
    if (count < 2 || !p.list) return;
    p.list->PathClear();
    for (std::size_t i = 0; i < count; ++i) p.list->PathLineTo(point(i));
    paint_path_stroke(p, width, c);
}

// A filled rect with corner radius; `inside` strokes its outline within the
// rect. A rect without positive width and height draws nothing.
void paint_rect(const Painter& p, ImRect r, float radius, Color fill,
                std::optional<Stroke> inside = std::nullopt);

// A filled rect whose edges are moved to the nearest whole physical pixels,
// so that a stroke one pixel thick covers one row or column at its full
// colour instead of two at part of it.
void paint_pixel_rect(const Painter& p, ImRect r, Color fill);

// A stroke `length` points long and one physical pixel thick (as many whole
// pixels as a point has, at least one), centred on the pixel under
// `centre`: across when `across`, else upright. Arms of the same length
// cross on one pixel.
void paint_pixel_stroke(const Painter& p, ImVec2 centre, float length, bool across, Color c);

void paint_circle(const Painter& p, ImVec2 centre, float radius, Color fill);
// The outline centred on the radius.
void paint_circle_outline(const Painter& p, ImVec2 centre, float radius, Stroke s);

// A textured rect with texture coordinates uv0 (at r.Min) to uv1 (at r.Max),
// tinted (white leaves the texture's colours).
void paint_image(const Painter& p, std::uint64_t texture, ImRect r, ImVec2 uv0, ImVec2 uv1,
                 Color tint = kWhite);

// Quads written straight into the draw list as one mesh of two triangles
// each, without antialiasing; for many small rects. Lives for one run of
// quads and restores the draw list's clip when it ends.
struct QuadMesh {
    explicit QuadMesh(const Painter& p);
    ~QuadMesh();
    QuadMesh(const QuadMesh&) = delete;
    QuadMesh& operator=(const QuadMesh&) = delete;

    ImDrawList* list = nullptr;  // null when the painter's clip is empty
};

// The quad with corners a and b, in any order.
void mesh_quad(QuadMesh& m, ImVec2 a, ImVec2 b, Color c);
// A quad from a colour along its top edge to another along its bottom edge.
void mesh_quad_gradient(QuadMesh& m, ImVec2 a, ImVec2 b, Color top, Color bottom);

// A GPU paint callback over its own rect, clipped to the painter's clip:
// the renderer paints it where it stands in the draw list, and prepares it
// even when the clip is empty.
void paint_callback(const Painter& p, PaintCallback callback);

// The font families the program bakes.
enum class TextFamily : std::uint8_t {
    Proportional,  // sg-medium, sg-regular
    Monospace,     // jbm-regular
    SgBold,
    JbmMedium,
};

enum class TextAnchor : std::uint8_t {
    LeftTop,
    LeftCenter,
    LeftBottom,
    CenterTop,
    CenterCenter,
    CenterBottom,
    RightTop,
    RightCenter,
    RightBottom,
};

// The toolkit's default text size in points.
inline constexpr float kBodyTextSize = 13.0f;

// The font of a family at a size in points, baked at the display's pixel
// size; until a new size is baked (before the next pass) another font
// stands in.
ImFont* text_font(TextFamily family, float size);

// Texts are given in logical order; they are measured and drawn in visual
// order (visual_order), so a right-to-left name reads as it should.

// The laid-out size of one line of text in points.
ImVec2 text_size(std::string_view text, float size, TextFamily family = TextFamily::Proportional);

// The rect of one line of text whose anchor point lies at `at`.
ImRect text_rect(ImVec2 at, TextAnchor anchor, std::string_view text, float size,
                 TextFamily family = TextFamily::Proportional);

// Asks for the glyphs of a text drawn in this pass, both as drawn (an
// Arabic letter in its joined form) and as typed, the way a text field
// draws it while it is edited: a character not baked yet is baked before
// the next pass. Needs a current GUI context; without
// one it does nothing.
void text_glyphs_note(std::string_view text);

// Paints one line of text so that its anchor point lies at `at`; takes no
// layout space and is not wrapped. Returns the text's rect.
ImRect paint_text(const Painter& p, ImVec2 at, TextAnchor anchor, std::string_view text, float size,
                  Color c, TextFamily family = TextFamily::Proportional);

}  // namespace ostrel

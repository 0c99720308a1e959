/*
 * Draws shapes, images and text onto a draw list through a Painter, which pairs the list with a
 * clip rectangle. Each painting call pushes that clip around its one shape and draws nothing when
 * the clip is empty. The program's premultiplied colours are converted to straight alpha only at
 * the last step. Texts are put in visual order before being measured or drawn, and painted texts
 * are logged. QuadMesh keeps one clip pushed while many quads are written straight into the list's
 * buffers.
 */
#include "ostrel-ui/look/paint.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/visual_order.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// True for zero or negative width or height, and also for NaN edges, since every comparison with
// NaN is false.
bool clip_empty(const ImRect& r) { return !(r.Max.x > r.Min.x && r.Max.y > r.Min.y); }

// Holds the painter's clip on its draw list for one shape. Consecutive
// shapes under the same clip share one draw command.
struct ClipScope {
    ImDrawList* list;
    // An empty clip leaves list null, which every user checks, so nothing is pushed and nothing is
    // popped.
    explicit ClipScope(const Painter& p) : list(clip_empty(p.clip) ? nullptr : p.list) {
        if (list) list->PushClipRect(p.clip.Min, p.clip.Max, false);
    }
    ~ClipScope() {
        if (list) list->PopClipRect();
    }
    // Copying is deleted, so each push is popped exactly once.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
};

ImVec2 anchor_offset(TextAnchor anchor, ImVec2 size) {
    const int i = static_cast<int>(anchor);
    // The anchor's value is read as a 3x3 grid: i / 3 picks the horizontal share and i % 3 the
    // vertical one. For example, i = 5 gives fx = 0.5 and fy = 1.
    const float fx = static_cast<float>(i / 3) * 0.5f;
    const float fy = static_cast<float>(i % 3) * 0.5f;
    return {size.x * fx, size.y * fy};
}

FontFamily font_family(TextFamily f) {
    switch (f) {
        case TextFamily::Proportional:
            return FontFamily::proportional();
        case TextFamily::Monospace:
            return FontFamily::monospace();
        case TextFamily::SgBold:
            return FontFamily::named("sg-bold");
        case TextFamily::JbmMedium:
            return FontFamily::named("jbm-medium");
    }
    // This covers values outside the four enumerators.
    return FontFamily::proportional();
}

// The size and rect of a text already in visual order.
ImVec2 shown_size(std::string_view shown, float size, TextFamily family) {
    const ImFont* font = text_font(family, size);
    // A null font from the registry falls back to the toolkit's current font.
    if (!font) font = ImGui::GetFont();
    // A wrap width of 0 measures the text without wrapping.
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size());
}

ImRect shown_rect(ImVec2 at, TextAnchor anchor, std::string_view shown, float size,
                  TextFamily family) {
    const ImVec2 extent = shown_size(shown, size, family);
    // Subtracting the offset puts the anchored point of the text's box at `at`.
    const ImVec2 min = at - anchor_offset(anchor, extent);
    return ImRect(min, min + extent);
}

}  // namespace

Painter painter_for(ImRect rect) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The painter's clip is the list's current clip narrowed to `rect`. A rect outside the current
    // clip yields an empty clip, and painting then draws nothing.
    ImRect clip(list->GetClipRectMin(), list->GetClipRectMax());
    clip.ClipWithFull(rect);
    return {list, clip};
}

// Re-expresses a colour at alpha `a`: the straight channels are recovered and then premultiplied
// by `a`.
Color at_alpha(Color c, std::uint8_t a) {
    // A fully transparent colour has no channels to recover, so the result is transparent whatever
    // `a` is.
    if (c.a == 0) return {};
    // Opaque colours already hold straight channels, so the division is skipped.
    if (c.a == 255) return color_at_alpha(c.r, c.g, c.b, a);
    const ImU32 straight = im_color(c);
    return color_at_alpha(static_cast<std::uint8_t>(straight >> IM_COL32_R_SHIFT),
                          static_cast<std::uint8_t>(straight >> IM_COL32_G_SHIFT),
                          static_cast<std::uint8_t>(straight >> IM_COL32_B_SHIFT), a);
}

void paint_line(const Painter& p, ImVec2 a, ImVec2 b, float width, Color c) {
    ClipScope clip(p);
    if (!clip.list || c.a == 0) return;
    clip.list->PathLineTo(a);
    clip.list->PathLineTo(b);
    clip.list->PathStroke(im_color(c), ImDrawFlags_None, width);
}

void paint_dashed_line(const Painter& p, ImVec2 a, ImVec2 b, float width, Color c, float dash,
                       float gap) {
    const ImVec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Returns early for zero, negative or NaN length or dash, for a negative or NaN gap, and for
    // an infinite length. Any of these could stop the loop from advancing or ending.
    if (!(length > 0) || !(dash > 0) || !(gap >= 0) || !std::isfinite(length)) return;
    const ImVec2 dir = d / length;
    // Each dash starts dash + gap after the previous one, and the last dash is cut at the end. For
    // example, length 10, dash 4 and gap 2 draw 0 to 4 and 6 to 10.
    for (float s = 0; s < length; s += dash + gap) {
        const float e = std::min(s + dash, length);
        paint_line(p, a + dir * s, a + dir * e, width, c);
    }
}

void paint_polyline(const Painter& p, std::span<const ImVec2> points, float width, Color c) {
    if (points.size() < 2) return;
    ClipScope clip(p);
    if (!clip.list || c.a == 0) return;
    // AddPolyline takes an int count, so longer spans are capped at INT32_MAX points.
    const int n = static_cast<int>(std::min<std::size_t>(points.size(), INT32_MAX));
    clip.list->AddPolyline(points.data(), n, im_color(c), ImDrawFlags_None, width);
}

// Strokes the path the caller has already built on p.list.
void paint_path_stroke(const Painter& p, float width, Color c) {
    {
        ClipScope clip(p);
        if (clip.list && c.a != 0) clip.list->PathStroke(im_color(c), ImDrawFlags_None, width);
    }
    // The path is cleared even when it was not stroked, so its points never carry over into the
    // next path.
    if (p.list) p.list->PathClear();
}

void paint_rect(const Painter& p, ImRect r, float radius, Color fill,
                std::optional<Stroke> inside) {
    if (!(r.Max.x > r.Min.x && r.Max.y > r.Min.y)) return;
    ClipScope clip(p);
    if (!clip.list) return;
    if (fill.a != 0) clip.list->AddRectFilled(r.Min, r.Max, im_color(fill), radius);
    if (inside && inside->color.a != 0 && inside->width > 0) {
        // The stroke is inset by half its width so it lies wholly within r. Its radius shrinks by
        // the same amount to stay concentric with the fill: width 2 and radius 6 give an inset of
        // 1 and radius 5.
        const float h = inside->width * 0.5f;
        clip.list->PathRect(r.Min + ImVec2(h, h), r.Max - ImVec2(h, h), std::max(radius - h, 0.0f));
        clip.list->PathStroke(im_color(inside->color), ImDrawFlags_Closed, inside->width);
    }
}

void paint_pixel_rect(const Painter& p, ImRect r, Color fill) {
    const float ppp = ui_pixels_per_point(ui());
    // Rounds each edge to the nearest device pixel. At 1.5 pixels per point, 10.2 becomes
    // round(15.3) / 1.5 = 10.
    const auto snap = [ppp](float v) { return std::round(v * ppp) / ppp; };
    paint_rect(p, ImRect(snap(r.Min.x), snap(r.Min.y), snap(r.Max.x), snap(r.Max.y)), 0, fill);
}

void paint_pixel_stroke(const Painter& p, ImVec2 centre, float length, bool across, Color c) {
    const float ppp = ui_pixels_per_point(ui());
    // The thickness is a whole number of device pixels, at least one.
    const float thick = std::max(1.0f, std::round(ppp));
    // Odd lengths in pixels, so that an arm across and one upright share
    // their middle pixel.
    const float half = std::max(1.0f, std::round((length * ppp - 1) * 0.5f));
    // Works in device pixels: the centre pixel plus `half` pixels on each side. Length 5 at 1
    // pixel per point gives half = 2 and 5 pixels.
    const ImVec2 px(std::floor(centre.x * ppp), std::floor(centre.y * ppp));
    // Centres the thickness on the pixel: thickness 2 starts one pixel before it, and thickness 1
    // starts at it.
    const float t0 = std::floor(thick * 0.5f);
    const ImRect along(across ? px.x - half : px.x - t0, across ? px.y - t0 : px.y - half,
                       across ? px.x + half + 1 : px.x - t0 + thick,
                       across ? px.y - t0 + thick : px.y + half + 1);
    // Back to points. paint_pixel_rect rounds again, which keeps these whole-pixel edges where
    // they are.
    paint_pixel_rect(p, ImRect(along.Min / ppp, along.Max / ppp), c);
}

void paint_circle(const Painter& p, ImVec2 centre, float radius, Color fill) {
    ClipScope clip(p);
    if (clip.list) clip.list->AddCircleFilled(centre, radius, im_color(fill));
}

void paint_circle_outline(const Painter& p, ImVec2 centre, float radius, Stroke s) {
    ClipScope clip(p);
    // A segment count of 0 lets the toolkit choose the count from the radius.
    if (clip.list) clip.list->AddCircle(centre, radius, im_color(s.color), 0, s.width);
}

void paint_image(const Painter& p, std::uint64_t texture, ImRect r, ImVec2 uv0, ImVec2 uv1,
                 Color tint) {
    ClipScope clip(p);
    // The tint multiplies the texture's colours and goes through the same straight-alpha
    // conversion as every other colour.
    if (clip.list)
        clip.list->AddImage(texture_im_id(texture), r.Min, r.Max, uv0, uv1, im_color(tint));
}

// The clip stays pushed for the mesh's whole lifetime and is popped in its destructor. Other
// painting on the list meanwhile runs under this clip.
QuadMesh::QuadMesh(const Painter& p) : list(clip_empty(p.clip) ? nullptr : p.list) {
    if (list) list->PushClipRect(p.clip.Min, p.clip.Max, false);
}

QuadMesh::~QuadMesh() {
    if (list) list->PopClipRect();
}

void mesh_quad(QuadMesh& m, ImVec2 a, ImVec2 b, Color c) { mesh_quad_gradient(m, a, b, c, c); }

// Writes the quad as triangles (0,1,2) and (0,2,3) over the corners, clockwise from the top left.
// `top` colours the upper pair of vertices and `bottom` the lower pair, so the colour blends
// vertically.
void mesh_quad_gradient(QuadMesh& m, ImVec2 a, ImVec2 b, Color top, Color bottom) {
    ImDrawList* dl = m.list;
    if (!dl) return;
    // The corners are sorted, so a and b may be any two opposite corners.
    const ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const ImVec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const ImU32 ct = im_color(top), cb = im_color(bottom);
    // Every vertex samples the atlas's white pixel, so the texture leaves the colour unchanged.
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    dl->PrimReserve(6, 4);
    // Indices count from the list's current vertex index, which must then be advanced by the four
    // vertices written.
    const ImDrawIdx i = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    const ImDrawIdx idx[6] = {i, static_cast<ImDrawIdx>(i + 1), static_cast<ImDrawIdx>(i + 2),
                              i, static_cast<ImDrawIdx>(i + 2), static_cast<ImDrawIdx>(i + 3)};
    for (ImDrawIdx k : idx) *dl->_IdxWritePtr++ = k;
    const ImDrawVert v[4] = {
        {lo, uv, ct}, {ImVec2(hi.x, lo.y), uv, ct}, {hi, uv, cb}, {ImVec2(lo.x, hi.y), uv, cb}};
    for (const ImDrawVert& vert : v) *dl->_VtxWritePtr++ = vert;
    dl->_VtxCurrentIdx += 4;
}

ImFont* text_font(TextFamily family, float size) {
    // The tests show that a size not yet baked returns the body font until the next bake.
    return fonts_get(ui().fonts, FontKey{font_family(family), size});
}

// Tells the font registry which glyphs the text needs, so that the next bake includes them. It
// does nothing before a toolkit context exists.
void text_glyphs_note(std::string_view text) {
    if (!ImGui::GetCurrentContext()) return;
    std::string storage;
    const std::string_view shown = visual_order(text, storage);
    fonts_want_text(ui().fonts, shown);
    // When visual_order built its own string instead of returning the input, the original text is
    // noted as well.
    if (shown.data() != text.data()) fonts_want_text(ui().fonts, text);
}

ImVec2 text_size(std::string_view text, float size, TextFamily family) {
    std::string storage;
    // Measures the text in visual order, as paint_text draws it.
    return shown_size(visual_order(text, storage), size, family);
}

ImRect text_rect(ImVec2 at, TextAnchor anchor, std::string_view text, float size,
                 TextFamily family) {
    std::string storage;
    return shown_rect(at, anchor, visual_order(text, storage), size, family);
}

ImRect paint_text(const Painter& p, ImVec2 at, TextAnchor anchor, std::string_view text, float size,
                  Color c, TextFamily family) {
    ImFont* font = text_font(family, size);
    if (!font) font = ImGui::GetFont();
    std::string storage;
    const std::string_view shown = visual_order(text, storage);
    // The rect is computed before the clip check, so callers get it back for layout even when
    // nothing is drawn or logged.
    const ImRect rect = shown_rect(at, anchor, shown, size, family);
    ClipScope clip(p);
    if (!clip.list) return rect;
    clip.list->AddText(font, size, rect.Min, im_color(c), shown.data(),
                       shown.data() + shown.size());
    // The log receives the text as given, not the reordered one, together with the rect, family,
    // size and colour used.
    text_log_note(text, rect, family, size, c, TextOrigin::Painted);
    return rect;
}

void paint_callback(const Painter& p, PaintCallback callback) {
    // A null list is the only case skipped.
    if (!p.list) return;
    // Added even when clipped away: the renderer still runs its prepare step,
    // which may carry data the callback must not lose.
    p.list->PushClipRect(p.clip.Min, p.clip.Max, false);
    // The hook is moved out, so `callback` is used up by this call.
    ui_add_paint_callback(ui(), p.list, callback.min, callback.max, std::move(callback.hook),
                          callback.reach);
    p.list->PopClipRect();
}

}  // namespace ostrel

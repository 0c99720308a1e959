/*
 * Renders the card's SVG text to PNG bytes. The fonts are registered once, then librsvg parses the
 * SVG and reports its intrinsic size. An ARGB32 cairo surface is created at that size times scale,
 * and the document is drawn through a scaled context. The premultiplied pixels are then turned
 * into straight RGBA for png_encode_rgba. Size and surface failures report kAllocFailed, while
 * parse and render failures carry librsvg's message.
 */
#include "report-export/overview_png.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "common/saturate.hpp"
#include "framework/logger.hpp"
#include "report-export/card_fonts.hpp"
#include "report-export/png_encode.hpp"

namespace ostrel {

namespace {

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct HandleFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using HandlePtr = std::unique_ptr<RsvgHandle, HandleFree>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

// Also used when the SVG's size can't be resolved to pixels.
const std::string kAllocFailed = "pixmap alloc failed";

void fonts_once() {
    // The static initialiser runs once per process, so a failed registration logs only one
    // warning.
    static const bool kReported = [] {
        if (auto r = card_fonts_register(); !r) {
            fw::log_target("export")->warn("card fonts not registered: {}", r.error());
        }
        return true;
    }();
    (void)kReported;
}

std::string error_text(GError* raw) {
    // Taking ownership frees the GError; a null error gets a generic text.
    ErrorPtr e(raw);
    return e ? std::string(e->message) : std::string("the SVG renderer failed");
}

// A pixel count that cairo can hold in one image surface row and column.
bool fits_surface(std::uint32_t width, std::uint32_t height) {
    // A negative stride from cairo means the width is too large for a surface row.
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX &&
           cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width)) > 0;
}

// Cairo's pixels are premultiplied native-endian ARGB words; the PNG wants
// straight RGBA bytes.
std::vector<std::uint8_t> straight_rgba(cairo_surface_t* surface, std::uint32_t width,
                                        std::uint32_t height) {
    // The buffer starts zeroed, so skipped fully transparent pixels stay 0, 0, 0, 0.
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* o = out.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are addressed by cairo's stride, which can exceed width × 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (std::uint32_t x = 0; x < width; ++x, o += 4) {
            const std::uint32_t p = row[x];
            // Alpha is the high byte of the native-endian word.
            const std::uint32_t a = p >> 24;
            if (a == 0) continue;
            const auto unmul = [a](std::uint32_t c) {
                // This is a rounded division: a channel of 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. The min clamps any channel that exceeds its alpha.
                return std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            // Red occupies bits 16–23 of the word.
            o[0] = unmul((p >> 16) & 0xFF);
            o[1] = unmul((p >> 8) & 0xFF);
            o[2] = unmul(p & 0xFF);
            o[3] = std::uint8_t(a);
        }
    }
    return out;
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> render_overview_png(std::string_view svg,
                                                                   float scale) {
    fonts_once();
    GError* raw = nullptr;
    HandlePtr handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                               gsize(svg.size()), &raw));
    if (!handle) return Err{error_text(raw)};

    double doc_w = 0, doc_h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &doc_w, &doc_h)) {
        return Err{kAllocFailed};
    }
    // For example, a 600 by 315 document at scale 2 gives a 1200 by 630 surface.
    const auto width = saturating_round<std::uint32_t>(doc_w * double(scale));
    const auto height = saturating_round<std::uint32_t>(doc_h * double(scale));
    if (!fits_surface(width, height)) return Err{kAllocFailed};
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Err{kAllocFailed};

    CairoPtr cr(cairo_create(surface.get()));
    // Scaling the context lets the viewport stay in document units while filling the scaled
    // surface.
    cairo_scale(cr.get(), scale, scale);
    const RsvgRectangle viewport{0, 0, doc_w, doc_h};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &raw)) {
        return Err{error_text(raw)};
    }
    // Cairo must flush before its pixel data is read directly.
    cairo_surface_flush(surface.get());
    return png_encode_rgba(straight_rgba(surface.get(), width, height), width, height);
}

}  // namespace ostrel

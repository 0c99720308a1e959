/*
 * Builds and rebuilds the toolkit's font atlas from the font definitions, the sizes asked for and
 * the non-ASCII characters asked for. Requests pile up in GuiFonts through fonts_get and
 * fonts_want_text, which set dirty. fonts_prepare rebakes everything when fonts are dirty or the
 * pixel density changed. bake_plan works out the shared glyph ranges, the fallback faces and the
 * installed faces for characters no embedded face has. bake_family merges a family's own faces,
 * the fallbacks and the installed faces into one ImFont per key, and the atlas pixels then go to
 * the texture registry. Range arrays and installed font files live in GuiFonts because the atlas
 * keeps pointers into them.
 */
#include "window-bridge/gui_fonts.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <imgui_internal.h>

#include "window-bridge/textures.hpp"

namespace ostrel {
namespace {

// Latin, punctuation, arrows, mathematical operators, geometric shapes and
// dingbats: what the program's texts use. Code points a face lacks are
// skipped by the rasteriser.
constexpr ImWchar kDefaultRanges[] = {
    0x0020, 0x017F, 0x2010, 0x205E, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300,
    0x23FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0,
};

// An unknown family falls back to the proportional list. If that is missing too, the empty list
// makes bake_family return null.
const std::vector<std::string>& family_list(const FontDefinitions& defs, const FontFamily& f) {
    static const std::vector<std::string> kNone;
    if (auto it = defs.families.find(f); it != defs.families.end()) return it->second;
    if (auto it = defs.families.find(FontFamily::proportional()); it != defs.families.end()) {
        return it->second;
    }
    return kNone;
}

// One face of a family as the bake adds it.
struct BakeFace {
    std::span<const unsigned char> bytes;  // empty: the toolkit's built-in font
    int index = 0;                         // within a collection
    FontTweak tweak;
    const ImWchar* ranges = nullptr;
    std::string name;
};

// Zero-terminated ranges: `base` (zero-terminated) and then each asked-for
// character on its own.
const ImWchar* ranges_with(GuiFonts& fonts, const ImWchar* base,
                           const std::vector<ImWchar>& chars) {
    // Each call adds a new vector and returns its data. Growing the outer vector moves inner
    // vectors without moving their buffers, so earlier pointers stay valid until fonts.ranges is
    // cleared.
    std::vector<ImWchar>& r = fonts.ranges.emplace_back();
    for (const ImWchar* p = base; p && *p; ++p) r.push_back(*p);
    // Each asked-for character c becomes its own one-point range c, c.
    for (const ImWchar c : chars) r.insert(r.end(), {c, c});
    r.push_back(0);
    return r.data();
}

bool face_has(std::span<const unsigned char> bytes, int index, ImWchar c) {
    stbtt_fontinfo info;
    // A negative offset means the data has no face at that index.
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), index);
    return offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) &&
           stbtt_FindGlyphIndex(&info, c) != 0;
}

std::optional<std::vector<unsigned char>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A read error other than reaching the end, or an empty file, counts as unreadable.
    if (!in.good() && !in.eof()) return std::nullopt;
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// The installed faces for the asked-for characters that no embedded face
// has, each with the characters it serves.
std::vector<BakeFace> system_faces(GuiFonts& fonts) {
    std::map<SystemFace, std::vector<ImWchar>> served;
    for (const ImWchar c : fonts.glyphs) {
        bool embedded = false;
        for (const auto& [name, data] : fonts.definitions.font_data) {
            // Only face 0 of each embedded font is checked, and built-in entries with empty bytes
            // never count.
            if (!data.bytes.empty() && face_has(data.bytes, 0, c)) embedded = true;
            if (embedded) break;
        }
        if (embedded) continue;
        // The fontconfig answer, even a miss, is cached per character, so each character queries
        // fontconfig at most once over all bakes.
        auto [it, fresh] = fonts.system_face_of.try_emplace(c);
        if (fresh) it->second = system_face_for(c);
        if (it->second) served[*it->second].push_back(c);
    }
    std::vector<BakeFace> faces;
    // Grouping by SystemFace gathers every character one installed face serves into a single
    // BakeFace.
    for (const auto& [face, chars] : served) {
        auto file = fonts.system_files.find(face.path);
        if (file == fonts.system_files.end()) {
            auto bytes = read_file(face.path);
            // An unreadable file is not cached, so it is tried again on the next bake.
            if (!bytes) continue;
            file = fonts.system_files.emplace(face.path, std::move(*bytes)).first;
        }
        // Only the first character is checked against the actual file, and if it is missing the
        // whole face is dropped.
        if (!face_has(file->second, face.index, chars.front())) continue;
        faces.push_back(
            {file->second, face.index, {}, ranges_with(fonts, nullptr, chars), face.path});
    }
    return faces;
}

// The faces of every family in order: its own with the program's ranges and
// every asked-for character, the fallbacks with their own ranges and those
// characters, then the installed faces for what none of them has.
struct BakePlan {
    std::vector<BakeFace> fallbacks, system;
    const ImWchar* own_ranges = nullptr;
    std::vector<ImWchar> chars;
};

BakePlan bake_plan(GuiFonts& fonts) {
    // This runs after atlas.Clear in fonts_prepare, so dropping the old range arrays here leaves
    // no atlas config pointing into them.
    fonts.ranges.clear();
    BakePlan plan;
    plan.chars.assign(fonts.glyphs.begin(), fonts.glyphs.end());
    plan.own_ranges = ranges_with(fonts, kDefaultRanges, plan.chars);
    for (const std::string& name : fonts.definitions.fallbacks) {
        auto it = fonts.definitions.font_data.find(name);
        // Missing names and built-in entries are skipped as fallbacks.
        if (it == fonts.definitions.font_data.end() || it->second.bytes.empty()) continue;
        const FontData& d = it->second;
        plan.fallbacks.push_back(
            {d.bytes, 0, d.tweak,
             ranges_with(fonts, d.ranges ? d.ranges : kDefaultRanges, plan.chars), name});
    }
    plan.system = system_faces(fonts);
    return plan;
}

ImFont* add_face(ImFontAtlas& atlas, const BakeFace& face, const FontKey& key,
                 float pixels_per_point, ImFont* merge_into) {
    ImFontConfig cfg;
    // Handed over as owned, the atlas keeps a pointer; not owned, it would
    // copy the whole file for every size, and keep the copies.
    cfg.FontDataOwnedByAtlas = true;
    // In merge mode the face's glyphs are added to merge_into instead of making a new ImFont.
    cfg.MergeMode = merge_into != nullptr;
    // Baked at device pixels: 13 points at 1.5 pixels per point is 19.5 px. fonts_prepare later
    // sets Scale to 1/1.5, so the text lays out at 13 points.
    cfg.SizePixels = key.size * pixels_per_point;
    cfg.OversampleH = face.tweak.oversample_h;
    cfg.OversampleV = face.tweak.oversample_v;
    cfg.PixelSnapH = face.tweak.pixel_snap_h;
    // The gain applies only below the threshold. With the default threshold of 0 it never applies.
    if (cfg.SizePixels < face.tweak.small_below_pixels)
        cfg.RasterizerMultiply = face.tweak.small_gain;
    cfg.FontNo = face.index;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1fpt", face.name.c_str(), key.size);
    if (face.bytes.empty()) return atlas.AddFontDefault(&cfg);
    ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.bytes.data()),
                                              static_cast<int>(face.bytes.size()), cfg.SizePixels,
                                              &cfg, face.ranges);
    // The bytes stay ours: the atlas must not free them when it clears.
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

ImFont* bake_family(ImFontAtlas& atlas, const FontDefinitions& defs, const BakePlan& plan,
                    GuiFonts& fonts, const FontKey& key, float pixels_per_point) {
    ImFont* font = nullptr;
    // The first face found becomes the family's font, and every later face, fallback and installed
    // face merges into it.
    for (const std::string& name : family_list(defs, key.family)) {
        auto it = defs.font_data.find(name);
        if (it == defs.font_data.end()) continue;
        const FontData& d = it->second;
        // A face with its own ranges gets a new array with the asked-for characters added. Other
        // faces share own_ranges.
        const ImWchar* ranges =
            d.ranges ? ranges_with(fonts, d.ranges, plan.chars) : plan.own_ranges;
        ImFont* added =
            add_face(atlas, {d.bytes, 0, d.tweak, ranges, name}, key, pixels_per_point, font);
        if (!font) font = added;
    }
    // A family whose names all miss gets no entry in baked, so fonts_get keeps returning the body
    // font for it.
    if (!font) return nullptr;
    for (const BakeFace& f : plan.fallbacks) add_face(atlas, f, key, pixels_per_point, font);
    for (const BakeFace& f : plan.system) add_face(atlas, f, key, pixels_per_point, font);
    return font;
}

// A character no face has draws as the replacement glyph, not the
// toolkit's question mark.
void use_replacement_glyph(ImFont& font) {
    const ImFontGlyph* box = font.FindGlyphNoFallback(kReplacementGlyph);
    if (!box) return;
    font.FallbackChar = kReplacementGlyph;
    font.FallbackGlyph = box;
    font.FallbackAdvanceX = box->AdvanceX;
    // Code points that have a lookup slot but no glyph (-1) take the replacement's advance, so the
    // layout matches the square that is drawn.
    for (int c = 0; c < font.IndexLookup.Size && c < font.IndexAdvanceX.Size; ++c) {
        if (font.IndexLookup[c] == static_cast<ImWchar>(-1)) font.IndexAdvanceX[c] = box->AdvanceX;
    }
}

}  // namespace

FontDefinitions font_definitions_default() {
    FontDefinitions d;
    d.font_data["default"] = FontData{};
    d.families[FontFamily::proportional()] = {"default"};
    d.families[FontFamily::monospace()] = {"default"};
    return d;
}

void fonts_install(GuiFonts& fonts, FontDefinitions definitions) {
    fonts.definitions = std::move(definitions);
    fonts.dirty = true;
}

ImFont* fonts_get(GuiFonts& fonts, const FontKey& key) {
    if (auto it = fonts.baked.find(key); it != fonts.baked.end()) return it->second;
    // Only a key not yet wanted sets dirty, so asking again for a pending size costs nothing.
    if (!fonts.unseen && fonts.wanted.insert(key).second) fonts.dirty = true;
    auto body = fonts.baked.find(fonts.body);
    // Gives null until the body font itself has been baked.
    return body == fonts.baked.end() ? nullptr : body->second;
}

void fonts_want_text(GuiFonts& fonts, std::string_view text) {
    if (fonts.unseen) return;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // ASCII bytes never enter glyphs.
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        unsigned int c = 0;
        // The max with 1 keeps the loop moving forward even if decoding reports zero bytes.
        p += std::max(ImTextCharFromUtf8(&c, p, end), 1);
        if (c == IM_UNICODE_CODEPOINT_INVALID || c > IM_UNICODE_CODEPOINT_MAX) continue;
        if (fonts.glyphs.insert(static_cast<ImWchar>(c)).second) fonts.dirty = true;
    }
}

bool fonts_stand_in(const GuiFonts& fonts) {
    // For example, after three dirty passes in a row held_passes is 3, so this returns false and
    // the frame is painted anyway.
    return fonts.dirty && fonts.held_passes < kMaxHeldPasses;
}

void fonts_pass_done(GuiFonts& fonts) {
    // A pass that ends clean resets the count.
    fonts.held_passes = fonts.dirty ? fonts.held_passes + 1 : 0;
}

bool fonts_prepare(GuiFonts& fonts, ImFontAtlas& atlas, TextureRegistry& textures,
                   float pixels_per_point) {
    // The first call always bakes, because dirty starts true and baked_pixels_per_point starts at
    // 0.
    if (!fonts.dirty && pixels_per_point == fonts.baked_pixels_per_point) return false;
    fonts.wanted.insert(fonts.body);
    atlas.Clear();
    fonts.baked.clear();
    const BakePlan plan = bake_plan(fonts);
    for (const FontKey& key : fonts.wanted) {
        if (ImFont* f = bake_family(atlas, fonts.definitions, plan, fonts, key, pixels_per_point)) {
            fonts.baked[key] = f;
        }
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    ColorImage image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                     std::vector<std::uint8_t>(pixels, pixels + std::size_t(w) * h * 4)};
    atlas.ClearTexData();
    // Texture id 0 means no atlas texture has been registered yet.
    if (fonts.texture_id == 0) {
        fonts.texture_id = texture_register(textures, std::move(image));
    } else {
        texture_replace(textures, fonts.texture_id, std::move(image));
    }
    atlas.SetTexID(texture_im_id(fonts.texture_id));
    for (auto& [key, font] : fonts.baked) {
        // Undoes the device-pixel size of the bake, so the toolkit lays out in points.
        font->Scale = 1.0f / pixels_per_point;
        use_replacement_glyph(*font);
    }
    fonts.baked_pixels_per_point = pixels_per_point;
    fonts.dirty = false;
    return true;
}

}  // namespace ostrel

#include "window-bridge/gui_fonts.hpp"

#include <cstdio>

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

const std::vector<std::string>& family_list(const FontDefinitions& defs, const FontFamily& f) {
    static const std::vector<std::string> kNone;
    if (auto it = defs.families.find(f); it != defs.families.end()) return it->second;
    if (auto it = defs.families.find(FontFamily::proportional()); it != defs.families.end()) {
        return it->second;
    }
    return kNone;
}

ImFont* bake_family(ImFontAtlas& atlas, const FontDefinitions& defs, const FontKey& key,
                    float pixels_per_point) {
    ImFont* font = nullptr;
    for (const std::string& name : family_list(defs, key.family)) {
        auto it = defs.font_data.find(name);
        if (it == defs.font_data.end()) continue;
        const FontData& data = it->second;
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.MergeMode = font != nullptr;
        cfg.SizePixels = key.size * pixels_per_point;
        cfg.OversampleH = data.tweak.oversample_h;
        cfg.OversampleV = data.tweak.oversample_v;
        cfg.PixelSnapH = data.tweak.pixel_snap_h;
        std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1fpt", name.c_str(), key.size);
        ImFont* added;
        if (data.bytes.empty()) {
            added = atlas.AddFontDefault(&cfg);
        } else {
            added = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.bytes.data()),
                                               static_cast<int>(data.bytes.size()), cfg.SizePixels,
                                               &cfg, data.ranges ? data.ranges : kDefaultRanges);
        }
        if (!font) font = added;
    }
    return font;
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
    if (fonts.wanted.insert(key).second) fonts.dirty = true;
    auto body = fonts.baked.find(fonts.body);
    return body == fonts.baked.end() ? nullptr : body->second;
}

bool fonts_stand_in(const GuiFonts& fonts) {
    return fonts.dirty && fonts.held_passes < kMaxHeldPasses;
}

void fonts_pass_done(GuiFonts& fonts) {
    fonts.held_passes = fonts.dirty ? fonts.held_passes + 1 : 0;
}

bool fonts_prepare(GuiFonts& fonts, ImFontAtlas& atlas, TextureRegistry& textures,
                   float pixels_per_point) {
    if (!fonts.dirty && pixels_per_point == fonts.baked_pixels_per_point) return false;
    fonts.wanted.insert(fonts.body);
    atlas.Clear();
    fonts.baked.clear();
    for (const FontKey& key : fonts.wanted) {
        if (ImFont* f = bake_family(atlas, fonts.definitions, key, pixels_per_point)) {
            fonts.baked[key] = f;
        }
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    ColorImage image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                     std::vector<std::uint8_t>(pixels, pixels + std::size_t(w) * h * 4)};
    atlas.ClearTexData();
    if (fonts.texture_id == 0) {
        fonts.texture_id = texture_register(textures, std::move(image));
    } else {
        texture_replace(textures, fonts.texture_id, std::move(image));
    }
    atlas.SetTexID(texture_im_id(fonts.texture_id));
    for (auto& [key, font] : fonts.baked) font->Scale = 1.0f / pixels_per_point;
    fonts.baked_pixels_per_point = pixels_per_point;
    fonts.dirty = false;
    return true;
}

}  // namespace ostrel

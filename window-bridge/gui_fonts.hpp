#pragma once
// Fonts for the GUI toolkit: definitions by name and family, and the atlas
// baked at the exact pixel size of every size in use, so text stays sharp at
// every scale and zoom. A size first asked for during a pass is baked before
// the next pass.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "window-bridge/gui_fonts_system.hpp"

namespace ostrel {

struct TextureRegistry;

// Rasteriser settings of one face; the defaults are the ones the toolkit
// uses for its own built-in font.
struct FontTweak {
    int oversample_h = 1;
    int oversample_v = 1;
    bool pixel_snap_h = true;
    // Below this many pixels a face's stems are thinner than a pixel, and
    // their coverage is multiplied by small_gain (capped at full), so that a
    // small glyph's strongest pixel reaches its colour.
    float small_below_pixels = 0;
    float small_gain = 1;
};

struct FontData {
    // Empty: the toolkit's built-in font.
    std::span<const unsigned char> bytes;
    FontTweak tweak;
    // Zero-terminated code point ranges to take from this face; null for the
    // default set.
    const ImWchar* ranges = nullptr;
};

enum class FamilyKind { Proportional, Monospace, Named };

struct FontFamily {
    FamilyKind kind = FamilyKind::Proportional;
    std::string name;  // for named families
    auto operator<=>(const FontFamily&) const = default;
    static FontFamily proportional() { return {FamilyKind::Proportional, {}}; }
    static FontFamily monospace() { return {FamilyKind::Monospace, {}}; }
    static FontFamily named(std::string n) { return {FamilyKind::Named, std::move(n)}; }
};

struct FontDefinitions {
    std::map<std::string, FontData> font_data;
    // Each family is a list of font names; a glyph comes from the first
    // font that has it.
    std::map<FontFamily, std::vector<std::string>> families;
    // Fonts every family falls back to after its own, in order.
    std::vector<std::string> fallbacks;
};

// The toolkit's defaults: its built-in font under "default" for both the
// proportional and the monospace family.
FontDefinitions font_definitions_default();

struct FontKey {
    FontFamily family;
    float size = 13.0f;  // points
    auto operator<=>(const FontKey&) const = default;
};

// The glyph drawn for a character that no face has: a white square.
inline constexpr ImWchar kReplacementGlyph = 0x25A1;

struct GuiFonts {
    FontDefinitions definitions = font_definitions_default();
    // Characters beyond ASCII that texts asked for, each baked from the
    // first face that has it: a family's own, its fallbacks, then the
    // installed face fontconfig finds for it.
    std::set<ImWchar> glyphs;
    FontKey body{FontFamily::proportional(), 13.0f};  // the toolkit's default font
    std::set<FontKey> wanted;
    std::map<FontKey, ImFont*> baked;
    float baked_pixels_per_point = 0.0f;
    std::uint64_t texture_id = 0;
    bool dirty = true;
    int held_passes = 0;  // passes in a row that drew with stand-ins
    // Set while texts are laid out that nobody sees (a panel scrolled out of
    // view): they take the stand-in and ask for no size and no glyph.
    bool unseen = false;
    // Bake inputs that must outlive the bake: glyph ranges, and the files
    // of installed faces with the characters each serves.
    std::vector<std::vector<ImWchar>> ranges;
    std::map<ImWchar, std::optional<SystemFace>> system_face_of;
    std::map<std::string, std::vector<unsigned char>> system_files;
};

inline constexpr int kMaxHeldPasses = 3;

void fonts_install(GuiFonts& fonts, FontDefinitions definitions);

// The font of a family at a size in points. Before that size is baked this
// returns the body font and, unless `unseen` is set, marks the size for the
// next bake.
ImFont* fonts_get(GuiFonts& fonts, const FontKey& key);

// Whether the pass just run drew a size not yet baked with a stand-in and
// laid it out by the stand-in's metrics. Such a pass is not painted: the next
// one follows at once with the size baked, so the first painted frame is
// laid out in its final fonts. Sizes that keep changing cannot hold painting
// off: after kMaxHeldPasses such passes in a row this is false.
bool fonts_stand_in(const GuiFonts& fonts);
// Counts the pass just run for that limit; after fonts_stand_in.
void fonts_pass_done(GuiFonts& fonts);

// Asks for the glyphs of a text (UTF-8) that is drawn: a character not asked
// for before is baked before the next pass, as a new size is; not while
// `unseen` is set. Characters beyond the toolkit's 16 bits have no glyph and
// draw as the replacement.
void fonts_want_text(GuiFonts& fonts, std::string_view text);

// Rebakes the atlas when sizes were added or the pixel density changed, and
// queues the atlas texture. Runs between passes. Returns whether it baked.
bool fonts_prepare(GuiFonts& fonts, ImFontAtlas& atlas, TextureRegistry& textures,
                   float pixels_per_point);

}  // namespace ostrel

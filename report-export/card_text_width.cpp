/*
 * Measures how far each code point advances a line in the font that would draw it. For a CardFace,
 * fontconfig sorts the fonts for its family list and weight. The first font whose charset holds
 * the code point is opened with FreeType, and its unscaled advance divided by units_per_EM gives
 * an em width, which is then scaled by the size and letter spacing. Sorted sets and opened faces
 * are cached in Fonts for the measurer's lifetime. The constructor registers the bundled faces
 * before any set is built, and the destructor closes the faces before the library.
 */
#include "report-export/card_text_width.hpp"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "report-export/card_fonts.hpp"

namespace ostrel {

namespace {

// The width given to a code point that no font covers, or whose glyph can't be measured.
constexpr double kUnknownEm = 1.0;
constexpr char32_t kReplacement = 0xFFFD;

// The direction controls, joiners and other characters that draw nothing
// and that fonts need not have.
bool invisible(char32_t c) {
    // Explicit embedding and override controls, boundary neutrals and isolates count as invisible.
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    return FRIBIDI_IS_EXPLICIT_OR_BN(type) || FRIBIDI_IS_ISOLATE(type);
}

struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FaceFree {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetFree>;
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceFree>;

// Only spaces are stripped, not tabs.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The fonts for a family list and weight, best first, each adding glyphs
// the ones before it lack.
FontSetPtr sorted_fonts(std::string_view families, bool bold) {
    // Each comma-separated name is added as another FC_FAMILY value, in order, so "JetBrains Mono,
    // Menlo, monospace" gives three preferred families.
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    while (!families.empty()) {
        const std::size_t comma = families.find(',');
        const std::string family(trimmed(families.substr(0, comma)));
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
        families =
            comma == std::string_view::npos ? std::string_view() : families.substr(comma + 1);
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Config and default substitution must run before FcFontSort. FcTrue trims fonts that add no
    // coverage the earlier ones lack.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // On failure this is null, and em() then treats every code point as kUnknownEm.
    return FontSetPtr(FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
}

}  // namespace

struct CardTextWidth::Fonts {
    FT_Library library = nullptr;
    // The key keeps a view of the family list; this relies on the list being a constant that
    // outlives the measurer.
    std::map<std::pair<std::string_view, bool>, FontSetPtr> sets;
    // The path is copied into the key, so FT_New_Face reads a string that the map owns.
    std::map<std::pair<std::string, int>, FacePtr> faces;  // by file and index

    FcFontSet* set_for(const CardFace& face) {
        // try_emplace makes the sort run once per list and weight; a null result is cached too and
        // is never retried.
        auto [at, added] = sets.try_emplace({face.families, face.bold});
        if (added) at->second = sorted_fonts(face.families, face.bold);
        return at->second.get();
    }

    FT_Face open(const FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        auto [at, added] = faces.try_emplace({reinterpret_cast<const char*>(file), index});
        // A face that fails to open, or any face when there is no library, stays cached as null.
        if (added && library) {
            FT_Face face = nullptr;
            if (FT_New_Face(library, at->first.first.c_str(), index, &face) == 0) {
                at->second.reset(face);
            }
        }
        return at->second.get();
    }

    // The advance of `c` in em of the first font in `set` that has it.
    double em(FcFontSet* set, char32_t c) {
        for (int i = 0; set && i < set->nfont; ++i) {
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, c)) {
                continue;
            }
            FT_Face face = open(set->fonts[i]);
            const FT_UInt glyph = face ? FT_Get_Char_Index(face, c) : 0;
            FT_Fixed units = 0;
            // A charset hit without a glyph in the face gives one em rather than moving on to the
            // next font. When face is null, the glyph is 0, so units_per_EM is never read.
            if (glyph == 0 || face->units_per_EM == 0 ||
                FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0) {
                return kUnknownEm;
            }
            // For example, 1229 units at 2048 per em gives 0.6 em.
            return double(units) / face->units_per_EM;
        }
        return kUnknownEm;
    }
};

CardTextWidth::CardTextWidth() : fonts_(std::make_unique<Fonts>()) {
    (void)card_fonts_register();  // without them, the fallback faces are measured
    // Without a library no face opens, so every covered character measures kUnknownEm.
    if (FT_Init_FreeType(&fonts_->library) != 0) fonts_->library = nullptr;
}

CardTextWidth::~CardTextWidth() {
    // Faces must be released before FT_Done_FreeType, because their deleters still need the
    // library.
    fonts_->faces.clear();
    fonts_->sets.clear();
    if (fonts_->library) FT_Done_FreeType(fonts_->library);
}

double CardTextWidth::advance(const CardFace& face, char32_t c) {
    if (c < 0x20) c = kReplacement;  // as the document has it, but for the tab
    if (invisible(c)) return 0;
    const double em = fonts_->em(fonts_->set_for(face), c);
    // For example, 0.6 em at size 20 with spacing 1 gives 13 px. A zero-width character gets no
    // spacing.
    return em * face.size + (em > 0 ? face.letter_spacing : 0);
}

}  // namespace ostrel

/*
 * Finds, through fontconfig, an installed scalable face for one code point. The configuration is
 * loaded once for the whole process. Each query builds a pattern asking for a charset holding just
 * that character, applies the configuration and default substitutions, and takes the best match.
 * unique_ptr deleters own every pattern and charset, so each return path frees them.
 */
#include "window-bridge/gui_fonts_system.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace ostrel {
namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetFree {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// Loaded once: reading the configuration and the font list takes a while.
FcConfig* config() {
    // A failed load stays null, so every later lookup returns none.
    static FcConfig* const c = FcInitLoadConfigAndFonts();
    return c;
}

}  // namespace

std::optional<SystemFace> system_face_for(char32_t cp) {
    FcConfig* fc = config();
    if (!fc) return std::nullopt;
    const std::unique_ptr<FcCharSet, CharSetFree> wanted(FcCharSetCreate());
    const Pattern pattern(FcPatternCreate());
    if (!wanted || !pattern || !FcCharSetAddChar(wanted.get(), cp)) return std::nullopt;
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(fc, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(fc, pattern.get(), &result));
    if (!match) return std::nullopt;
    // The best match need not have the character: only one that does serves.
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
        !FcCharSetHasChar(has, cp) ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    // A match with no index leaves 0.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // The path is copied into a string here because file points into match, which is destroyed on
    // return.
    return SystemFace{reinterpret_cast<const char*>(file), index};
}

}  // namespace ostrel

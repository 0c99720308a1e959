#include "ostrel-ui/look/fonts.hpp"

#include "ostrel-ui/look/font_data.hpp"

namespace ostrel {
namespace {

// Beyond what a text asks for, the fallback face gives the check mark and
// the pencil, which Space Grotesk lacks, and the replacement glyph.
constexpr ImWchar kFallbackRanges[] = {
    0x2713, 0x2713, 0x270E, 0x270E, kReplacementGlyph, kReplacementGlyph, 0};
constexpr const char* kFallback = "dejavu-sans";

// At the toolbar's and the title bars' small sizes the faces' strokes are
// thinner than a pixel and fall across two rows, so that no pixel of a
// glyph reached its colour: a column number stood at 4:1 where its colour
// gives 7.4:1. Below 12 pixels their coverage is raised until it does.
constexpr FontTweak kTweak{1, 1, true, 12.0f, 1.6f};

}  // namespace

FontDefinitions fonts_setup() {
    FontDefinitions d = font_definitions_default();
    d.font_data["sg-regular"] = FontData{embedded::kSgRegular, kTweak, nullptr};
    d.font_data["sg-medium"] = FontData{embedded::kSgMedium, kTweak, nullptr};
    d.font_data["sg-bold"] = FontData{embedded::kSgBold, kTweak, nullptr};
    d.font_data["jbm-regular"] = FontData{embedded::kJbmRegular, kTweak, nullptr};
    d.font_data["jbm-medium"] = FontData{embedded::kJbmMedium, kTweak, nullptr};
    d.font_data[kFallback] = FontData{embedded::kDejavuSans, kTweak, kFallbackRanges};
    d.families[FontFamily::proportional()] = {"sg-medium", "sg-regular"};
    d.families[FontFamily::monospace()] = {"jbm-regular"};
    d.families[FontFamily::named("sg-bold")] = {"sg-bold"};
    d.families[FontFamily::named("jbm-medium")] = {"jbm-medium"};
    d.fallbacks = {kFallback};
    return d;
}

}  // namespace ostrel

#include "ostrel-ui/look/fonts.hpp"

#include "ostrel-ui/look/font_data.hpp"

namespace ostrel {
namespace {

// Beyond what a text asks for, the fallback face gives the check mark and
// the pencil, which Space Grotesk lacks, and the replacement glyph.
constexpr ImWchar kFallbackRanges[] = {
    0x2713, 0x2713, 0x270E, 0x270E, kReplacementGlyph, kReplacementGlyph, 0};
constexpr const char* kFallback = "dejavu-sans";

}  // namespace

FontDefinitions fonts_setup() {
    FontDefinitions d = font_definitions_default();
    d.font_data["sg-regular"] = FontData{embedded::kSgRegular, {}, nullptr};
    d.font_data["sg-medium"] = FontData{embedded::kSgMedium, {}, nullptr};
    d.font_data["sg-bold"] = FontData{embedded::kSgBold, {}, nullptr};
    d.font_data["jbm-regular"] = FontData{embedded::kJbmRegular, {}, nullptr};
    d.font_data["jbm-medium"] = FontData{embedded::kJbmMedium, {}, nullptr};
    d.font_data[kFallback] = FontData{embedded::kDejavuSans, {}, kFallbackRanges};
    d.families[FontFamily::proportional()] = {"sg-medium", "sg-regular"};
    d.families[FontFamily::monospace()] = {"jbm-regular"};
    d.families[FontFamily::named("sg-bold")] = {"sg-bold"};
    d.families[FontFamily::named("jbm-medium")] = {"jbm-medium"};
    d.fallbacks = {kFallback};
    return d;
}

}  // namespace ostrel

#include "ostrel-ui/look/fonts.hpp"

#include "ostrel-ui/look/font_data.hpp"

namespace ostrel {
namespace {

constexpr ImWchar kSymbolRanges[] = {0x2713, 0x2713, 0x270E, 0x270E, 0};
constexpr const char* kSymbols = "dejavu-symbols";

}  // namespace

FontDefinitions fonts_setup() {
    FontDefinitions d = font_definitions_default();
    d.font_data["sg-regular"] = FontData{embedded::kSgRegular, {}, nullptr};
    d.font_data["sg-medium"] = FontData{embedded::kSgMedium, {}, nullptr};
    d.font_data["sg-bold"] = FontData{embedded::kSgBold, {}, nullptr};
    d.font_data["jbm-regular"] = FontData{embedded::kJbmRegular, {}, nullptr};
    d.font_data["jbm-medium"] = FontData{embedded::kJbmMedium, {}, nullptr};
    d.font_data[kSymbols] = FontData{embedded::kDejavuSans, {}, kSymbolRanges};
    d.families[FontFamily::proportional()] = {"sg-medium", "sg-regular", kSymbols};
    d.families[FontFamily::monospace()] = {"jbm-regular"};
    d.families[FontFamily::named("sg-bold")] = {"sg-bold", kSymbols};
    d.families[FontFamily::named("jbm-medium")] = {"jbm-medium"};
    return d;
}

}  // namespace ostrel

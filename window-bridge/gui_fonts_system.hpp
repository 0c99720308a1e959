#pragma once
// Installed faces for the characters no embedded face draws (CJK, most
// scripts beyond Latin, Greek, Cyrillic, Hebrew and Arabic), found through
// fontconfig.
#include <optional>
#include <string>

namespace ostrel {

struct SystemFace {
    std::string path;
    int index = 0;  // within a font collection
    friend auto operator<=>(const SystemFace&, const SystemFace&) = default;
};

// The installed scalable face fontconfig prefers for code point `cp`; none
// when no installed face has it.
std::optional<SystemFace> system_face_for(char32_t cp);

}  // namespace ostrel

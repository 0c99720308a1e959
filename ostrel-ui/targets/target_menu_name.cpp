/*
 * Shortens a target's name for menus. After one_line_name, the name is measured in UTF-8 code
 * points: a lead byte and the continuation bytes after it count as one.
 */
#include "ostrel-ui/targets/target_menu_name.hpp"

#include "ostrel-ui/look/one_line_name.hpp"

namespace ostrel {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the first `count` characters of `text`.
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars) {
        ++i;
        while (i < text.size() && continuation_byte(text[i])) ++i;
    }
    return i;
}

}  // namespace

std::string target_menu_name(std::string_view name) {
    std::string shown = one_line_name(name);
    // If 40 characters reach the end, the name returns whole. A 41-character name keeps 39
    // characters plus the one-character "…".
    if (prefix_bytes(shown, kTargetMenuNameMaxChars) == shown.size()) return shown;
    shown.resize(prefix_bytes(shown, kTargetMenuNameMaxChars - 1));
    shown += kEllipsis;
    return shown;
}

}  // namespace ostrel

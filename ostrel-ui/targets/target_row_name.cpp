#include "ostrel-ui/targets/target_row_name.hpp"

#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/targets/target_menu_name.hpp"

namespace ostrel {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `text` without its last character.
std::string_view drop_last(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && continuation_byte(text[end - 1])) --end;
    return text.substr(0, end > 0 ? end - 1 : 0);
}

float width_of(std::string_view text) { return text_size(text, kBodyTextSize).x; }

}  // namespace

std::string target_row_name(std::string_view name, float width) {
    std::string shown = target_menu_name(name);
    if (width_of(shown) <= width) return shown;
    // The menu's form is short (a few dozen characters), so this loop is too.
    std::string_view kept = shown;
    if (kept.ends_with(kEllipsis)) kept.remove_suffix(kEllipsis.size());
    std::string cut;
    do {
        kept = drop_last(kept);
        cut = std::string(kept) + std::string(kEllipsis);
    } while (!kept.empty() && width_of(cut) > width);
    return cut;
}

}  // namespace ostrel

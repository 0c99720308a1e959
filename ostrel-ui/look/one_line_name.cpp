#include "ostrel-ui/look/one_line_name.hpp"

namespace ostrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The byte length of the control character `text` begins with, or 0. The
// C1 controls U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
std::size_t control_length(std::string_view text) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x20 || b == 0x7F) return 1;
    if (b == 0xC2 && text.size() > 1) {
        const auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

}  // namespace

std::string one_line_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const std::size_t n = control_length(name);
        if (n > 0) {
            out += kReplacement;
        } else {
            out += name.front();
        }
        name.remove_prefix(n > 0 ? n : 1);
    }
    return out;
}

}  // namespace ostrel

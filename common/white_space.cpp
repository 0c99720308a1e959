/*
 * Trims Unicode white space from both ends of a UTF-8 view by peeling off one whole space
 * character at a time. Single ASCII bytes are tested first, then the listed multi-byte sequences.
 * The result is a subview of the input, so it is valid only while the input's storage lives.
 */
#include "common/white_space.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ostrel {
namespace {

// The White_Space characters beyond ASCII, in UTF-8.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// This covers the space character and the controls tab through carriage return, bytes 9 to 13.
bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The byte length of the white space character `text` begins with, or 0.
std::size_t leading_space(std::string_view text) {
    if (text.empty()) return 0;
    if (ascii_space(text.front())) return 1;
    const auto it = std::find_if(kWideSpaces.begin(), kWideSpaces.end(),
                                 [&](std::string_view s) { return text.starts_with(s); });
    // The returned length is that of the matched sequence: 2 bytes for U+0085 and U+00A0, 3 bytes
    // for the others.
    return it == kWideSpaces.end() ? 0 : it->size();
}

std::size_t trailing_space(std::string_view text) {
    if (text.empty()) return 0;
    if (ascii_space(text.back())) return 1;
    const auto it = std::find_if(kWideSpaces.begin(), kWideSpaces.end(),
                                 [&](std::string_view s) { return text.ends_with(s); });
    return it == kWideSpaces.end() ? 0 : it->size();
}

}  // namespace

// Each loop runs until no space character is found at its end, so a text made only of spaces is
// already empty after the first loop.
std::string_view trim_white_space(std::string_view text) {
    while (const std::size_t n = leading_space(text)) text.remove_prefix(n);
    while (const std::size_t n = trailing_space(text)) text.remove_suffix(n);
    return text;
}

}  // namespace ostrel

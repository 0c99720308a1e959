#include "ostrel-ui/look/cut_text.hpp"

#include <vector>

namespace ostrel {
namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offsets at which the characters of `text` begin, and its end.
std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!continuation_byte(text[i])) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

std::string with_mark(std::string_view kept) {
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
    return std::string(kept) + std::string(kCutMark);
}

}  // namespace

std::string cut_to_width(std::string_view text, float width, float size, TextFamily family) {
    if (text_size(text, size, family).x <= width) return std::string(text);
    // A start's width grows with its length: the longest that fits is
    // found by halving, which keeps a name of any length quick.
    const std::vector<std::size_t> starts = character_starts(text);
    std::size_t fits = 0, too_long = starts.size() - 1;
    while (too_long - fits > 1) {
        const std::size_t mid = (fits + too_long) / 2;
        if (text_size(with_mark(text.substr(0, starts[mid])), size, family).x <= width)
            fits = mid;
        else
            too_long = mid;
    }
    return with_mark(text.substr(0, starts[fits]));
}

}  // namespace ostrel

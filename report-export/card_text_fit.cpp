#include "report-export/card_text_fit.hpp"

#include <fribidi.h>

#include <vector>

#include "ostrel-media/path_text.hpp"

namespace ostrel {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

struct CodePoint {
    char32_t value;
    std::size_t begin;  // byte offset in the well-formed text
};

// `text`, which is well-formed UTF-8, as code points with their offsets.
std::vector<CodePoint> code_points(std::string_view text) {
    std::vector<CodePoint> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back({c, i});
        i += n;
    }
    return out;
}

// What belongs to the character before it: marks, joiners, variation
// selectors (all non-spacing or boundary neutral to the bidirectional
// algorithm) and the skin-tone modifiers of an emoji.
bool clings_to_previous(char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    return type == FRIBIDI_TYPE_NSM || type == FRIBIDI_TYPE_BN || (c >= 0x1F3FB && c <= 0x1F3FF);
}

bool cut_allowed_before(const std::vector<CodePoint>& cps, std::size_t k) {
    if (k == cps.size()) return true;
    if (clings_to_previous(cps[k].value)) return false;
    return k == 0 || cps[k - 1].value != kZeroWidthJoiner;
}

std::string_view without_trailing_spaces(std::string_view head) {
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    return head;
}

// The text as the card reads it: its first kCardTextMaxBytes, well-formed.
std::string bounded_text(std::string_view text) {
    return lossy_utf8(text.substr(0, kCardTextMaxBytes));
}

}  // namespace

double card_text_width(std::string_view text, const CardAdvance& advance) {
    double w = 0;
    for (const CodePoint& c : code_points(bounded_text(text))) w += advance(c.value);
    return w;
}

std::string card_text_fit(std::string_view text, double room, const CardAdvance& advance) {
    const bool bounded = text.size() > kCardTextMaxBytes;
    const std::string valid = bounded_text(text);
    const std::vector<CodePoint> cps = code_points(valid);
    // The bound may have split the last character: the head ends before it.
    const std::size_t last_cut = bounded ? cps.size() - 1 : cps.size();

    std::vector<double> width_before(cps.size() + 1, 0.0);
    for (std::size_t k = 0; k < cps.size(); ++k) {
        width_before[k + 1] = width_before[k] + advance(cps[k].value);
    }
    if (!bounded && width_before.back() <= room) return std::string(text);

    const double head_room = room - card_text_width(kCardEllipsis, advance);
    std::size_t cut = 0;
    for (std::size_t k = last_cut; k > 0; --k) {
        if (width_before[k] <= head_room && cut_allowed_before(cps, k)) {
            cut = k;
            break;
        }
    }
    const std::size_t end = cut < cps.size() ? cps[cut].begin : valid.size();
    std::string out(without_trailing_spaces(std::string_view(valid).substr(0, end)));
    out += kCardEllipsis;
    return out;
}

}  // namespace ostrel

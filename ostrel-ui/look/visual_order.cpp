/*
 * Turns UTF-8 text into the left-to-right order in which its glyphs are drawn, using FriBidi. Text
 * is decoded into code points by a local UTF-8 decoder, with U+FFFD for bad bytes. Each line is
 * then typed, given embedding levels, joined and shaped as Arabic, mirrored and reordered in one
 * pass. The result is encoded back to UTF-8 with the invisible controls dropped. has_right_to_left
 * gates both public functions, so text without right-to-left content never touches the library.
 */
#include "ostrel-ui/look/visual_order.hpp"

#include <fribidi.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ostrel {
namespace {

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, the pair bidi_isolate wraps a text in.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

// The default value, U+FFFD spanning one byte, is what every failed decode returns, so after a bad
// byte decoding resumes at the next byte.
struct Decoded {
    char32_t cp = kReplacement;
    std::size_t length = 1;
};

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point `s` begins with; an invalid or cut sequence gives U+FFFD
// for its first byte.
Decoded decode(std::string_view s) {
    // Precondition: `s` is non-empty; every caller checks this before calling.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    // Sequence length from the lead byte: 0xC0 and 0xC1 (always overlong) and anything above 0xF4
    // (beyond U+10FFFF) get 0. Stray continuation bytes 0x80 to 0xBF also fall to 0.
    const std::size_t n = b0 > 0xF4 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (n == 0 || s.size() < n) return {};
    // Keeps the lead byte's payload bits: 0x7F >> n is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    char32_t cp = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!continuation(b)) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (for example E0 80 80 gives 0, under the three-byte floor 0x800),
    // values past U+10FFFF and the UTF-16 surrogates.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, n};
}

// Precondition: `cp` is at most U+10FFFF, which holds for decoded values and U+FFFD.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<FriBidiChar> code_points(std::string_view text) {
    std::vector<FriBidiChar> cps;
    // Each code point takes at least one byte, so the byte count bounds the code point count.
    cps.reserve(text.size());
    while (!text.empty()) {
        const Decoded d = decode(text);
        cps.push_back(d.cp);
        text.remove_prefix(d.length);
    }
    return cps;
}

// What draws nothing once the order is set: the direction controls and
// marks, and the joiners, the byte order mark and the other invisible
// characters the algorithm passes over (which the lam-alef ligature also
// leaves in the alef's place).
bool invisible(FriBidiChar c, FriBidiCharType type) {
    return FRIBIDI_IS_EXPLICIT_OR_BN(type) || FRIBIDI_IS_ISOLATE(type) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// One line's characters put in visual order in place, Arabic letters
// shaped and brackets mirrored first; false when the library fails.
bool reorder_line(std::vector<FriBidiChar>& cps) {
    // The five arrays run in parallel, one entry per code point; FriBidi fills them in order, each
    // step reading what the one before wrote.
    const auto len = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size());
    std::vector<FriBidiArabicProp> joining(cps.size());
    fribidi_get_bidi_types(cps.data(), len, types.data());
    fribidi_get_bracket_types(cps.data(), len, types.data(), brackets.data());
    // FRIBIDI_PAR_ON lets the first strong letter pick the direction; the call writes the resolved
    // direction back, and fribidi_reorder_line reuses it.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction,
                                            levels.data()) == 0) {
        return false;
    }
    // Joining and shaping run on logical order, before the reorder, since Arabic forms depend on
    // each letter's logical neighbours.
    fribidi_get_joining_types(cps.data(), len, joining.data());
    fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
    // The default flags mirror brackets in right-to-left runs; the Arabic flags add presentation
    // forms and ligatures.
    constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(kFlags, levels.data(), len, joining.data(), cps.data());
    // Reorders the whole line (offset 0, all of it) and asks for no position map.
    return fribidi_reorder_line(kFlags, types.data(), len, 0, direction, levels.data(), cps.data(),
                                nullptr) != 0;
}

}  // namespace

bool has_right_to_left(std::string_view text) {
    while (!text.empty()) {
        // Bytes below 0x80 are skipped directly because no ASCII character is right-to-left.
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        const Decoded d = decode(text);
        // A bad byte decodes to U+FFFD, which is not right-to-left, and decoding moves on by one
        // byte.
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(d.cp))) return true;
        text.remove_prefix(d.length);
    }
    return false;
}

std::string_view visual_order(std::string_view text, std::string& storage) {
    // Text without right-to-left content is returned unchanged and `storage` is left untouched.
    if (!has_right_to_left(text)) return text;
    storage.clear();
    storage.reserve(text.size());
    // The `<=` bound also processes the part after the last newline, even when it is empty: "a\n"
    // is ordered as the lines "a" and "", and the loop ends once begin is past the end.
    for (std::size_t begin = 0; begin <= text.size();) {
        // When find gives npos, min turns it into the text's end.
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        std::vector<FriBidiChar> cps = code_points(text.substr(begin, end - begin));
        // A library failure falls back to the logical text; whatever was already written to
        // `storage` is then not part of the result.
        if (!reorder_line(cps)) return text;
        for (const FriBidiChar c : cps) {
            // Reads the type of each shaped, reordered character, so controls and the ligature's
            // leftover filler are both dropped.
            if (!invisible(c, fribidi_get_bidi_type(c))) encode(c, storage);
        }
        // A newline goes only between lines, so the output has exactly the input's line breaks.
        if (end < text.size()) storage += '\n';
        begin = end + 1;
    }
    return storage;
}

std::string bidi_isolate(std::string_view text) {
    if (!has_right_to_left(text)) return std::string(text);
    std::string out;
    // Each isolate control takes three bytes in UTF-8, hence six extra.
    out.reserve(text.size() + 6);
    encode(kFirstStrongIsolate, out);
    out += text;
    encode(kPopDirectionalIsolate, out);
    return out;
}

}  // namespace ostrel

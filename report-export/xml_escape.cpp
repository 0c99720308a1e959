#include "report-export/xml_escape.hpp"

#include <cstdint>

#include "ostrel-media/path_text.hpp"

namespace ostrel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence led by `lead` in text that is well-formed.
std::size_t sequence_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// U+FFFE and U+FFFF, the only non-characters XML 1.0 excludes above the
// control range, are EF BF BE and EF BF BF.
bool is_excluded_noncharacter(std::string_view seq) {
    return seq == "\xEF\xBF\xBE" || seq == "\xEF\xBF\xBF";
}

void append_escaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (static_cast<std::uint8_t>(c) < 0x20)
                out += kReplacement;
            else
                out += c;
    }
}

}  // namespace

std::string xml_escape(std::string_view text) {
    // Ill-formed bytes are replaced first, by the same rule as every other
    // text taken from a file; what is left is well-formed UTF-8.
    const std::string valid = lossy_utf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t n = sequence_length(static_cast<std::uint8_t>(valid[i]));
        const std::string_view seq = std::string_view(valid).substr(i, n);
        if (n == 1)
            append_escaped(out, seq[0]);
        else if (is_excluded_noncharacter(seq))
            out += kReplacement;
        else
            out += seq;
        i += n;
    }
    return out;
}

}  // namespace ostrel

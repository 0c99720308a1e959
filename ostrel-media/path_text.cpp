/*
 * Turns raw bytes into valid UTF-8 and picks the file name and extension out of a slash-separated
 * path. lossy_utf8 walks the bytes with utf8_sequence, copying each well-formed character and
 * writing one U+FFFD for each broken prefix. path_extension builds on path_file_name, which first
 * strips trailing slashes and "." components through trim_trailing. The returned views point into
 * the caller's string, so they live only as long as it does.
 */
#include "ostrel-media/path_text.hpp"

#include <cstdint>

namespace ostrel {

namespace {

// Bytes taken by the sequence at the start of `s`: a whole well-formed
// character (`ok` true), or the longest start of one, at least one byte, which
// becomes a single U+FFFD.
std::size_t utf8_sequence(std::string_view s, bool& ok) {
    // Reads bytes as unsigned, so comparisons such as lead < 0x80 hold whatever the signedness of
    // char.
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(0);
    ok = false;
    if (lead < 0x80) {
        ok = true;
        return 1;
    }
    std::size_t len = 0;
    // [lo, hi] is the range allowed for the second byte only: E0 needs A0 or more (no overlong
    // three-byte form), ED at most 9F (no surrogates), F0 at least 90 (no overlong four-byte
    // form), F4 at most 8F (nothing past U+10FFFF).
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5 to FF and stray continuation bytes 80 to BF can start nothing, so each one
        // alone becomes a replacement; "\xC0\xAF" therefore gives two.
        return 1;
    }
    std::size_t i = 1;
    for (; i < len && i < s.size(); ++i) {
        const std::uint8_t c = b(i);
        // The offending byte is not consumed, so it starts the next sequence: for "\xED\xA0\x80",
        // A0 exceeds 9F and 1 is returned, then A0 and 80 each fail as leads, giving three
        // replacements.
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return i;
    }
    // The loop also stops at the end of input: "\xE2\x82" leaves i at 2, short of 3, so both bytes
    // become one replacement.
    ok = i == len;
    return i;
}

// Drops trailing separators and "." components.
std::string_view trim_trailing(std::string_view path) {
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (path == ".") return {};
        // "a/." loses the ".", leaving "a/", whose slash the next pass strips.
        if (path.size() >= 2 && path.ends_with("/.")) {
            path.remove_suffix(1);
            continue;
        }
        return path;
    }
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        bool ok = false;
        const std::size_t n = utf8_sequence(bytes, ok);
        if (ok)
            out.append(bytes.substr(0, n));
        else
            out += "\xEF\xBF\xBD";
        bytes.remove_prefix(n);
    }
    return out;
}

std::string_view path_file_name(std::string_view path) {
    path = trim_trailing(path);
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A ".." component names no file. For the root, trimming leaves "/" and the text after its
    // slash is already empty.
    if (last == ".." || last == "/") return {};
    return last;
}

std::string_view path_extension(std::string_view path) {
    const std::string_view name = path_file_name(path);
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden name such as ".hidden", which has no extension;
    // "trailing." yields the empty text after its final dot.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace ostrel

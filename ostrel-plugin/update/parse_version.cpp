#include "ostrel-plugin/update/parse_version.hpp"

#include <charconv>

#include <fmt/format.h>

#include "common/white_space.hpp"

namespace ostrel {
namespace {

std::optional<std::uint32_t> parse_piece(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const char* end = piece.data() + piece.size();
    // from_chars takes no sign and stops at the first non-digit; an
    // overflow is an error of its own.
    const auto [at, ec] = std::from_chars(piece.data(), end, value);
    if (ec != std::errc{} || at != end) return std::nullopt;
    return value;
}

// The text up to the first "." (all of it when there is none), and the
// rest after that "."; none for the rest when there was no ".".
std::pair<std::string_view, std::optional<std::string_view>> split_dot(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

std::optional<VersionTriple> parse_version(std::string_view text) {
    text = trim_white_space(text);
    while (text.starts_with('v')) text.remove_prefix(1);
    const auto [major_text, after_major] = split_dot(text);
    if (!after_major) return std::nullopt;
    const auto [minor_text, patch_text] = split_dot(*after_major);
    if (!patch_text) return std::nullopt;
    const auto major = parse_piece(major_text);
    const auto minor = parse_piece(minor_text);
    const auto patch = parse_piece(*patch_text);
    if (!major || !minor || !patch) return std::nullopt;
    return VersionTriple{*major, *minor, *patch};
}

std::string format_version(const VersionTriple& v) {
    return fmt::format("{}.{}.{}", v.major, v.minor, v.patch);
}

}  // namespace ostrel

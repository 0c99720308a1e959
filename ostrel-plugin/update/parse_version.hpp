#pragma once
// Release versions as the update manifest writes them: major.minor.patch,
// compared as numbers, major first.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct VersionTriple {
    std::uint32_t major = 0, minor = 0, patch = 0;
    friend auto operator<=>(const VersionTriple&, const VersionTriple&) = default;
};

// `text` without Unicode white space at either end and without its leading
// lower-case "v"s, split at "." into major, minor and the rest as patch;
// each piece one or more ASCII digits that fit 32 bits. None for anything
// else ("1.2", "1.2.3-beta", "1.2.3.4", "+1.+0.+0"): a manifest that offers
// a signed or huge number is no release.
std::optional<VersionTriple> parse_version(std::string_view text);

// "major.minor.patch" in decimal, without a prefix.
std::string format_version(const VersionTriple& v);

}  // namespace ostrel

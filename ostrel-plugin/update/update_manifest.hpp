#pragma once
// The update manifest: {"version": text, "url": text}, both required, other
// keys ignored; also ["version", "url"]. It comes from outside, so what it
// says is used only when all of it makes sense.
#include <optional>
#include <string>
#include <string_view>

#include "ostrel-core/json_values.hpp"
#include "ostrel-plugin/update/parse_version.hpp"
#include "ostrel-plugin/update/update_notice.hpp"

namespace ostrel {

struct Manifest {
    std::string version;
    std::string url;
};

JsonRead read_json(JsonRef v, Manifest& out);

// What a fetched manifest body tells: none when it is not a manifest, its
// version does not parse or its link is not an https link that may be
// opened; then nothing is published and the check is not recorded.
// Otherwise the check counts, and `newer` holds the release to show when
// its version is above `current`.
struct ManifestVerdict {
    std::optional<UpdateNotice> newer;
};
std::optional<ManifestVerdict> read_manifest(std::string_view body, const VersionTriple& current);

}  // namespace ostrel

/*
 * Reads a fetched body into a Manifest with the shared JSON record reader and accepts it only when
 * both its version and its link pass. A version at or below `current` gives a verdict with no
 * notice.
 */
#include "ostrel-plugin/update/update_manifest.hpp"

#include "ostrel-core/json_record.hpp"
#include "window-bridge/url_opener.hpp"

namespace ostrel {
namespace {

constexpr JsonField<Manifest> kFields[] = {
    json_field<&Manifest::version>("version", JsonPresence::Required),
    json_field<&Manifest::url>("url", JsonPresence::Required),
};

}  // namespace

JsonRead read_json(JsonRef v, Manifest& out) {
    return read_record<Manifest>(v, out, kFields, "struct Manifest");
}

std::optional<ManifestVerdict> read_manifest(std::string_view body, const VersionTriple& current) {
    Manifest m;
    if (!read_json_text(body, m)) return std::nullopt;
    const auto latest = parse_version(m.version);
    if (!latest || !openable_link(m.url)) return std::nullopt;
    if (*latest <= current) return ManifestVerdict{};
    // The shown version is rebuilt by format_version, so " vv0.7.0" is shown as "0.7.0".
    return ManifestVerdict{UpdateNotice{format_version(*latest), std::move(m.url)}};
}

}  // namespace ostrel

#pragma once
// The one process-wide notice of a newer release: written by the update
// check, read by the version label every frame. Empty until a newer
// version is found.
#include <optional>
#include <string>

namespace ostrel {

struct UpdateNotice {
    std::string version;  // as parse_version read it, without a "v": "0.7.0"
    std::string url;      // exactly as the manifest gave it
    friend bool operator==(const UpdateNotice&, const UpdateNotice&) = default;
};

// Replaces the notice.
void publish_update(UpdateNotice notice);

// A copy of the notice, when there is one.
std::optional<UpdateNotice> available_update();

}  // namespace ostrel

/*
 * Gives the embedded bytes as text and parses them again on every call. Each target is marked
 * built-in whatever the document says about that flag.
 */
#include "ostrel-targets/builtin_targets.hpp"

#include "common/fatal.hpp"

namespace ostrel {

extern const unsigned char kBuiltinTargetsJsonData[];
extern const std::size_t kBuiltinTargetsJsonSize;

std::string_view builtin_targets_json() {
    return {reinterpret_cast<const char*>(kBuiltinTargetsJsonData), kBuiltinTargetsJsonSize};
}

std::vector<ReferenceTarget> builtin_targets() {
    BuiltinFile file;
    if (!read_json_text(builtin_targets_json(), file)) fatal("builtin_targets.json must parse");
    for (ReferenceTarget& t : file.presets) t.builtin = true;
    return std::move(file.presets);
}

}  // namespace ostrel

#pragma once
// Where the card goes and how it gets there.
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/result.hpp"

namespace ostrel {

// `source` with its extension replaced by `extension` ("ostrel.svg"), or
// with it appended when it has none: /music/song.flac gives
// /music/song.ostrel.svg. The path's bytes are kept as they are.
std::filesystem::path card_path(const std::filesystem::path& source, std::string_view extension);

// Writes `bytes` whole to a staging file created exclusively under a fresh
// name in `target`'s folder (mode 0666 under the umask), then renames it
// over `target`. A reader sees the old file or the new one, never a part; a
// symbolic link at `target` is itself replaced, never written through; on
// any failure the staging file is removed and `target` is as it was.
Result<Unit, std::error_code> write_card_file(const std::filesystem::path& target,
                                              std::string_view bytes);

}  // namespace ostrel

#pragma once
// The path of the running program's own executable, for starting it again.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ostrel::fw {

// What the kernel's link to the running executable reads as once the file
// was deleted or replaced: the old path with this suffix.
inline constexpr std::string_view kDeletedLinkSuffix = " (deleted)";

// The executable named by a link text as /proc/self/exe gives it, when it
// can be started: a regular file that may be run. For a text ending in
// kDeletedLinkSuffix (the running file was replaced, as by an upgrade in
// place) that is the program now at the path without the suffix; only when
// nothing stands there is the program gone. Otherwise why not, as a
// sentence for the user.
Result<std::filesystem::path, std::string> executable_from_link(std::string_view link);

// The running program's executable, through /proc/self/exe.
Result<std::filesystem::path, std::string> own_executable();

}  // namespace ostrel::fw

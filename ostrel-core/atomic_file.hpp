#pragma once
// Saves that a concurrent reader sees either whole or not at all: the text
// goes to a staging file beside the real one ("audio.json" ->
// "audio.json.tmp"), which then replaces it by a rename.
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/result.hpp"

namespace ostrel {

std::filesystem::path staging_path(const std::filesystem::path& path);

// Where the `index`-th file that no longer read is kept beside `path`:
// "audio.json.unreadable", then "audio.json.unreadable.1", ".2", ...
std::filesystem::path unreadable_copy_path(const std::filesystem::path& path, int index);

// Whether an existing file's bytes still read as the record it holds.
using ReadableCheck = bool (*)(std::string_view bytes);

// Creates the parent directories, writes the staging file and renames it
// over the file. A text that `readable` refuses, or that is larger than a
// settings file may be read, is never written: the save fails at once.
//
// The saved file keeps the permission bits of the regular file it
// replaces; a new file gets 0666 less the umask.
//
// A symbolic link at `path` stays a link: the save goes to the file it
// finally leads to, staged beside that file, when that is a regular file or
// a file still to be made in an existing directory. A link into a missing
// directory is left alone and the save fails; a link to anything else (a
// device, a FIFO, a directory, a loop) is itself replaced.
//
// What is replaced and does not read (cannot be read, does not pass
// `readable`, or is not a regular file) is first kept under the first free
// unreadable_copy_path, never over an older copy, so the user's data is
// never silently destroyed; if it cannot be kept, nothing is replaced and
// the error is returned. On every failure the staging file is removed, the
// previous file is intact and the problem goes to the settings problem sink
// (kind NotSaved) with the path and the reason.
Result<Unit, std::error_code> save_file_atomically(const std::filesystem::path& path,
                                                   std::string_view text, ReadableCheck readable);

}  // namespace ostrel

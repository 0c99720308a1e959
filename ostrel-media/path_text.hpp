#pragma once
// Texts taken from a path or from a file's tags: always valid UTF-8, with
// every invalid byte sequence replaced by U+FFFD.
#include <string>
#include <string_view>

namespace ostrel {

std::string lossy_utf8(std::string_view bytes);

// The last normal component of `path` ("a/b.wav/" and "a/b.wav/." give
// "b.wav"); empty for "", "/" or a path ending in "..".
std::string_view path_file_name(std::string_view path);

// The text after the last "." of the file name, when the name is not ".."
// and the "." is not its first character; empty otherwise.
std::string_view path_extension(std::string_view path);

}  // namespace ostrel

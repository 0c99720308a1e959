#pragma once
// Reading a settings file's bytes, safe against whatever stands at the path:
// a FIFO or a device is refused without waiting on it, and a file is never
// read past a size no settings file comes near.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "common/result.hpp"

namespace ostrel {

inline constexpr std::size_t kSettingsFileMaxBytes = std::size_t{4} << 20;

enum class SettingsReadError {
    NotRegularFile = 1,  // a FIFO, a device or a socket
    TooLarge,            // over kSettingsFileMaxBytes
    WouldNotReadBack,    // a text a save refuses: its loader would not take it
};

const std::error_category& settings_read_category();
std::error_code make_error_code(SettingsReadError e);

// The whole file, or why it cannot be used: the system's error (a missing
// file is no_such_file_or_directory, a directory is_a_directory) or a
// SettingsReadError. Reads at most kSettingsFileMaxBytes + 1 bytes.
Result<std::string, std::error_code> read_settings_bytes(const std::filesystem::path& path);

}  // namespace ostrel

template <>
struct std::is_error_code_enum<ostrel::SettingsReadError> : std::true_type {};

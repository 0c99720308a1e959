#pragma once
// The load and save procedures every settings file follows. A load never
// fails: no path, an unreadable file or one that does not read as the
// record in full gives nothing, and the caller uses its defaults; why a file
// that exists was not used goes to the settings problem sink. A save with no
// path (no home directory) succeeds without writing.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/result.hpp"
#include "ostrel-core/atomic_file.hpp"
#include "ostrel-core/json_values.hpp"
#include "ostrel-core/settings_read.hpp"
#include "ostrel-core/settings_report.hpp"

namespace ostrel {

using SaveResult = Result<Unit, std::error_code>;

// The record in `text`, read over its defaults (T{}), or nothing.
template <class T>
std::optional<T> settings_from_text(std::string_view text) {
    T value{};
    if (!read_json_text(text, value)) return std::nullopt;
    return value;
}

template <class T>
bool settings_text_readable(std::string_view text) {
    return settings_from_text<T>(text).has_value();
}

template <class T>
std::optional<T> load_settings_file(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    auto bytes = read_settings_bytes(*path);
    if (!bytes) {
        if (bytes.error() != std::errc::no_such_file_or_directory) {
            report_settings_problem({*path, bytes.error().message()});
        }
        return std::nullopt;
    }
    T value{};
    if (auto read = read_json_text(bytes.value(), value); !read) {
        report_settings_problem({*path, json_error_text(read.error())});
        return std::nullopt;
    }
    return value;
}

template <class T>
SaveResult save_settings_file(const std::optional<std::filesystem::path>& path, const T& value) {
    if (!path) return Unit{};
    return save_file_atomically(*path, write_json_text(value, JsonStyle::Pretty),
                                &settings_text_readable<T>);
}

}  // namespace ostrel

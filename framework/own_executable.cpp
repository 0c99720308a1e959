#include "framework/own_executable.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace ostrel::fw {

namespace {

// Why `path` cannot be started, or nothing when it can: a regular file
// that may be run.
std::optional<std::string> not_runnable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file");
    if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace

Result<std::filesystem::path, std::string> executable_from_link(std::string_view link) {
    if (link.ends_with(kDeletedLinkSuffix)) {
        // Replaced in place, as an upgrade does: what stands at the path now
        // is the program to start. A file whose own name ends in the suffix
        // and that was never deleted is taken as it is.
        const std::string path(link.substr(0, link.size() - kDeletedLinkSuffix.size()));
        const auto why = not_runnable(path);
        if (!why) return std::filesystem::path(path);
        if (!not_runnable(std::string(link))) return std::filesystem::path(link);
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() ==
            std::filesystem::file_type::not_found)
            return Err{fmt::format("the program file {} is gone", path)};
        // Something else stands there: what is wrong with it.
        return Err{fmt::format("the program file {} cannot be run: {}", path, *why)};
    }
    const std::string path(link);
    if (const auto why = not_runnable(path))
        return Err{fmt::format("the program file {} cannot be run: {}", path, *why)};
    return std::filesystem::path(path);
}

Result<std::filesystem::path, std::string> own_executable() {
    // The link's length is not known beforehand: grow until it fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return Err{
                fmt::format("the program's own file cannot be found: {}", std::strerror(errno))};
        if (static_cast<std::size_t>(n) < buf.size())
            return executable_from_link(std::string_view(buf.data(), static_cast<std::size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

}  // namespace ostrel::fw

#include "framework/own_executable.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace ostrel::fw {

Result<std::filesystem::path, std::string> executable_from_link(std::string_view link) {
    if (link.ends_with(kDeletedLinkSuffix)) {
        link.remove_suffix(kDeletedLinkSuffix.size());
        return Err{fmt::format("the program file {} is gone", link)};
    }
    const std::string path(link);
    if (access(path.c_str(), X_OK) != 0)
        return Err{
            fmt::format("the program file {} cannot be run: {}", path, std::strerror(errno))};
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

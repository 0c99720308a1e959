/*
 * Reads a settings file's bytes through a raw descriptor and reports failures as std::error_code.
 * Codes use the generic category, or this file's own category for cases the system has no code
 * for. The read opens without blocking and checks the type and size with fstat. It then reads in
 * fixed chunks under a hard cap.
 */
#include "ostrel-core/settings_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "ostrel-core/unique_fd.hpp"

namespace ostrel {

namespace {

constexpr std::size_t kReadChunkBytes = 16384;

class SettingsReadCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "settings file"; }
    std::string message(int code) const override {
        switch (static_cast<SettingsReadError>(code)) {
            case SettingsReadError::NotRegularFile:
                return "not a regular file";
            case SettingsReadError::TooLarge:
                // Shifting the cap right by 20 gives whole mebibytes, so 4 << 20 bytes prints as 4
                // MiB.
                return "larger than " + std::to_string(kSettingsFileMaxBytes >> 20) + " MiB";
            case SettingsReadError::WouldNotReadBack:
                return "the text to write would not read back";
        }
        return "unknown settings file error";
    }
};

// Must be called right after the failing call, before anything else can overwrite errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

const std::error_category& settings_read_category() {
    static const SettingsReadCategory kCategory;
    return kCategory;
}

std::error_code make_error_code(SettingsReadError e) {
    return {static_cast<int>(e), settings_read_category()};
}

Result<std::string, std::error_code> read_settings_bytes(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return Err{last_error()};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Err{last_error()};
    if (S_ISDIR(st.st_mode)) return Err{std::make_error_code(std::errc::is_a_directory)};
    if (!S_ISREG(st.st_mode)) return Err{make_error_code(SettingsReadError::NotRegularFile)};
    // This early check uses the size fstat saw. The loop below enforces the cap again on what is
    // actually read.
    if (static_cast<std::uintmax_t>(st.st_size) > kSettingsFileMaxBytes) {
        return Err{make_error_code(SettingsReadError::TooLarge)};
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[kReadChunkBytes];
    // The file may grow while it is read: one byte past the limit tells.
    while (text.size() <= kSettingsFileMaxBytes) {
        // Never asks for more than one byte past the cap. With exactly 4 MiB read so far, want is
        // 1, and a byte coming back shows the file grew past the limit.
        const std::size_t want = std::min(sizeof buf, kSettingsFileMaxBytes + 1 - text.size());
        ssize_t n = ::read(fd.get(), buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{last_error()};
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (text.size() > kSettingsFileMaxBytes) {
        return Err{make_error_code(SettingsReadError::TooLarge)};
    }
    return text;
}

}  // namespace ostrel

/*
 * Writes a card file by staging it first. A randomly named hidden file is created exclusively in
 * the target's folder, filled, closed and renamed over the target, and it is unlinked again on any
 * failure. write_card_file runs create_staging and then fill_and_rename, which calls write_all,
 * all sharing one Staging record whose descriptor is closed once.
 */
#include "report-export/card_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// Fresh names to try before giving up on a folder full of collisions.
constexpr int kStagingAttempts = 64;

std::error_code last_error() { return {errno, std::generic_category()}; }

// A hidden name that no other export, running or left behind by a crash,
// holds: random, and only ever created exclusively.
fs::path staging_candidate(const fs::path& folder, std::mt19937_64& random) {
    return folder / fmt::format(".ostrel-card-{:016x}.tmp", random());
}

struct Staging {
    fs::path path;
    int fd = -1;
};

Result<Staging, std::error_code> create_staging(const fs::path& folder) {
    std::random_device device;
    // Two draws fill the 64-bit seed, since random_device yields an unsigned int.
    std::mt19937_64 random((std::uint64_t(device()) << 32) ^ device());
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
        fs::path path = staging_candidate(folder, random);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return Staging{std::move(path), fd};
        if (errno != EEXIST) return Err{last_error()};
    }
    return Err{std::make_error_code(std::errc::file_exists)};
}

Result<Unit, std::error_code> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal that arrives before any byte is written gives EINTR and the write is retried; a
        // short count just advances the view.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Err{last_error()};
        bytes.remove_prefix(std::size_t(n));
    }
    return Unit{};
}

// Writes, closes (which can report a failed write) and renames.
Result<Unit, std::error_code> fill_and_rename(Staging& staging, const fs::path& target,
                                              std::string_view bytes) {
    auto written = write_all(staging.fd, bytes);
    // The descriptor is closed even when writing failed, then set to -1 so it cannot be closed a
    // second time.
    const int closed = ::close(staging.fd);
    staging.fd = -1;
    if (!written) return written;
    if (closed != 0) return Err{last_error()};
    if (::rename(staging.path.c_str(), target.c_str()) != 0) return Err{last_error()};
    return Unit{};
}

}  // namespace

fs::path card_path(const fs::path& source, std::string_view extension) {
    fs::path card = source;
    card.replace_extension(fs::path(extension));
    return card;
}

Result<Unit, std::error_code> write_card_file(const fs::path& target, std::string_view bytes) {
    // A bare file name is staged in the current folder, which keeps the rename within the target's
    // own folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto staging = create_staging(folder);
    if (!staging) return Err{staging.error()};
    auto done = fill_and_rename(staging.value(), target, bytes);
    if (!done) ::unlink(staging.value().path.c_str());
    return done;
}

}  // namespace ostrel

#include "ostrel-core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "ostrel-core/settings_read.hpp"
#include "ostrel-core/settings_report.hpp"
#include "ostrel-core/unique_fd.hpp"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// Enough for years of damaged files; past it the save fails, keeping all.
constexpr int kMaxKeptCopies = 1000;

std::error_code last_error() { return {errno, std::generic_category()}; }
std::error_code error(std::errc e) { return std::make_error_code(e); }

// The permission bits of a new file: 0666 less the umask.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

// The permission bits of the regular file at `file`, none when there is no
// such file.
std::optional<mode_t> regular_file_mode(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mode & kPermissionBits;
}

// Creates `path`, never through a link or over an existing file, and
// writes all of `text`. What this call created is removed on failure. With
// a `mode` the file gets exactly those permission bits (it is made with
// them, so the umask can only narrow them until they are set); else 0666
// less the umask.
Result<Unit, std::error_code> write_exclusive(const fs::path& path, std::string_view text,
                                              std::optional<mode_t> mode = std::nullopt) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode.value_or(kNewFileMode)));
    if (fd.get() < 0) return Err{last_error()};
    // A file system without permission bits refuses this; the file is then
    // as the umask made it, never wider than `mode`.
    if (mode) (void)::fchmod(fd.get(), *mode);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::error_code failed = last_error();
            ::unlink(path.c_str());
            return Err{failed};
        }
        done += static_cast<std::size_t>(n);
    }
    if (fd.release_close() != 0) {
        std::error_code failed = last_error();
        ::unlink(path.c_str());
        return Err{failed};
    }
    return Unit{};
}

// The path the chain of symbolic links at `path` ends in (which may not
// exist); `path` itself when it is not a link.
Result<fs::path, std::error_code> link_end(const fs::path& path) {
    fs::path at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;
            return Err{last_error()};
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        fs::path text = fs::read_symlink(at, ec);
        if (ec) return Err{ec};
        // A relative link is read from the link's own directory.
        at = text.is_absolute() ? text : at.parent_path() / text;
    }
    return Err{error(std::errc::too_many_symbolic_link_levels)};
}

bool directory_exists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file a save at `path` replaces (see save_file_atomically).
Result<fs::path, std::error_code> file_to_replace(const fs::path& path) {
    auto end = link_end(path);
    if (!end) return path;  // a loop or an unreadable link is replaced itself
    if (end.value() == path) return path;
    struct stat st {};
    if (::lstat(end.value().c_str(), &st) == 0) {
        return S_ISREG(st.st_mode) ? end.value() : path;
    }
    if (errno != ENOENT) return Err{last_error()};
    // A link to a file still to be made: made where the link says, as long
    // as its directory is there (an unmounted or removed place is not made).
    if (directory_exists(end.value().parent_path())) return end.value();
    return Err{error(std::errc::no_such_file_or_directory)};
}

// Keeps `file` under the first free copy name: a hard link, so even a file
// that cannot be read (or a FIFO, a device) is kept as it is, else a copy
// of `bytes` (with the file's permission bits) when they are known.
Result<Unit, std::error_code> keep_aside(const fs::path& file,
                                         const std::optional<std::string>& bytes) {
    for (int index = 0; index < kMaxKeptCopies; ++index) {
        const fs::path copy = unreadable_copy_path(file, index);
        // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
        if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, copy.c_str(), 0) == 0) return Unit{};
        if (errno == EEXIST) continue;
        std::error_code link_error = last_error();
        if (!bytes) return Err{link_error};
        auto written = write_exclusive(copy, *bytes, regular_file_mode(file));
        if (written || written.error() != std::errc::file_exists) return written;
    }
    return Err{error(std::errc::file_exists)};
}

// Keeps the file about to be replaced when it no longer reads.
Result<Unit, std::error_code> keep_unreadable(const fs::path& file, ReadableCheck readable) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return Unit{};
        return Err{last_error()};
    }
    // A directory in the way makes the rename fail; nothing is replaced.
    if (S_ISDIR(st.st_mode)) return Unit{};
    if (!S_ISREG(st.st_mode)) return keep_aside(file, std::nullopt);
    auto bytes = read_settings_bytes(file);
    if (!bytes) return keep_aside(file, std::nullopt);
    if (readable(bytes.value())) return Unit{};
    return keep_aside(file, bytes.value());
}

// A text its own loader would refuse is never written: it would replace a
// file that reads with one that does not.
Result<Unit, std::error_code> check_reads_back(std::string_view text, ReadableCheck readable) {
    if (text.size() > kSettingsFileMaxBytes)
        return Err{make_error_code(SettingsReadError::TooLarge)};
    if (!readable(text)) return Err{make_error_code(SettingsReadError::WouldNotReadBack)};
    return Unit{};
}

Result<Unit, std::error_code> save(const fs::path& path, std::string_view text,
                                   ReadableCheck readable) {
    if (auto checked = check_reads_back(text, readable); !checked) return checked;
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Err{ec};
    }
    auto file = file_to_replace(path);
    if (!file) return Err{file.error()};
    // A staging file left by an earlier save is removed, not opened: it
    // could be a FIFO or a link by now.
    const fs::path staging = staging_path(file.value());
    ::unlink(staging.c_str());
    // A file the user made private stays so.
    if (auto written = write_exclusive(staging, text, regular_file_mode(file.value())); !written)
        return written;
    auto kept = keep_unreadable(file.value(), readable);
    if (kept && ::rename(staging.c_str(), file.value().c_str()) == 0) return Unit{};
    const std::error_code failed = kept ? last_error() : kept.error();
    ::unlink(staging.c_str());
    return Err{failed};
}

}  // namespace

fs::path staging_path(const fs::path& path) {
    fs::path staging = path;
    staging.replace_extension("json.tmp");
    return staging;
}

fs::path unreadable_copy_path(const fs::path& path, int index) {
    fs::path copy = path;
    copy += index > 0 ? fmt::format(".unreadable.{}", index) : std::string(".unreadable");
    return copy;
}

Result<Unit, std::error_code> save_file_atomically(const fs::path& path, std::string_view text,
                                                   ReadableCheck readable) {
    auto saved = save(path, text, readable);
    if (!saved)
        report_settings_problem({path, saved.error().message(), SettingsProblemKind::NotSaved});
    return saved;
}

}  // namespace ostrel

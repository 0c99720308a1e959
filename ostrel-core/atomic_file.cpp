#include "ostrel-core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ostrel {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing can report a failed write; the caller must hear of it.
    int release_close() {
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

  private:
    int fd_;
};

Result<Unit, std::error_code> write_new_file(const std::filesystem::path& path,
                                             std::string_view text) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Err{last_error()};
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{last_error()};
        }
        done += static_cast<std::size_t>(n);
    }
    if (fd.release_close() != 0) return Err{last_error()};
    return Unit{};
}

// Keeps an existing file that no longer reads before it is replaced.
Result<Unit, std::error_code> keep_unreadable(const std::filesystem::path& path,
                                              ReadableCheck readable) {
    auto bytes = read_whole_file(path);
    if (bytes) {
        if (readable(bytes.value())) return Unit{};
    } else if (bytes.error() == std::errc::no_such_file_or_directory ||
               bytes.error() == std::errc::is_a_directory) {
        // Nothing to keep; a directory in the way makes the rename fail.
        return Unit{};
    }
    std::filesystem::path copy = unreadable_copy_path(path);
    ::unlink(copy.c_str());
    if (::link(path.c_str(), copy.c_str()) == 0) return Unit{};
    std::error_code link_error = last_error();
    if (!bytes) return Err{link_error};
    auto written = write_new_file(copy, bytes.value());
    if (!written) ::unlink(copy.c_str());
    return written;
}

}  // namespace

Result<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Err{last_error()};
    std::string text;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{last_error()};
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

std::filesystem::path staging_path(const std::filesystem::path& path) {
    std::filesystem::path staging = path;
    staging.replace_extension("json.tmp");
    return staging;
}

std::filesystem::path unreadable_copy_path(const std::filesystem::path& path) {
    std::filesystem::path copy = path;
    copy += ".unreadable";
    return copy;
}

Result<Unit, std::error_code> save_file_atomically(const std::filesystem::path& path,
                                                   std::string_view text, ReadableCheck readable) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return Err{ec};
    }
    std::filesystem::path staging = staging_path(path);
    if (auto written = write_new_file(staging, text); !written) {
        ::unlink(staging.c_str());
        return written;
    }
    if (auto kept = keep_unreadable(path, readable); !kept) return kept;
    if (::rename(staging.c_str(), path.c_str()) != 0) return Err{last_error()};
    return Unit{};
}

}  // namespace ostrel

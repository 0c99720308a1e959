#pragma once
// Things a settings path can hold besides a settings file, made for tests,
// and a guard that turns a hang into a failure.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "ostrel-core/settings_read.hpp"

namespace ostrel::test {

enum class Hostile { Fifo, LinkToDevZero, TooLarge };

inline const char* hostile_name(Hostile h) {
    switch (h) {
        case Hostile::Fifo:
            return "FIFO";
        case Hostile::LinkToDevZero:
            return "link to /dev/zero";
        case Hostile::TooLarge:
            return "file over the size cap";
    }
    return "?";
}

// A sparse file of `size` zero bytes.
inline void make_sized_file(const std::filesystem::path& path, std::uintmax_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream{path, std::ios::binary | std::ios::trunc};
    std::filesystem::resize_file(path, size);
}

// Replaces whatever is at `path`.
inline void make_hostile(const std::filesystem::path& path, Hostile h) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    switch (h) {
        case Hostile::Fifo:
            ::mkfifo(path.c_str(), 0644);
            break;
        case Hostile::LinkToDevZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Hostile::TooLarge:
            make_sized_file(path, kSettingsFileMaxBytes + 1);
            break;
    }
}

// Kills the test with SIGALRM if the scope takes longer than `seconds`: a
// read that waits for ever fails the suite instead of stopping it.
class HangGuard {
  public:
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
    ~HangGuard() { ::alarm(0); }
};

}  // namespace ostrel::test

#pragma once
// Test helpers: a private configuration directory and golden files.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ostrel::test {

// Points HOME at a fresh temporary directory and unsets XDG_CONFIG_HOME for
// the scope's lifetime, so the config directory is <tmp>/.config/ostrel.
class TempHome {
  public:
    TempHome() {
        std::string templ =
            (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
        root_ = mkdtemp(templ.data());
        setenv("HOME", root_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::permissions(config(), std::filesystem::perms::all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path config() const { return root_ / ".config" / "ostrel"; }

  private:
    std::filesystem::path root_;
};

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string golden(const std::string& relative) {
    const char* src = std::getenv("OSTREL_SOURCE_DIR");
    return read_text(std::filesystem::path(src ? src : ".") / relative);
}

}  // namespace ostrel::test

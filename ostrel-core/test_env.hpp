#pragma once
// Test helpers: a private configuration directory and golden files.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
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

// A few random edits: a byte changed, the rest cut off, a span duplicated
// or dropped.
inline std::string mutate(std::string text, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        switch (rng() % 4) {
            case 0:  // flip a byte
                text[pick(text.size())] = static_cast<char>(rng());
                break;
            case 1:  // cut the rest
                text.resize(pick(text.size()));
                break;
            case 2: {  // duplicate a span
                std::size_t at = pick(text.size());
                std::size_t len = pick(std::min<std::size_t>(text.size() - at, 64)) + 1;
                text.insert(pick(text.size() + 1), text.substr(at, len));
                break;
            }
            default: {  // drop a span
                std::size_t at = pick(text.size());
                text.erase(at, pick(std::min<std::size_t>(text.size() - at, 16)) + 1);
            }
        }
    }
    return text;
}

}  // namespace ostrel::test

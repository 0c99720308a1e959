#pragma once
// Whole files as text, for tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ostrel::test {

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent directories, then the file with exactly `text`.
inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace ostrel::test

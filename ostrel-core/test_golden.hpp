#pragma once
// Test helpers: the golden files kept in the source tree, and damaged
// copies of a text.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/text_file.hpp"

namespace ostrel::test {

// A file below the source tree's root, which ctest passes in
// OSTREL_SOURCE_DIR.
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

#include "tests/e2e/screen_texts.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ostrel::e2e {
namespace {

std::optional<ScreenText> parse_line(const std::string& line) {
    ScreenText t;
    unsigned r = 0, g = 0, b = 0, a = 0;
    char family[32] = {};
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%f %f %f %f #%2x%2x%2x%2x %31s %f %n", &t.rect.x0, &t.rect.y0,
                    &t.rect.x1, &t.rect.y1, &r, &g, &b, &a, family, &t.size, &consumed) != 10) {
        return std::nullopt;
    }
    t.color = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
    t.family = family;
    t.text = line.substr(consumed);
    return t;
}

}  // namespace

const ScreenText* ScreenTexts::find(std::string_view text) const {
    for (const ScreenText& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

const ScreenText* ScreenTexts::find_in(std::string_view text, const PixelRect& within) const {
    for (const ScreenText& t : texts)
        if (t.text == text && within.contains(t.rect.cx(), t.rect.cy())) return &t;
    return nullptr;
}

std::vector<const ScreenText*> ScreenTexts::all(std::string_view text) const {
    std::vector<const ScreenText*> out;
    for (const ScreenText& t : texts)
        if (t.text == text) out.push_back(&t);
    return out;
}

std::optional<ScreenTexts> read_screen_texts(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    ScreenTexts out;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "ppp %f", &out.pixels_per_point) != 1)
        return std::nullopt;
    while (std::getline(in, line)) {
        auto t = parse_line(line);
        if (!t) return std::nullopt;
        out.texts.push_back(std::move(*t));
    }
    return out;
}

}  // namespace ostrel::e2e

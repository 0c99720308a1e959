#pragma once
// The texts the program drew in one frame, read back from the file that
// OSTREL_TEXT_DUMP names: where each landed in the window's physical pixels,
// its colour, family and size. The program replaces the file whole every
// tenth frame, so telling one dump from the next counts frames drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::e2e {

struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba, Rgba) = default;
};

struct ScreenText {
    PixelRect rect;
    Rgba color;  // premultiplied
    std::string family;
    float size = 0;  // points
    std::string text;
};

// Which write of the dump file was read: each replaces the file by a newly
// made one, at a later time.
struct DumpStamp {
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    friend bool operator==(const DumpStamp&, const DumpStamp&) = default;
};

struct ScreenTexts {
    DumpStamp stamp;
    float pixels_per_point = 0;
    std::vector<ScreenText> texts;  // in drawing order

    // The first text equal to `text`, or the first inside `within` too.
    const ScreenText* find(std::string_view text) const;
    const ScreenText* find_in(std::string_view text, const PixelRect& within) const;
    std::vector<const ScreenText*> all(std::string_view text) const;
};

// None when the file is missing or not a whole dump.
std::optional<ScreenTexts> read_screen_texts(const std::filesystem::path& path);
// The dump there now, without reading it; none while there is none.
std::optional<DumpStamp> dump_stamp(const std::filesystem::path& path);

// Once the program has replaced the dump `dumps` more times, waiting 10 s
// for each: ten frames lie between two dumps, and a dump is written before
// its frame is on screen, so with two the frames that saw an input are
// drawn and shown.
::testing::AssertionResult dumps_pass(const std::filesystem::path& path, int dumps = 2);

}  // namespace ostrel::e2e

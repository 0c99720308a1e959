#include "ostrel-plugin/editor/text_dump.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

LoggedText logged(std::string text, ImRect rect, TextFamily family, float size, Color c) {
    return {std::move(text), rect, family, size, c, TextOrigin::Label};
}

TEST(TextDump, LinesInPhysicalPixelsWithColourFamilySizeAndTheWholeText) {
    TextLog log;
    log.entries.push_back(logged("-20.0", ImRect(10, 20, 30.25f, 40), TextFamily::Monospace, 14,
                                 color_opaque(0x12, 0xAB, 0x00)));
    log.entries.push_back(logged("OVER TARGET", ImRect(1, 2, 3, 4), TextFamily::SgBold, 9.5f,
                                 color_at_alpha(255, 0, 0, 128)));
    log.entries.push_back(
        logged("two\nlines", ImRect(0, 0, 1, 1), TextFamily::JbmMedium, 11, color_opaque(1, 2, 3)));
    // At 1.5 pixels per point the rectangle 10, 20, 30.25, 40 becomes 15, 30, 45.375, 60, printed
    // to one decimal as 45.4. The half-alpha red is written premultiplied, and the line feed is
    // escaped so the entry stays on one line.
    EXPECT_EQ(text_dump_format(log, 1.5f),
              "ppp 1.5\n"
              "15.0 30.0 45.4 60.0 #12AB00FF monospace 14 -20.0\n"
              "1.5 3.0 4.5 6.0 #80000080 sg-bold 9.5 OVER TARGET\n"
              "0.0 0.0 1.5 1.5 #010203FF jbm-medium 11 two\\nlines\n");
}

TEST(TextDump, WritesTheFirstFrameAndThenEveryTenthWholeAndNothingWhenOff) {
    test::TempDir dir;
    const auto path = dir.path() / "texts.txt";
    std::optional<TextDump> dump = TextDump{path, {}, 1, 0};
    UiContext* ui = ui_context_new();
    ui->native_pixels_per_point = 2.0f;
    auto frame = [&](const std::string& text, bool stand_in = false) {
        TextDumpFrame f(dump, *ui);
        text_log_note(text, ImRect(1, 1, 2, 2), TextFamily::Proportional, 10, color_opaque(0, 0, 0),
                      TextOrigin::Painted);
        ui->fonts.dirty = stand_in;
    };
    // Runs laid out with stand-in fonts are run again before they are
    // painted: they are no frames.
    frame("stand-in", true);
    EXPECT_FALSE(std::filesystem::exists(path));
    frame("first");
    EXPECT_EQ(test::read_text(path), "ppp 2\n2.0 2.0 4.0 4.0 #000000FF proportional 10 first\n");
    for (int i = 1; i < 10; ++i) {
        frame("stand-in", true);
        frame("frame " + std::to_string(i));
    }
    EXPECT_NE(test::read_text(path).find(" first\n"), std::string::npos);
    frame("eleventh");
    EXPECT_NE(test::read_text(path).find(" eleventh\n"), std::string::npos);
    EXPECT_EQ(dump->log.entries.size(), 1u) << "each frame starts an empty log";
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    EXPECT_EQ(text_log_current(), nullptr);

    std::optional<TextDump> off;
    {
        TextDumpFrame f(off, *ui);
        EXPECT_EQ(text_log_current(), nullptr);
    }
    ui_context_free(ui);
}

}  // namespace
}  // namespace ostrel

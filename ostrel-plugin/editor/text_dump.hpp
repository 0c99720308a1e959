#pragma once
// Test-only: with OSTREL_TEXT_DUMP=<path> set when the editor is made, every
// text the editor draws in a frame is logged, and every kTextDumpEvery-th
// frame the last frame's texts replace <path> whole (staged and renamed), so
// a test outside the process can find what is on screen and where. Unset,
// it costs one branch per frame.
//
// The file: a first line "ppp <pixels per point>", then one line per text,
// in drawing order:
//   x0 y0 x1 y1 #RRGGBBAA family size text
// with the rectangle in the window's physical pixels, the colour as logged
// (premultiplied), the family "proportional", "monospace", "sg-bold" or
// "jbm-medium", the size in points, and the text to the end of the line (a
// line feed in it written as "\n").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ostrel-ui/look/text_log.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

inline constexpr std::uint64_t kTextDumpEvery = 10;

struct TextDump {
    std::filesystem::path path;
    TextLog log;
    float pixels_per_point = 1;  // of the frame being logged
    std::uint64_t frames = 0;
};

// A dump to the path in OSTREL_TEXT_DUMP; none when it is unset or empty.
std::optional<TextDump> text_dump_from_environment();

std::string text_dump_format(const TextLog& log, float pixels_per_point);

// Logs the texts of one frame while it lives: installs the log for this
// thread, and on leaving uninstalls it and writes every kTextDumpEvery-th
// frame. A run of the frame code that drew with stand-in fonts is run again
// before anything is painted (ui_run_pass): it is not counted as a frame.
// Does nothing for no dump.
class TextDumpFrame {
  public:
    TextDumpFrame(std::optional<TextDump>& dump, const UiContext& ui);
    ~TextDumpFrame();
    TextDumpFrame(const TextDumpFrame&) = delete;
    TextDumpFrame& operator=(const TextDumpFrame&) = delete;

  private:
    TextDump* dump_;
    const UiContext& ui_;
};

}  // namespace ostrel

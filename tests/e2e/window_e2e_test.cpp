// The application's window under Xvfb with the dummy backend: its size, the
// bottom bar on screen, a click on the analysis source, painting only while
// it can be seen and whole after a resize or an Expose, the resize self-test
// and closing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widget_style.hpp"
#include "tests/e2e/glyph_ink.hpp"
#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/window_close.hpp"
#include "tests/e2e/x11_screen.hpp"
#include "tests/support/text_file.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::e2e::wait_until;
using Clock = std::chrono::steady_clock;

struct App {
    pid_t pid = -1;
    fs::path home;
    fs::path stderr_path;
};

// `defaults_json`, when not empty, is written as the stored defaults first.
App start_app(const std::string& name, std::vector<std::string> extra_env,
              const std::string& defaults_json = "") {
    App app;
    app.home =
        fs::temp_directory_path() / ("ostrel-window-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(app.home);
    fs::create_directories(app.home / "config" / "ostrel");
    if (!defaults_json.empty()) {
        std::ofstream(app.home / "config" / "ostrel" / "defaults.json") << defaults_json;
    }
    app.stderr_path = app.home / "stderr.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.starts_with("HOME=") || v.starts_with("XDG_CONFIG_HOME=") ||
            v.starts_with("OSTREL_AUTO_RESIZE=")) {
            continue;
        }
        env.push_back(v);
    }
    env.push_back("HOME=" + app.home.string());
    env.push_back("XDG_CONFIG_HOME=" + (app.home / "config").string());
    env.push_back("OSTREL_NO_UPDATE_CHECK=1");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    for (auto& e : extra_env) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string bin = OSTREL_BINARY, backend = "--backend", dummy = "dummy";
    char* argv[] = {bin.data(), backend.data(), dummy.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, app.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&app.pid, bin.c_str(), &fa, nullptr, argv, envp.data()) != 0) app.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return app;
}

// The exit status, or none when the process is still running after `limit`.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::optional<Window> find_window(Display* d, const char* title, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
        std::optional<Window> found;
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(d, children[i], &name) && name) {
                if (std::string(name) == title && XGetWindowAttributes(d, children[i], &a) &&
                    a.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(name);
            }
        }
        if (children) XFree(children);
        if (found) return found;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

std::pair<int, int> xwininfo_size(Window w) {
    std::istringstream info(run("xwininfo -id " + std::to_string(w)));
    int width = -1, height = -1;
    for (std::string line; std::getline(info, line);) {
        if (auto p = line.find("Width: "); p != std::string::npos)
            width = std::stoi(line.substr(p + 7));
        if (auto p = line.find("Height: "); p != std::string::npos)
            height = std::stoi(line.substr(p + 8));
    }
    return {width, height};
}

struct Shot {
    int width = 0, height = 0;
    std::string rgb;
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {(unsigned char)rgb[i], (unsigned char)rgb[i + 1], (unsigned char)rgb[i + 2]};
    }
};

// Saves the window as PNG (for looking at) and returns its pixels.
Shot screenshot(Window w, const std::string& name) {
    fs::create_directories(OSTREL_SHOTS);
    const std::string base = std::string(OSTREL_SHOTS) + "/" + name;
    run("xwd -silent -id " + std::to_string(w) + " > " + base + ".xwd");
    run("convert " + base + ".xwd " + base + ".png");
    run("convert " + base + ".xwd -depth 8 rgb:" + base + ".rgb");
    const auto [width, height] = xwininfo_size(w);
    return {width, height, ostrel::test::read_text(base + ".rgb")};
}

// Columns of a row where the first selected button is drawn, in one of the
// default theme's header shades: the first run of such columns, gaps of its
// label's letters included.
std::vector<int> selected_columns(const Shot& s, int y) {
    constexpr int kLetterGap = 16;
    const ostrel::WidgetColors w = ostrel::widget_colors(ostrel::theme_by_name("aurora"));
    auto is = [](auto p, ostrel::Color c) {
        return std::abs(p.r - c.r) <= 1 && std::abs(p.g - c.g) <= 1 && std::abs(p.b - c.b) <= 1;
    };
    std::vector<int> xs;
    for (int x = 0; x < s.width; ++x) {
        const auto p = s.at(x, y);
        const bool tinted = is(p, w.header) || is(p, w.header_hovered) || is(p, w.header_active);
        if (tinted && !xs.empty() && x > xs.back() + kLetterGap) break;
        if (tinted) xs.push_back(x);
    }
    return xs;
}

// The bar sits at the bottom; its buttons are 19 points high, centred.
constexpr int kBarRow = 740 - 14;

// Pixels whose channels are all above 170 left of `before_x` in the bar:
// the "Analyze" label.
int label_ink(const Shot& s, int before_x) {
    int ink = 0;
    for (int y = 740 - 24; y < 740 - 4; ++y) {
        for (int x = 8; x < before_x - 4; ++x) {
            const auto p = s.at(x, y);
            if (p.r > 170 && p.g > 170 && p.b > 170) ++ink;
        }
    }
    return ink;
}

void click(Display* d, Window w, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    ostrel::e2e::pointer_click(rx, ry);
}

class WindowE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs an X server (run under xvfb-run)";
    }
    void TearDown() override {
        if (app.pid > 0 && !wait_exit(app.pid, 0ms)) {
            kill(app.pid, SIGKILL);
            waitpid(app.pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
        fs::remove_all(app.home);
    }
    Display* display = nullptr;
    App app;
};

TEST_F(WindowE2E, OpensWithTheBottomBarSwitchesTheSourceAndClosesCleanly) {
    app = start_app("bar", {});
    ASSERT_GT(app.pid, 0);
    const auto w = find_window(display, "Ostrel", 30s);
    ASSERT_TRUE(w) << ostrel::test::read_text(app.stderr_path);
    EXPECT_EQ(xwininfo_size(*w), (std::pair{1100, 740}));

    // The first frames are black, and the first pass bakes the label's font.
    Shot before;
    std::vector<int> post;
    ASSERT_TRUE(wait_until("the bottom bar with its label and a selected button", 30s, [&] {
        before = screenshot(*w, "bottom-bar");
        if (before.rgb.size() != std::size_t(1100) * 740 * 3) return false;
        post = selected_columns(before, kBarRow);
        return !post.empty() && label_ink(before, post.front()) > 20;
    }));
    EXPECT_GT(post.front(), 40);  // after the "Analyze" label
    EXPECT_LT(post.back(), 200);  // "Post (main)" comes first
    // The central area above holds the editor on the default theme's
    // background (0a0d14), into its margins.
    for (const auto& [x, y] : {std::pair{5, 300}, std::pair{1000, 20}}) {
        const auto p = before.at(x, y);
        EXPECT_EQ((std::array{int(p.r), int(p.g), int(p.b)}), (std::array{0x0a, 0x0d, 0x14}))
            << "at " << x << ", " << y;
    }

    click(display, *w, post.back() + 40, kBarRow);
    EXPECT_TRUE(wait_until("Pre (sidechain) to be selected after the click", 30s, [&] {
        const std::vector<int> pre =
            selected_columns(screenshot(*w, "bottom-bar-sidechain"), kBarRow);
        return !pre.empty() && pre.front() > post.back();
    }));

    ASSERT_TRUE(ostrel::e2e::close_window(*w));
    const auto status = wait_exit(app.pid, 20s);
    ASSERT_TRUE(status) << "still running 20 s after the close";
    EXPECT_EQ(*status, 0) << ostrel::test::read_text(app.stderr_path);
    app.pid = -1;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Unmapped, then wholly covered by another window, the window stops
// painting; shown again, it paints and shows the editor.
TEST_F(WindowE2E, PaintsOnlyWhileSomebodyCanSeeIt) {
    app = start_app("sight", {"OSTREL_LOG=debug"});
    ASSERT_GT(app.pid, 0);
    const auto w = find_window(display, "Ostrel", 30s);
    ASSERT_TRUE(w) << ostrel::test::read_text(app.stderr_path);
    const std::string hidden = "nobody sees the window: not painting",
                      shown = "the window shows again: painting";
    auto log_has = [&](const std::string& what, std::size_t times) {
        return [&, what, times] {
            return count(ostrel::test::read_text(app.stderr_path), what) >= times;
        };
    };
    auto shows_the_editor = [&](const char* name) {
        return [&, name] {
            const Shot s = screenshot(*w, name);
            if (s.rgb.size() != std::size_t(1100) * 740 * 3) return false;
            const auto p = s.at(5, 300);
            return p.r == 0x0a && p.g == 0x0d && p.b == 0x14 &&
                   !selected_columns(s, kBarRow).empty();
        };
    };
    ASSERT_TRUE(wait_until("the editor on screen", 30s, shows_the_editor("sight-first")));

    XUnmapWindow(display, *w);
    XFlush(display);
    EXPECT_TRUE(wait_until("the unmapped window to stop painting", 30s, log_has(hidden, 1)));
    XMapWindow(display, *w);
    XFlush(display);
    EXPECT_TRUE(wait_until("the mapped window to paint again", 30s, log_has(shown, 1)));
    EXPECT_TRUE(wait_until("the editor on screen again", 30s, shows_the_editor("sight-mapped")));

    const int screen = DefaultScreen(display);
    const Window cover =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                            DisplayWidth(display, screen), DisplayHeight(display, screen), 0, 0, 0);
    XMapRaised(display, cover);
    XFlush(display);
    EXPECT_TRUE(wait_until("the covered window to stop painting", 30s, log_has(hidden, 2)));
    XDestroyWindow(display, cover);
    XFlush(display);
    EXPECT_TRUE(wait_until("the uncovered window to paint again", 30s, log_has(shown, 2)));
    EXPECT_TRUE(wait_until("the editor on screen after the cover", 30s,
                           shows_the_editor("sight-uncovered")));

    ASSERT_TRUE(ostrel::e2e::close_window(*w));
    const auto status = wait_exit(app.pid, 20s);
    ASSERT_TRUE(status) << "still running 20 s after the close";
    EXPECT_EQ(*status, 0);
    app.pid = -1;
}

TEST_F(WindowE2E, AutoResizeSelfTestResizesTwiceAndTraces) {
    app = start_app("resize", {"OSTREL_AUTO_RESIZE=1"});
    ASSERT_GT(app.pid, 0);
    const auto w = find_window(display, "Ostrel", 30s);
    ASSERT_TRUE(w) << ostrel::test::read_text(app.stderr_path);
    // The 120th frame asks for the first size and the 240th for the second;
    // 120 frames take a few seconds, far more on a loaded machine.
    auto sized = [&](std::pair<int, int> size) {
        return [&, size] { return xwininfo_size(*w) == size; };
    };
    EXPECT_TRUE(wait_until("the window at 760 x 560", 60s, sized({760, 560})))
        << ostrel::test::read_text(app.stderr_path);
    EXPECT_TRUE(wait_until("the window at 1500 x 950", 60s, sized({1500, 950})))
        << ostrel::test::read_text(app.stderr_path);
    // Traced every 60 frames: the 300th is drawn at the new size.
    EXPECT_TRUE(wait_until("the trace of frame 300", 60s, [&] {
        return ostrel::test::read_text(app.stderr_path).find("[resize-debug] frame 300 ") !=
               std::string::npos;
    }));
    screenshot(*w, "after-auto-resize");
    ASSERT_TRUE(ostrel::e2e::close_window(*w));
    const auto status = wait_exit(app.pid, 20s);
    ASSERT_TRUE(status) << "still running 20 s after the close";
    EXPECT_EQ(*status, 0);
    app.pid = -1;
    EXPECT_THAT(ostrel::test::read_text(app.stderr_path),
                ::testing::HasSubstr("[resize-debug] frame 60 "));
}

TEST_F(WindowE2E, GpuThatCannotStartEndsTheProcessWithTheMessage) {
    // No EGL driver at all: the renderer cannot be made.
    app = start_app("nogpu", {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json"});
    ASSERT_GT(app.pid, 0);
    const auto status = wait_exit(app.pid, 15s);
    ASSERT_TRUE(status) << "the process stayed without a window";
    EXPECT_NE(*status, 0);
    app.pid = -1;
    const std::string err = ostrel::test::read_text(app.stderr_path);
    EXPECT_THAT(err, ::testing::HasSubstr("gpu backend failed to initialize: \n "));
    EXPECT_THAT(err, ::testing::HasSubstr("oops! the gpu backend couldn't initialize! \n "));
}

}  // namespace

// The first painted frame is laid out in the fonts it keeps: every text of
// the first frame dumped stands where it stands frames later (in silence
// nothing else moves them).
TEST_F(WindowE2E, TheFirstFrameIsLaidOutAsLaterOnes) {
    const fs::path dump =
        fs::temp_directory_path() / ("ostrel-window-e2e-dump-" + std::to_string(getpid()) + ".txt");
    fs::remove(dump);
    app = start_app("first-frame", {"OSTREL_TEXT_DUMP=" + dump.string()});
    ASSERT_GT(app.pid, 0);
    std::optional<ostrel::e2e::ScreenTexts> first;
    ASSERT_TRUE(wait_until(
        "the first text dump", 30s,
        [&] { return (first = ostrel::e2e::read_screen_texts(dump)).has_value(); }, 1ms))
        << ostrel::test::read_text(app.stderr_path);
    ASSERT_TRUE(ostrel::e2e::dumps_pass(dump, 3));
    const auto later = ostrel::e2e::read_screen_texts(dump);
    fs::remove(dump);
    ASSERT_TRUE(later);
    ASSERT_GT(first->texts.size(), 50u);
    ASSERT_EQ(first->texts.size(), later->texts.size());
    for (std::size_t i = 0; i < first->texts.size(); ++i) {
        const auto& a = first->texts[i];
        const auto& b = later->texts[i];
        ASSERT_EQ(a.text, b.text) << "text " << i;
        EXPECT_EQ(a.rect, b.rect) << a.text << " went from " << a.rect.x0 << "," << a.rect.y0 << " "
                                  << a.rect.x1 << "," << a.rect.y1 << " to " << b.rect.x0 << ","
                                  << b.rect.y0 << " " << b.rect.x1 << "," << b.rect.y1;
        EXPECT_EQ(a.size, b.size) << a.text;
    }
}

// Where a screenshot is black that a painted window never is: along its
// four edges, in every row and column, and in the title bar beside each
// panel's title in the dump; none when the whole window is painted.
std::optional<std::string> black_in(const Shot& s, const ostrel::e2e::ScreenTexts& texts) {
    auto black = [&](int x, int y) {
        const auto p = s.at(x, y);
        return p.r == 0 && p.g == 0 && p.b == 0;
    };
    auto at = [](std::string what, int x, int y) {
        std::ostringstream o;
        o << what << " (" << x << ", " << y << ")";
        return o.str();
    };
    for (int y = 0; y < s.height; ++y)
        for (const int x : {0, s.width - 1})
            if (black(x, y)) return at("edge pixel", x, y);
    for (int x = 0; x < s.width; ++x)
        for (const int y : {0, s.height - 1})
            if (black(x, y)) return at("edge pixel", x, y);
    static const std::vector<std::string> kTitles = {
        "Spectrum", "Spectrum Bars", "Spectrogram", "Waterfall",   "Waveform",
        "Loudness", "Levels",        "Goniometer",  "Correlation", "Scope"};
    for (const auto& t : texts.texts) {
        if (std::find(kTitles.begin(), kTitles.end(), t.text) == kTitles.end()) continue;
        const int x = std::clamp(int(t.rect.x0) - 2, 0, s.width - 1);
        const int y = std::clamp(int((t.rect.y0 + t.rect.y1) / 2), 0, s.height - 1);
        if (black(x, y)) return at("beside the title " + t.text, x, y);
    }
    return std::nullopt;
}

// The window is resized while the program is held between making its
// window surface and painting its first frame, several times, and exposed
// by a window mapped over it and unmapped; once it runs on, the whole
// window is painted, with the background and the panels where the text
// dump says they are.
TEST_F(WindowE2E, ResizedAndExposedBeforeItsFirstFrameItIsPaintedWhole) {
    const fs::path dump = fs::temp_directory_path() /
                          ("ostrel-window-e2e-whole-" + std::to_string(getpid()) + ".txt");
    fs::remove(dump);
    app = start_app("whole", {"OSTREL_TEXT_DUMP=" + dump.string(), "OSTREL_RESIZE_DEBUG=1"});
    ASSERT_GT(app.pid, 0);
    // The window bridge traces the window's first size once its surface is
    // made; the first frame needs the fonts baked, which takes longer.
    ASSERT_TRUE(wait_until(
        "the window's first size", 30s,
        [&] {
            return ostrel::test::read_text(app.stderr_path).find("window-resized") !=
                   std::string::npos;
        },
        1ms))
        << ostrel::test::read_text(app.stderr_path);
    kill(app.pid, SIGSTOP);
    const bool before_first_frame =
        ostrel::test::read_text(app.stderr_path).find("the first frame is on screen") ==
        std::string::npos;
    const auto w = find_window(display, "Ostrel", 30s);
    ASSERT_TRUE(w);
    for (const auto& [width, height] : {std::pair{1300, 900}, {1700, 1100}, {1600, 1000}}) {
        XMoveResizeWindow(display, *w, 0, 0, width, height);
        XSync(display, False);
    }
    const Window over =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 600, 400, 0, 0, 0);
    XMapRaised(display, over);
    XSync(display, False);
    XDestroyWindow(display, over);
    XSync(display, False);
    kill(app.pid, SIGCONT);

    std::optional<std::string> black = "no screenshot";
    const bool whole = wait_until("the whole window painted at 1600 x 1000", 30s, [&] {
        const auto texts = ostrel::e2e::read_screen_texts(dump);
        if (!texts || texts->texts.empty()) return false;
        const Shot s = screenshot(*w, "whole");
        if (s.width != 1600 || s.height != 1000 || s.rgb.size() != std::size_t(1600) * 1000 * 3)
            return false;
        black = black_in(s, *texts);
        return !black;
    });
    fs::remove(dump);
    EXPECT_TRUE(whole) << "black " << black.value_or("") << " (held "
                       << (before_first_frame ? "before" : "after") << " the first frame)\n"
                       << ostrel::test::read_text(app.stderr_path);
}

// The pointer rests where the window opens; the window is then moved so
// that "A+" lies under the pointer, which does not move: a click there, with
// no motion before it, zooms in. X sends no motion for a window moving under
// a resting pointer.
TEST_F(WindowE2E, AClickUnderAPointerThatRestedAsTheWindowMovedLands) {
    constexpr int kRestX = 700, kRestY = 600;  // inside the window as it opens, centred
    ASSERT_TRUE(ostrel::e2e::pointer_move(kRestX, kRestY));
    const fs::path dump =
        fs::temp_directory_path() / ("ostrel-window-e2e-rest-" + std::to_string(getpid()) + ".txt");
    fs::remove(dump);
    app = start_app("rest", {"OSTREL_TEXT_DUMP=" + dump.string()});
    ASSERT_GT(app.pid, 0);
    const auto w = find_window(display, "Ostrel", 30s);
    ASSERT_TRUE(w) << ostrel::test::read_text(app.stderr_path);
    std::optional<ostrel::e2e::ScreenTexts> texts;
    ASSERT_TRUE(wait_until("\"A+\" and \"100%\" in the dump", 30s, [&] {
        texts = ostrel::e2e::read_screen_texts(dump);
        return texts && texts->find("A+") && texts->find("100%");
    }));
    const auto* plus = texts->find("A+");
    XMoveWindow(display, *w, kRestX - int(plus->rect.cx()),
                kRestY - int((plus->rect.y0 + plus->rect.y1) / 2));
    XSync(display, False);
    ASSERT_TRUE(ostrel::e2e::dumps_pass(dump, 3));
    run("xdotool click 1");
    const bool zoomed = wait_until("\"110%\" in the dump", 20s, [&] {
        const auto t = ostrel::e2e::read_screen_texts(dump);
        return t && t->find("110%");
    });
    fs::remove(dump);
    EXPECT_TRUE(zoomed) << "the click on \"A+\" did not land";
}

// Stored names in Cyrillic, Greek, Hebrew and CJK show their letters (the
// theme combo box shows the stored theme name as it is), and a character no
// face has, here U+1F3B5, shows as one replacement box (after the Hebrew
// letter, as the name begins with a left-to-right one). The letters stand
// apart so that each one's ink is its own.
TEST_F(WindowE2E, LettersOfOtherScriptsDrawAndTheRestAsOneBox) {
    struct Case {
        std::string name;
        int letters;
        bool box_last;
    };
    const Case cases[] = {{"Ж д Ω", 3, false}, {"中 ש \xF0\x9F\x8E\xB5", 2, true}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dump = fs::temp_directory_path() /
                              ("ostrel-window-e2e-glyphs-" + std::to_string(getpid()) + ".txt");
        fs::remove(dump);
        app = start_app("glyphs" + std::to_string(serial++), {"OSTREL_TEXT_DUMP=" + dump.string()},
                        "{\"v\": 2, \"theme\": \"" + c.name + "\"}");
        ASSERT_GT(app.pid, 0);
        ostrel::e2e::X11Screen screen;
        ASSERT_TRUE(screen.open());
        const auto w = screen.find_window("Ostrel", 30s);
        ASSERT_TRUE(w) << ostrel::test::read_text(app.stderr_path);
        std::optional<ostrel::e2e::ScreenTexts> texts;
        const ostrel::e2e::ScreenText* shown = nullptr;
        ASSERT_TRUE(wait_until("the theme name in the dump", 30s, [&] {
            texts = ostrel::e2e::read_screen_texts(dump);
            shown = texts ? texts->find(c.name) : nullptr;
            return shown != nullptr;
        }));
        std::optional<ostrel::e2e::Screenshot> shot;
        const std::string png =
            std::string(OSTREL_SHOTS) + "/glyphs-" + std::to_string(serial) + ".png";
        const auto inked = ostrel::e2e::pixels_in_colour_once_shown(
            [&] { return shot = screen.capture(*w, png); }, shown->rect,
            {shown->color.r, shown->color.g, shown->color.b}, 40);
        fs::remove(dump);
        ASSERT_TRUE(inked && *inked > 40) << "the name is not on screen";
        const ostrel::e2e::Ink ink = ostrel::e2e::ink_in(*shot, shown->rect);
        ASSERT_EQ(ostrel::e2e::ink_runs(ink), c.letters + (c.box_last ? 1 : 0));
        for (int i = 0; i < c.letters; ++i) {
            EXPECT_FALSE(ostrel::e2e::looks_like_box(ostrel::e2e::ink_run(ink, i)))
                << "letter " << i;
        }
        if (c.box_last) {
            EXPECT_TRUE(ostrel::e2e::looks_like_box(ostrel::e2e::ink_run(ink, c.letters)));
        }
        kill(app.pid, SIGTERM);
        ASSERT_TRUE(wait_exit(app.pid, 20s));
        app.pid = -1;
        fs::remove_all(app.home);
    }
}

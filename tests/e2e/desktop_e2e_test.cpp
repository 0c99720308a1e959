// The real program under Xvfb with the dummy backend, as the desktop sets
// it up. Started on an X server whose resources say Xft.dpi 144 or 192, the
// window opens at that scale; GDK_SCALE goes before it and --dpi-scale
// before both. On a 1920 x 1200 screen the window opens inside the usable
// area (the screen, less the panels _NET_WORKAREA leaves out), smaller than
// the editor's size where that does not fit. Over a panel's title the
// pointer shows the cursor theme's grab cursor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/x11_screen.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// A cursor's picture: size, hot spot and ARGB pixels.
struct CursorPicture {
    unsigned width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> pixels;
    friend bool operator==(const CursorPicture&, const CursorPicture&) = default;
};

// What the X server shows at the pointer now.
std::optional<CursorPicture> shown_cursor(Display* d) {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return std::nullopt;
    CursorPicture p{image->width, image->height, image->xhot, image->yhot, {}};
    for (std::size_t i = 0; i < std::size_t(image->width) * image->height; ++i)
        p.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return p;
}

// The picture the display's cursor theme has under `name`, at its size.
std::optional<CursorPicture> theme_picture(Display* d, const char* name) {
    XcursorImage* image =
        XcursorLibraryLoadImage(name, XcursorGetTheme(d), XcursorGetDefaultSize(d));
    if (!image) return std::nullopt;
    CursorPicture p{image->width, image->height, image->xhot, image->yhot,
                    std::vector<std::uint32_t>(
                        image->pixels, image->pixels + std::size_t(image->width) * image->height)};
    XcursorImageDestroy(image);
    return p;
}

class DesktopE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open()) << "needs an X server (run under xvfb-run)";
        fs::remove_all(home);
        fs::create_directories(home / "config");
    }
    void TearDown() override {
        program.reset();
        run_tool({"xrdb", "-remove"});
        run_tool({"xprop", "-root", "-remove", "_NET_WORKAREA"});
        fs::remove_all(home);
    }
    // The usable area a desktop's window manager announces, or none.
    ::testing::AssertionResult set_work_area(const std::optional<WindowGeometry>& area) {
        const ToolRun r = area ? run_tool({"xprop", "-root", "-format", "_NET_WORKAREA", "32c",
                                           "-set", "_NET_WORKAREA", area_text(*area)})
                               : run_tool({"xprop", "-root", "-remove", "_NET_WORKAREA"});
        if (r.status != 0) return ::testing::AssertionFailure() << "xprop: " << r.output;
        return ::testing::AssertionSuccess();
    }
    static std::string area_text(const WindowGeometry& a) {
        return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.width) +
               "," + std::to_string(a.height);
    }
    // Replaces the X server's resources with these lines.
    ::testing::AssertionResult load_resources(const std::string& lines) {
        const fs::path file = home / "resources";
        std::ofstream(file) << lines;
        const ToolRun r = run_tool({"xrdb", "-nocpp", "-load", file.string()});
        if (r.status != 0) return ::testing::AssertionFailure() << "xrdb: " << r.output;
        return ::testing::AssertionSuccess();
    }
    // Starts the program with its texts dumped to `dump` and finds its window.
    std::optional<unsigned long> start(const fs::path& dump,
                                       std::map<std::string, std::string> environment = {},
                                       const std::vector<std::string>& arguments = {}) {
        environment.insert({{"HOME", home.string()},
                            {"XDG_CONFIG_HOME", (home / "config").string()},
                            {"OSTREL_TEXT_DUMP", dump.string()},
                            {"GDK_SCALE", ""}});
        std::vector<std::string> argv{OSTREL_BINARY, "--backend", "dummy"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        program = std::make_unique<SupervisedChild>(argv, environment_with(environment),
                                                    home / "ostrel.log");
        return screen.find_window("Ostrel", 60s);
    }
    // The newest dump once it shows the laid-out bottom bar.
    std::optional<ScreenTexts> laid_out(const fs::path& dump) {
        std::optional<ScreenTexts> texts;
        if (!wait_until("a text dump of a laid-out frame", 30s, [&] {
                texts = read_screen_texts(dump);
                return texts && texts->find("Post (main)") != nullptr;
            }))
            return std::nullopt;
        return texts;
    }

    X11Screen screen;
    fs::path home = fs::temp_directory_path() / ("ostrel-desktop-e2e-" + std::to_string(getpid()));
    std::unique_ptr<SupervisedChild> program;
};

TEST_F(DesktopE2E, TheWindowOpensAtTheDesktopsScaleInsideTheUsableArea) {
    const WindowGeometry screen_area{0, 0, 1920, 1200}, below_a_panel{0, 48, 1920, 1152};
    struct Case {
        const char* resources;
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        std::optional<WindowGeometry> work_area;
        float scale;
        int width, height;  // the editor's 1100 x 740 at the scale, where it fits
    } cases[] = {
        {"Xft.dpi:\t144\n", {}, {}, {}, 1.5f, 1650, 1110},
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", {}, {}, {}, 2.0f, 1920, 1200},
        {"Xft.dpi:\t192\n", {}, {}, below_a_panel, 2.0f, 1920, 1152},
        {"Xft.dpi:\t144\n", {{"GDK_SCALE", "2"}}, {}, {}, 2.0f, 1920, 1200},
        {"Xft.dpi:\t192\n", {{"GDK_SCALE", "2"}}, {"--dpi-scale", "1.25"}, {}, 1.25f, 1375, 925},
        {"", {}, {}, {}, 1.0f, 1100, 740},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const std::string label =
            std::string("resources \"") + c.resources + "\", case " + std::to_string(serial);
        ASSERT_TRUE(load_resources(c.resources)) << label;
        ASSERT_TRUE(set_work_area(c.work_area)) << label;
        const WindowGeometry area = c.work_area.value_or(screen_area);
        const fs::path dump = home / ("dump-" + std::to_string(serial++) + ".txt");
        const auto window = start(dump, c.environment, c.arguments);
        ASSERT_TRUE(window) << label << ": " << program->output();
        std::optional<WindowGeometry> g;
        EXPECT_TRUE(wait_until(
            "the window at " + std::to_string(c.width) + " x " + std::to_string(c.height), 30s,
            [&] {
                g = screen.geometry(*window);
                return g && g->width == c.width && g->height == c.height;
            }))
            << label;
        if (g) {
            EXPECT_TRUE(g->x >= area.x && g->y >= area.y &&
                        g->x + g->width <= area.x + area.width &&
                        g->y + g->height <= area.y + area.height)
                << label << ": the window at (" << g->x << ", " << g->y << ") " << g->width << " x "
                << g->height << " reaches past " << area_text(area);
        }
        const auto texts = laid_out(dump);
        EXPECT_TRUE(texts) << label;
        if (texts) {
            EXPECT_FLOAT_EQ(texts->pixels_per_point, c.scale) << label;
        }
        EXPECT_NE(program->output().find("window scale factor"), std::string::npos)
            << label << ": " << program->output();
        EXPECT_EQ(program->stop(), 0) << label << ": " << program->output();
    }
}

// At scale 2 the window already fills the area; the top bar's largest size
// asks for more, and the window stays as it is, laid out for the size it
// has.
TEST_F(DesktopE2E, ASizeBeyondTheUsableAreaLeavesTheWindowAndItsLayoutOnScreen) {
    ASSERT_TRUE(load_resources("Xft.dpi:\t192\n"));
    const fs::path dump = home / "dump.txt";
    const auto window = start(dump, {{"OSTREL_RESIZE_DEBUG", "1"}});
    ASSERT_TRUE(window) << program->output();
    const WindowGeometry full{0, 0, 1920, 1200};
    ASSERT_TRUE(wait_until("the window at 1920 x 1200", 30s,
                           [&] { return screen.geometry(*window) == full; }));
    const auto texts = laid_out(dump);
    ASSERT_TRUE(texts) << program->output();
    const ScreenText* size = texts->find("size");
    ASSERT_NE(size, nullptr);
    const ScreenText* large =
        texts->find_in("L", {size->rect.x1, size->rect.y0, float(full.width), size->rect.y1});
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(pointer_click(int(large->rect.cx()), int(large->rect.cy())));
    ASSERT_TRUE(wait_until("the request for 1500 x 950", 30s, [&] {
        return program->output().find("viewport-inner-size: 1500x950") != std::string::npos;
    })) << program->output();
    ASSERT_TRUE(dumps_pass(dump, 3));

    EXPECT_EQ(screen.geometry(*window), full);
    const auto after = read_screen_texts(dump);
    ASSERT_TRUE(after);
    const ScreenText* bar = after->find("Post (main)");
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->rect.y1, float(full.height)) << "the bottom bar is laid out below the window";
    EXPECT_EQ(program->stop(), 0) << program->output();
}

TEST_F(DesktopE2E, APanelsTitleShowsTheThemesGrabCursor) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::optional<CursorPicture> grab = theme_picture(display, "grab");
    if (!grab) grab = theme_picture(display, "openhand");
    ASSERT_TRUE(grab) << "the cursor theme has no grab cursor (adwaita-icon-theme has one)";

    const fs::path dump = home / "dump.txt";
    const auto window = start(dump);
    ASSERT_TRUE(window) << program->output();
    const auto texts = laid_out(dump);
    ASSERT_TRUE(texts) << program->output();
    const auto where = screen.geometry(*window);
    ASSERT_TRUE(where);
    // The layout toolbar names the panels too; the card's title lies below.
    const ScreenText* title = nullptr;
    for (const ScreenText* t : texts->all("Spectrum")) {
        if (!title || t->rect.cy() > title->rect.cy()) title = t;
    }
    ASSERT_NE(title, nullptr);
    const ScreenText* bar = texts->find("Post (main)");

    auto cursor_at = [&](const PixelRect& r, bool want_grab) {
        EXPECT_TRUE(pointer_move(where->x + int(r.cx()), where->y + int(r.cy())));
        return wait_until(want_grab ? "the grab cursor" : "a cursor other than the grab cursor",
                          30s, [&] { return (shown_cursor(display) == grab) == want_grab; });
    };
    EXPECT_TRUE(cursor_at(bar->rect, false));
    EXPECT_TRUE(cursor_at(title->rect, true));
    EXPECT_TRUE(cursor_at(bar->rect, false));
    XCloseDisplay(display);
    EXPECT_EQ(program->stop(), 0) << program->output();
}

}  // namespace
}  // namespace ostrel::e2e

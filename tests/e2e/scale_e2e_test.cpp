// The real program under Xvfb with the dummy backend, started on an X
// server whose resources say Xft.dpi 144 or 192: the window opens at that
// scale, GDK_SCALE goes before it and --dpi-scale before both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/x11_screen.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// Every case shares one X server, so TearDown removes the loaded resources (xrdb -remove) to keep
// an Xft.dpi from reaching later tests, and deletes the per-process home.
class ScaleE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open()) << "needs an X server (run under xvfb-run)";
        fs::remove_all(home);
        fs::create_directories(home / "config");
    }
    void TearDown() override {
        run_tool({"xrdb", "-remove"});
        fs::remove_all(home);
    }
    // Replaces the X server's resources with these lines.
    ::testing::AssertionResult load_resources(const std::string& lines) {
        const fs::path file = home / "resources";
        std::ofstream(file) << lines;
        // -nocpp loads the file as written, without the C preprocessor.
        const ToolRun r = run_tool({"xrdb", "-nocpp", "-load", file.string()});
        if (r.status != 0) return ::testing::AssertionFailure() << "xrdb: " << r.output;
        return ::testing::AssertionSuccess();
    }

    X11Screen screen;
    fs::path home = fs::temp_directory_path() / ("ostrel-scale-e2e-" + std::to_string(getpid()));
};

TEST_F(ScaleE2E, TheWindowOpensAtTheDesktopsScale) {
    // Row three shows GDK_SCALE 2 beating the 1.5 that Xft.dpi 144 gives, row four --dpi-scale
    // 1.25 beating both, and the last, with no resources, gives 1.0; row two puts another resource
    // before Xft.dpi.
    struct Case {
        const char* resources;
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        float scale;
    } cases[] = {
        {"Xft.dpi:\t144\n", {}, {}, 1.5f},
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", {}, {}, 2.0f},
        {"Xft.dpi:\t144\n", {{"GDK_SCALE", "2"}}, {}, 2.0f},
        {"Xft.dpi:\t192\n", {{"GDK_SCALE", "2"}}, {"--dpi-scale", "1.25"}, 1.25f},
        {"", {}, {}, 1.0f},
    };
    // Each case gets its own dump file, so a dump left by an earlier case is never read as this
    // one's.
    int serial = 0;
    for (const Case& c : cases) {
        const std::string label =
            std::string("resources \"") + c.resources + "\", case " + std::to_string(serial);
        ASSERT_TRUE(load_resources(c.resources)) << label;
        const fs::path dump = home / ("dump-" + std::to_string(serial++) + ".txt");
        // GDK_SCALE is cleared unless the case sets it, so a value in the test's own environment
        // cannot change the expected scale.
        std::map<std::string, std::string> env{{"HOME", home.string()},
                                               {"XDG_CONFIG_HOME", (home / "config").string()},
                                               {"OSTREL_TEXT_DUMP", dump.string()},
                                               {"GDK_SCALE", ""}};
        for (const auto& [k, v] : c.environment) env[k] = v;
        std::vector<std::string> argv{OSTREL_BINARY, "--backend", "dummy"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SupervisedChild program(argv, environment_with(env), home / "ostrel.log");

        const auto window = screen.find_window("Ostrel", 60s);
        ASSERT_TRUE(window) << label << ": " << program.output();
        // The editor's stored size is 1100 x 740 logical pixels.
        const int width = static_cast<int>(1100 * c.scale),
                  height = static_cast<int>(740 * c.scale);
        EXPECT_TRUE(wait_until(
            "the window at " + std::to_string(width) + " x " + std::to_string(height), 30s,
            [&] {
                // Polled until the size matches, since the geometry read first need not be the
                // final one.
                const auto g = screen.geometry(*window);
                return g && g->width == width && g->height == height;
            }))
            << label;
        std::optional<ScreenTexts> texts;
        EXPECT_TRUE(wait_until("a text dump of a laid-out frame", 30s, [&] {
            texts = read_screen_texts(dump);
            // Only a dump holding "Post (main)" counts, so pixels_per_point is read from a frame
            // that was laid out.
            return texts && texts->find("Post (main)") != nullptr;
        })) << label;
        if (texts) {
            EXPECT_FLOAT_EQ(texts->pixels_per_point, c.scale) << label;
        }
        EXPECT_NE(program.output().find("window scale factor"), std::string::npos)
            << label << ": " << program.output();
        // stop() returns the exit status, and every case must end with 0 before the next one
        // starts.
        EXPECT_EQ(program.stop(), 0) << label << ": " << program.output();
    }
}

}  // namespace
}  // namespace ostrel::e2e

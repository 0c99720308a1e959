// Started without an X11 display, the program says so and how to run it,
// and ends with a failing status; a rate the meter cannot serve is refused
// before that, as the file road refuses it.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/supervised_child.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {
namespace {

using namespace std::chrono_literals;

// `says` is handed to std::regex, so the parentheses in it are escaped to match literally.
struct Case {
    const char* name;
    const char* display;  // "" unsets DISPLAY
    const char* says;
};

const Case kCases[] = {
    {"unset", "", "no X11 display was found \\(DISPLAY is not set\\)"},
    {"nobody_there", ":97", "no X11 display was found at DISPLAY=:97 \\("},
};

class NoDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(NoDisplay, SaysWhereToRunItAndFails) {
    test::TempDir dir;
    // Each run gets its own HOME and config directory inside `dir`, so it reads and writes nothing
    // in the real home.
    const auto env = environment_with({{"DISPLAY", GetParam().display},
                                       {"WAYLAND_DISPLAY", ""},
                                       {"HOME", dir.path().string()},
                                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    SupervisedChild ostrel({OSTREL_BINARY, "--backend", "dummy"}, env, dir.path() / "ostrel.log");
    ASSERT_TRUE(ostrel.started());
    // None when the program is still running after 10 s; the assertion then prints what it said.
    const auto status = ostrel.wait_exit(10s);
    ASSERT_TRUE(status) << ostrel.output();
    EXPECT_EQ(*status, 1);
    const std::string out = ostrel.output();
    EXPECT_TRUE(std::regex_search(out, std::regex(GetParam().says))) << out;
    // Both rows must print the same hint, whatever the DISPLAY value.
    EXPECT_NE(out.find("run Ostrel in a desktop session, or under xvfb-run -a"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("not supported"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, NoDisplay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// DISPLAY is also unset here, so the output holding no "X11" shows that the rate was checked and
// refused before the display was looked for.
TEST(RateRefused, BeforeTheWindowWithTheFileRoadsText) {
    test::TempDir dir;
    const auto env = environment_with({{"DISPLAY", ""},
                                       {"WAYLAND_DISPLAY", ""},
                                       {"HOME", dir.path().string()},
                                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    // 100 Hz lies below the 8000 Hz minimum named in the expected message.
    SupervisedChild ostrel({OSTREL_BINARY, "--backend", "dummy", "--sample-rate", "100"}, env,
                           dir.path() / "ostrel.log");
    ASSERT_TRUE(ostrel.started());
    const auto status = ostrel.wait_exit(10s);
    ASSERT_TRUE(status) << ostrel.output();
    EXPECT_EQ(*status, 1);
    const std::string out = ostrel.output();
    EXPECT_NE(out.find("unsupported sample rate: 100 Hz (the analysis needs at least 8000 Hz)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("X11"), std::string::npos) << out;
}

}  // namespace
}  // namespace ostrel::e2e

// Where the configuration directory is, over HOME and XDG_CONFIG_HOME.
#include "ostrel-core/config_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ostrel-core/audio_prefs.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

// One row of the rules table: the three inputs to config_dir_for and the path it should give,
// nullopt when none is expected.
struct DirCase {
    const char* home;  // nullptr = unset
    const char* xdg;
    std::optional<std::string> account_home;
    std::optional<std::string> expected;
};

TEST(ConfigDir, RulesOverHomeAndXdgConfigHome) {
    const std::optional<std::string> account = "/home/acct";
    const std::optional<std::string> none;
    // Rows cross HOME set, empty, unset and relative with XDG unset, empty, relative and absolute;
    // the last four show that without any home even an absolute XDG_CONFIG_HOME gives nothing, and
    // that an empty account home counts as none.
    const DirCase cases[] = {
        {"/h", nullptr, account, "/h/.config/ostrel"},
        {"/h", "", account, "/h/.config/ostrel"},
        {"/h", "rel/cfg", account, "/h/.config/ostrel"},
        {"/h", "/x/cfg", account, "/x/cfg/ostrel"},
        {"", nullptr, account, "/home/acct/.config/ostrel"},
        {"", "/x/cfg", account, "/x/cfg/ostrel"},
        {nullptr, nullptr, account, "/home/acct/.config/ostrel"},
        {nullptr, "rel", account, "/home/acct/.config/ostrel"},
        {"relhome", nullptr, account, "relhome/.config/ostrel"},
        {"relhome", "/x", account, "/x/ostrel"},
        {nullptr, "/x/cfg", none, std::nullopt},
        {"", "/x/cfg", none, std::nullopt},
        {"", "/x/cfg", std::string(), std::nullopt},
        {"", nullptr, none, std::nullopt},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "HOME=" << (c.home ? c.home : "<unset>")
                                          << " XDG=" << (c.xdg ? c.xdg : "<unset>")
                                          << " account=" << c.account_home.value_or("<none>"));
        auto got = config_dir_for(c.home, c.xdg, c.account_home);
        // ASSERT ends the test on a presence mismatch, so *c.expected is read only when both sides
        // hold a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->string(), *c.expected);
        }
    }
}

TEST(ConfigDir, FollowsTheEnvironmentOnEveryCall) {
    test::TempHome home;
    EXPECT_EQ(config_dir(), home.config());
    EXPECT_EQ(audio_prefs_path(), home.config() / "audio.json");
    EXPECT_EQ(update_prefs_path(), home.config() / "update.json");
    EXPECT_EQ(layouts_path(), home.config() / "layouts.json");
    EXPECT_EQ(defaults_path(), home.config() / "defaults.json");
    // Changing XDG_CONFIG_HOME between calls changes the result at once, showing nothing is
    // cached; a relative value then falls back to the HOME rule.
    setenv("XDG_CONFIG_HOME", (home.root() / "xdg").c_str(), 1);
    EXPECT_EQ(config_dir(), home.root() / "xdg" / "ostrel");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(config_dir(), home.config());
    // Nothing is created until something is saved.
    EXPECT_FALSE(std::filesystem::exists(home.config()));
}

TEST(ConfigDir, EmptyHomeFallsBackToTheAccountDatabase) {
    test::TempHome home;
    setenv("HOME", "", 1);
    auto dir = config_dir();
    ASSERT_TRUE(dir.has_value());
    // The account's home differs per machine, so only the path's shape is checked: it contains the
    // app's directory and, as rfind at position 0 matches only at the start, begins with a slash.
    EXPECT_NE(dir->string().find("/.config/ostrel"), std::string::npos);
    EXPECT_EQ(dir->string().rfind("/", 0), 0u);
}

}  // namespace
}  // namespace ostrel

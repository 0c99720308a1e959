// The private home leaves nothing behind: the environment as it was, and no
// directory, even one a test made read-only.
#include "tests/support/temp_home.hpp"

#include <gtest/gtest.h>

#include "tests/support/text_file.hpp"

namespace ostrel::test {
namespace {

// Both variables are set first, so the test can check that set values come back and, at the end,
// that an unset one stays unset.
TEST(TempHome, PointsHomeAwayAndPutsEverythingBack) {
    setenv("HOME", "/home/before", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/before", 1);
    std::filesystem::path root;
    {
        TempHome home;
        root = home.root();
        EXPECT_EQ(std::getenv("HOME"), root.string());
        // With XDG_CONFIG_HOME unset, the config path is derived from the new HOME.
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
        EXPECT_EQ(home.config(), root / ".config" / "ostrel");
        // The config directory does not exist until something is written into it.
        EXPECT_FALSE(std::filesystem::exists(home.config()));
        write_text(home.config() / "locked" / "audio.json", "{}");
        EXPECT_EQ(read_text(home.config() / "locked" / "audio.json"), "{}");
        // Mode 0500 leaves both directories read-only, yet leaving the scope must still remove the
        // whole root.
        std::filesystem::permissions(home.config() / "locked", std::filesystem::perms(0500));
        std::filesystem::permissions(home.config(), std::filesystem::perms(0500));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_STREQ(std::getenv("HOME"), "/home/before");
    EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), "/xdg/before");
    unsetenv("XDG_CONFIG_HOME");
    { TempHome home; }
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
}

}  // namespace
}  // namespace ostrel::test

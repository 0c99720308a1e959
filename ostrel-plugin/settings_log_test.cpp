// A settings file that is there but cannot be used is named in the log,
// once, and the plug-in object starts from the defaults without waiting.
#include "ostrel-plugin/settings_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

TEST(SettingsLog, FilesThatWereNotUsedAreNamedOnceWithTheReason) {
    test::TempHome home;
    std::filesystem::create_directories(home.config());
    const auto audio = home.config() / "audio.json";
    const auto defaults = home.config() / "defaults.json";
    ASSERT_EQ(::mkfifo(audio.c_str(), 0644), 0);
    std::ofstream(defaults) << R"({"ui_zoom": "big"})";
    ::alarm(20);  // a FIFO that blocks the construction fails the test
    test::LogCapture log("settings");
    PluginObject first = plugin_default();
    PluginObject second = plugin_default();
    ::alarm(0);
    EXPECT_FALSE(first.monitor_mute->load());
    EXPECT_EQ(first.params->instance, InstanceState{});
    EXPECT_EQ(log.text(), "warning settings: not using " + audio.string() +
                              ": not a regular file\n"
                              "warning settings: not using " +
                              defaults.string() +
                              ": invalid type: a string, expected f32 at line 1 column 17\n");
}

// A save that cannot work is retried at every interval: the log says so
// once, with the reason, and nothing is left beside the file.
TEST(SettingsLog, FailedSavesAreNamedOncePerFile) {
    test::TempHome home;
    const auto defaults = home.config() / "defaults.json";
    std::filesystem::create_directories(defaults);
    route_settings_problems_to_logger();
    test::LogCapture log("settings");
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(save_instance_defaults({}));
    EXPECT_EQ(log.text(), "warning settings: could not save " + defaults.string() + ": " +
                              std::make_error_code(std::errc::is_a_directory).message() + "\n");
    EXPECT_FALSE(std::filesystem::exists(home.config() / "defaults.json.tmp"));
}

}  // namespace
}  // namespace ostrel

// Reading settings files whatever stands at their path: FIFOs and devices
// are refused at once, sizes are capped, every loader then gives its
// defaults, and says why a file that exists was not used.
#include "ostrel-core/settings_read.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/captured_reports.hpp"
#include "ostrel-core/hostile_files.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-core/update_prefs.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

// Passed to HangGuard in each test that could otherwise wait on a FIFO.
constexpr unsigned kHangSeconds = 20;

TEST(ReadSettingsBytes, RefusesWhatIsNotASmallRegularFile) {
    test::TempHome home;
    test::HangGuard guard(kHangSeconds);
    const auto path = home.root() / "f.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::error_code expected;
    };
    // Each case builds a different object at the same path, and the expected code shows which
    // check in read_settings_bytes refuses it. open follows the link, so the /dev/zero case is
    // refused as a device and not read without end.
    const Case cases[] = {
        {"FIFO", [&] { test::make_hostile(path, test::Hostile::Fifo); },
         SettingsReadError::NotRegularFile},
        {"link to /dev/zero", [&] { test::make_hostile(path, test::Hostile::LinkToDevZero); },
         SettingsReadError::NotRegularFile},
        {"one byte over the cap", [&] { test::make_hostile(path, test::Hostile::TooLarge); },
         SettingsReadError::TooLarge},
        {"directory", [&] { std::filesystem::create_directory(path); },
         std::make_error_code(std::errc::is_a_directory)},
        {"missing", [] {}, std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the path first lets each case start from nothing, since a directory left by one
        // case would stop the next case from making its file.
        std::filesystem::remove_all(path);
        c.make();
        auto bytes = read_settings_bytes(path);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), c.expected) << bytes.error().message();
    }
    // These texts are what a load reports as its reason, so they are pinned here.
    EXPECT_EQ(make_error_code(SettingsReadError::NotRegularFile).message(), "not a regular file");
    EXPECT_EQ(make_error_code(SettingsReadError::TooLarge).message(), "larger than 4 MiB");
}

TEST(ReadSettingsBytes, AFileAtTheCapIsReadWhole) {
    test::TempHome home;
    const auto path = home.root() / "f.json";
    // Exactly kSettingsFileMaxBytes is allowed. Refusal starts one byte over, as the TooLarge case
    // above shows.
    test::make_sized_file(path, kSettingsFileMaxBytes);
    auto bytes = read_settings_bytes(path);
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(bytes.value().size(), kSettingsFileMaxBytes);
}

TEST(SettingsLoad, HostileFilesGiveTheDefaultsAtOnce) {
    test::TempHome home;
    test::HangGuard guard(kHangSeconds);
    // Every loader's file gets the same kind of object before all four loaders run, so each must
    // return its default without waiting.
    for (test::Hostile h :
         {test::Hostile::Fifo, test::Hostile::LinkToDevZero, test::Hostile::TooLarge}) {
        SCOPED_TRACE(test::hostile_name(h));
        for (const char* name : {"audio.json", "update.json", "layouts.json", "defaults.json"}) {
            test::make_hostile(home.config() / name, h);
        }
        EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
        EXPECT_EQ(load_update_prefs(), UpdatePrefs{});
        EXPECT_TRUE(load_layout_presets().empty());
        // The instance defaults loader returns nothing, rather than a default record, when its
        // file is unusable.
        EXPECT_EQ(load_instance_defaults(), std::nullopt);
    }
}

TEST(SettingsLoad, SaysWhyAFileThatExistsWasNotUsed) {
    test::TempHome home;
    test::HangGuard guard(kHangSeconds);
    test::CapturedReports reports;
    const auto path = home.config() / "audio.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<std::string> reason;  // nothing = no report
    };
    // Reasons are the full texts a report carries. These are JSON errors with line and column, the
    // category's own messages, and the system's message for a directory.
    const Case cases[] = {
        {"wrong type", [&] { test::write_text(path, "{\"monitor_mute\": 1}"); },
         "invalid type: an unsigned integer, expected a boolean at line 1 column 19"},
        {"text after the value", [&] { test::write_text(path, "{} x"); },
         "syntax error while parsing value - invalid literal; last read: '{} x'; expected end of "
         "input at line 1 column 4"},
        {"FIFO", [&] { test::make_hostile(path, test::Hostile::Fifo); }, "not a regular file"},
        {"too large", [&] { test::make_hostile(path, test::Hostile::TooLarge); },
         "larger than 4 MiB"},
        {"directory", [&] { std::filesystem::create_directories(path); }, "Is a directory"},
        {"missing", [] {}, std::nullopt},
        {"readable", [&] { test::write_text(path, "{\"monitor_mute\": true}"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        c.make();
        // Reports are cleared per case so each case sees only what its own load produced.
        reports.all().clear();
        (void)load_audio_prefs();
        // A missing file and a readable file both load silently. Only a file that exists but
        // cannot be used is reported.
        if (!c.reason) {
            EXPECT_TRUE(reports.all().empty());
            continue;
        }
        // A single failed load must give exactly one report, and that report must name the file.
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(reports.all()[0].file, path);
        EXPECT_EQ(reports.all()[0].reason, *c.reason);
    }
}

TEST(SettingsLoad, EveryLoaderNamesItsOwnFile) {
    test::TempHome home;
    test::CapturedReports reports;
    const std::pair<const char*, std::function<void()>> loaders[] = {
        {"audio.json", [] { (void)load_audio_prefs(); }},
        {"update.json", [] { (void)load_update_prefs(); }},
        {"layouts.json", [] { (void)load_layout_presets(); }},
        {"defaults.json", [] { (void)load_instance_defaults(); }},
    };
    for (const auto& [name, load] : loaders) {
        SCOPED_TRACE(name);
        // A lone "[" does not read for any loader, so each must report once and name its own file,
        // not another loader's path.
        test::write_text(home.config() / name, "[");
        reports.all().clear();
        load();
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(reports.all()[0].file, home.config() / name);
    }
}

}  // namespace
}  // namespace ostrel

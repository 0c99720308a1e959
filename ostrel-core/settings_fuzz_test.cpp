// Seeded random damage to the golden files never crashes a loader, and each
// load gives either a whole record that writes back the same, or nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-core/test_golden.hpp"
#include "ostrel-core/update_prefs.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

// Non-finite floats are written as null, and null does not read as a float, so a state holding one
// cannot round-trip. Only these five floats are checked.
bool has_non_finite(const InstanceState& s) {
    const WaterfallSettings& w = s.waterfall;
    for (float f : {s.ui_zoom, w.rotate, w.angle, w.projector, w.zoom}) {
        if (!std::isfinite(f)) return true;
    }
    return false;
}
// For every other record, the round trip is expected to hold in full.
template <class T>
bool has_non_finite(const T&) {
    return false;
}

template <class T>
void check_load(const std::string& text) {
    // A damaged text that does not read is an accepted outcome. Only a text that does read must
    // write back to an equal record.
    auto read = settings_from_text<T>(text);
    if (!read) return;
    auto again = settings_from_text<T>(write_json_text(*read, JsonStyle::Pretty));
    // A record holding a non-finite float writes it as null, so its written text must then fail to
    // read.
    if (has_non_finite(*read)) {
        EXPECT_FALSE(again) << text;
    } else {
        ASSERT_TRUE(again) << text;
        EXPECT_TRUE(*again == *read) << text;
    }
}

TEST(SettingsFuzz, DamagedFilesLoadWholeOrNotAtAll) {
    LayoutPresetFile presets{1, {{"A \"quoted\" name", compact_layout()}, {"B", LayoutState{}}}};
    UpdatePrefs update{false, 1700000000};
    AudioPrefs audio{"hw:0", "@default", true};
    const std::vector<std::string> seeds = {
        test::golden("ostrel-core/testdata/audio_prefs_default.json"),
        test::golden("ostrel-core/testdata/layout_state_default.json"),
        test::golden("ostrel-core/testdata/instance_state_default.json"),
        test::golden("ostrel-core/testdata/instance_state_default_compact.json"),
        write_json_text(presets, JsonStyle::Pretty),
        write_json_text(update, JsonStyle::Pretty),
        write_json_text(audio, JsonStyle::Pretty),
    };
    std::mt19937 rng(20260715);
    for (int i = 0; i < 4000; ++i) {
        // Seeds are taken in turn, and every damaged text is tried against all five record types,
        // since a text meant for one may still read as another.
        std::string text = test::mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
        check_load<AudioPrefs>(text);
        check_load<UpdatePrefs>(text);
        check_load<LayoutState>(text);
        check_load<LayoutPresetFile>(text);
        check_load<InstanceState>(text);
        // Stops at the first failing text rather than repeating failures over the remaining
        // mutations.
        if (HasFailure()) return;
    }
}

TEST(SettingsFuzz, DamagedFilesOnDiskLoadAsTheDefaults) {
    test::TempHome home;
    std::mt19937 rng(48000);
    const std::string golden = test::golden("ostrel-core/testdata/instance_state_default.json");
    for (int i = 0; i < 50; ++i) {
        std::string text = test::mutate(golden, rng);
        test::write_text(home.config() / "defaults.json", text);
        auto loaded = load_instance_defaults();
        // Whatever the damage, loading from the file must give exactly what reading the same text
        // directly gives.
        EXPECT_EQ(loaded, instance_state_from_json(text));
    }
}

}  // namespace
}  // namespace ostrel

// Seeded random damage to the golden files never crashes a loader, and each
// load gives either a whole record that writes back the same, or nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-core/test_env.hpp"
#include "ostrel-core/update_prefs.hpp"

namespace ostrel {
namespace {

std::string mutate(std::string text, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        switch (rng() % 4) {
            case 0:  // flip a byte
                text[pick(text.size())] = static_cast<char>(rng());
                break;
            case 1:  // cut the rest
                text.resize(pick(text.size()));
                break;
            case 2: {  // duplicate a span
                std::size_t at = pick(text.size());
                std::size_t len = pick(std::min<std::size_t>(text.size() - at, 64)) + 1;
                text.insert(pick(text.size() + 1), text.substr(at, len));
                break;
            }
            default: {  // drop a span
                std::size_t at = pick(text.size());
                text.erase(at, pick(std::min<std::size_t>(text.size() - at, 16)) + 1);
            }
        }
    }
    return text;
}

bool has_non_finite(const InstanceState& s) {
    const WaterfallSettings& w = s.waterfall;
    for (float f : {s.ui_zoom, w.rotate, w.angle, w.projector, w.zoom}) {
        if (!std::isfinite(f)) return true;
    }
    return false;
}
template <class T>
bool has_non_finite(const T&) {
    return false;
}

template <class T>
void check_load(const std::string& text) {
    auto read = settings_from_text<T>(text);
    if (!read) return;
    auto again = settings_from_text<T>(write_json_text(*read, JsonStyle::Pretty));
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
        std::string text = mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
        check_load<AudioPrefs>(text);
        check_load<UpdatePrefs>(text);
        check_load<LayoutState>(text);
        check_load<LayoutPresetFile>(text);
        check_load<InstanceState>(text);
        if (HasFailure()) return;
    }
}

TEST(SettingsFuzz, DamagedFilesOnDiskLoadAsTheDefaults) {
    test::TempHome home;
    std::mt19937 rng(48000);
    const std::string golden = test::golden("ostrel-core/testdata/instance_state_default.json");
    for (int i = 0; i < 50; ++i) {
        std::string text = mutate(golden, rng);
        test::write_text(home.config() / "defaults.json", text);
        auto loaded = load_instance_defaults();
        EXPECT_EQ(loaded, instance_state_from_json(text));
    }
}

}  // namespace
}  // namespace ostrel

// Reading and writing the settings records: the golden files byte for byte,
// and one table of reading cases per record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-core/test_golden.hpp"
#include "ostrel-core/update_prefs.hpp"

namespace ostrel {
namespace {

// One row of a reading table, named so that SCOPED_TRACE can point at the failing row.
template <class T>
struct ReadCase {
    const char* name;
    std::string text;
    std::optional<T> expected;  // nothing = the read fails
};

template <class T>
void run_cases(const std::vector<ReadCase<T>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = settings_from_text<T>(c.text);
        // ASSERT returns from run_cases, ending the table at the first row whose success or
        // failure is wrong.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            // Uses the records' defaulted ==, so every field, including map contents and the order
            // list, must match.
            EXPECT_TRUE(*got == *c.expected) << c.text;
        }
    }
}

template <class T, class F>
T with(F edit) {
    T v{};
    edit(v);
    return v;
}

TEST(SettingsGolden, DefaultsWriteTheGoldenFiles) {
    // A change to any default, to key order or to the pretty layout fails here.
    EXPECT_EQ(write_json_text(AudioPrefs{}, JsonStyle::Pretty),
              test::golden("ostrel-core/testdata/audio_prefs_default.json"));
    EXPECT_EQ(write_json_text(LayoutState{}, JsonStyle::Pretty),
              test::golden("ostrel-core/testdata/layout_state_default.json"));
    EXPECT_EQ(instance_state_to_pretty_json(InstanceState{}),
              test::golden("ostrel-core/testdata/instance_state_default.json"));
    EXPECT_EQ(instance_state_to_compact_json(InstanceState{}),
              test::golden("ostrel-core/testdata/instance_state_default_compact.json"));
}

TEST(SettingsGolden, GoldenFilesReadBackAsTheDefaults) {
    // In the reverse direction, each golden text must read back as exactly the default record.
    EXPECT_EQ(settings_from_text<AudioPrefs>(
                  test::golden("ostrel-core/testdata/audio_prefs_default.json")),
              AudioPrefs{});
    EXPECT_EQ(settings_from_text<LayoutState>(
                  test::golden("ostrel-core/testdata/layout_state_default.json")),
              LayoutState{});
    EXPECT_EQ(
        instance_state_from_json(test::golden("ostrel-core/testdata/instance_state_default.json")),
        InstanceState{});
    EXPECT_EQ(instance_state_from_json(
                  test::golden("ostrel-core/testdata/instance_state_default_compact.json")),
              InstanceState{});
}

TEST(SettingsGolden, CompactLayoutHasUnitSizesAndTheDefaultOrder) {
    // compact_layout changes only heights and spans, so every other field must equal the defaults.
    LayoutState c = compact_layout();
    EXPECT_EQ(c.order, default_panel_order());
    EXPECT_EQ(c.columns, 8);
    EXPECT_EQ(c.row_height, 104);
    // Each map must hold one entry per kind, with none missing, before every entry is checked as
    // 1.
    ASSERT_EQ(c.heights.size(), kPanelKindCount);
    ASSERT_EQ(c.spans.size(), kPanelKindCount);
    for (PanelKind k : kAllPanelKinds) {
        EXPECT_EQ(c.heights.at(k), 1);
        EXPECT_EQ(c.spans.at(k), 1);
    }
}

TEST(SettingsWrite, NonFiniteFloatIsNullAndSuchAFileDoesNotRead) {
    InstanceState s;
    // Infinity cannot be written as a JSON number, so it is written as null. The reader refuses
    // null for a float, so such a saved text would not load.
    s.ui_zoom = std::numeric_limits<float>::infinity();
    std::string text = instance_state_to_pretty_json(s);
    EXPECT_NE(text.find("\"ui_zoom\": null"), std::string::npos);
    EXPECT_FALSE(instance_state_from_json(text));
}

TEST(SettingsWrite, EditedStateRoundTripsInBothForms) {
    // Uses edge values for each field: zero columns, a partial order, empty and one-entry maps,
    // the largest 16- and 32-bit values, and a theme with a quote, backslash, newline, control
    // byte, slash and non-ASCII letter. It also uses a tiny zoom, negative zero, and 2^24 as
    // ui_zoom.
    InstanceState s;
    s.v = 1;
    s.layout.columns = 0;
    s.layout.order = {PanelKind::Meter, PanelKind::Scope};
    s.layout.enabled = {{PanelKind::Scope, false}, {PanelKind::Spectrum, true}};
    s.layout.heights = {{PanelKind::Overview, 200}};
    s.layout.spans = {};
    s.layout.row_height = 65535;
    s.theme = "t\"\\\n\x01/é";
    s.accent = "#ff0000";
    s.target = {TargetRefKind::User, "mine"};
    s.editor_size = {0, 4294967295u};
    s.waterfall.zoom = 1e-7f;
    s.waterfall.rotate = -0.0f;
    s.ui_zoom = 16777216.0f;
    // Both the pretty and the compact writer must give text that reads back to an equal state.
    EXPECT_EQ(instance_state_from_json(instance_state_to_pretty_json(s)), s);
    EXPECT_EQ(instance_state_from_json(instance_state_to_compact_json(s)), s);
}

TEST(SettingsRead, AudioPrefsCases) {
    // The cases cover missing keys keeping defaults, strict types, duplicate keys, unknown keys
    // skipped at any depth, an array form read by position, and strict rules for the text around
    // the single value.
    auto mute = with<AudioPrefs>([](auto& p) { p.monitor_mute = true; });
    // Keys match case-sensitively, so "Monitor_mute": 3 is an unknown key and is skipped despite
    // its wrong type. A short array form leaves the later fields at their defaults, while one too
    // long fails. Only space, tab, CR and LF count as white space, so a form feed or a byte-order
    // mark fails.
    run_cases<AudioPrefs>({
        {"empty object", "{}", AudioPrefs{}},
        {"only mute", R"({"monitor_mute": true})", mute},
        {"devices", R"({"input_device": "hw:1", "output_device": null})",
         with<AudioPrefs>([](auto& p) { p.input_device = "hw:1"; })},
        {"null mute fails", R"({"monitor_mute": null})", std::nullopt},
        {"integer mute fails", R"({"monitor_mute": 1})", std::nullopt},
        {"number device fails", R"({"input_device": 5})", std::nullopt},
        {"duplicate key fails", R"({"monitor_mute": true, "monitor_mute": false})", std::nullopt},
        {"unknown keys skipped",
         R"({"x": {"deep": [1, {"y": null}]}, "Monitor_mute": 3, "monitor_mute": true})", mute},
        {"array form", R"(["in", "out", true])", with<AudioPrefs>([](auto& p) {
             // In the array form, fields are taken by position: input device, output device, then
             // mute.
             p.input_device = "in";
             p.output_device = "out";
             p.monitor_mute = true;
         })},
        {"short array form", R"(["in"])", with<AudioPrefs>([](auto& p) { p.input_device = "in"; })},
        {"long array form fails", R"(["in", null, true, 1])", std::nullopt},
        {"white space around", " \t\r\n{}\n\t \r", AudioPrefs{}},
        {"trailing text fails", "{} x", std::nullopt},
        {"second value fails", "{}{}", std::nullopt},
        {"byte-order mark fails", "\xEF\xBB\xBF{}", std::nullopt},
        {"empty file fails", "", std::nullopt},
        {"null record fails", "null", std::nullopt},
        {"form feed is no white space", "{}\f", std::nullopt},
    });
}

TEST(SettingsRead, UpdatePrefsCases) {
    // last_check_unix accepts only plain non-negative integers that fit in 64 bits.
    // 18446744073709551615 is UINT64_MAX, and one more fails. A fraction, an exponent or a string
    // fails even when the value is whole, while -0 is accepted and gives the default record.
    run_cases<UpdatePrefs>({
        {"empty object", "{}", UpdatePrefs{}},
        {"only time", R"({"last_check_unix": 1700000000})",
         with<UpdatePrefs>([](auto& p) { p.last_check_unix = 1700000000; })},
        {"disabled", R"({"enabled": false})",
         with<UpdatePrefs>([](auto& p) { p.enabled = false; })},
        {"largest u64", R"({"last_check_unix": 18446744073709551615})",
         with<UpdatePrefs>([](auto& p) { p.last_check_unix = UINT64_MAX; })},
        {"too large fails", R"({"last_check_unix": 18446744073709551616})", std::nullopt},
        {"negative fails", R"({"last_check_unix": -1})", std::nullopt},
        {"fraction fails", R"({"last_check_unix": 1.5})", std::nullopt},
        {"whole fraction fails", R"({"last_check_unix": 1.0})", std::nullopt},
        {"exponent fails", R"({"last_check_unix": 1e3})", std::nullopt},
        {"minus zero is zero", R"({"last_check_unix": -0})", UpdatePrefs{}},
        {"string fails", R"({"last_check_unix": "5"})", std::nullopt},
    });
}

TEST(SettingsRead, LayoutStateCases) {
    // Sizes must fit in 8 bits, so 256 fails for columns and spans while 0 is kept as given. A map
    // replaces the whole default map rather than merging into it. A repeated map key keeps the
    // later value, while a repeated record key fails. In order, an unknown name is dropped in
    // either shape ("Spectrum" differs only by case). A number, an object with a non-null value,
    // or an object with two keys fails the read.
    run_cases<LayoutState>({
        {"columns only", R"({"columns": 4})", with<LayoutState>([](auto& s) { s.columns = 4; })},
        {"columns zero kept", R"({"columns": 0})",
         with<LayoutState>([](auto& s) { s.columns = 0; })},
        {"columns 256 fails", R"({"columns": 256})", std::nullopt},
        {"columns -1 fails", R"({"columns": -1})", std::nullopt},
        {"columns 8.5 fails", R"({"columns": 8.5})", std::nullopt},
        {"columns twice fails", R"({"columns": 4, "columns": 4})", std::nullopt},
        {"heights replace whole map", R"({"heights": {"meter": 3}})",
         with<LayoutState>([](auto& s) {
             // Only the given kind remains in heights, and the other default entries are gone.
             s.heights = {{PanelKind::Meter, 3}};
         })},
        {"map key twice keeps the later", R"({"heights": {"meter": 3, "meter": 5}})",
         with<LayoutState>([](auto& s) {
             // The later of the two meter values wins, giving 5.
             s.heights = {{PanelKind::Meter, 5}};
         })},
        {"unknown map key fails", R"({"spans": {"bars": 1}})", std::nullopt},
        {"span 256 fails", R"({"spans": {"meter": 256}})", std::nullopt},
        {"enabled", R"({"enabled": {"scope": false}})", with<LayoutState>([](auto& s) {
             // enabled starts empty, so this is its only entry.
             s.enabled = {{PanelKind::Scope, false}};
         })},
        {"enabled number fails", R"({"enabled": {"scope": 0}})", std::nullopt},
        {"enabled null fails", R"({"enabled": null})", std::nullopt},
        {"order as objects, repeats dropped",
         R"({"order": [{"meter": null}, "scope", "meter", "scope"]})",
         with<LayoutState>([](auto& s) {
             // [{"meter": null}, "scope", "meter", "scope"] keeps the first place of each kind,
             // giving Meter, Scope.
             s.order = {PanelKind::Meter, PanelKind::Scope};
         })},
        {"order names that are no kind dropped",
         R"({"order": ["Spectrum", "scope", "bars", {"future-panel": null}]})",
         with<LayoutState>([](auto& s) { s.order = {PanelKind::Scope}; })},
        {"order number fails", R"({"order": [3]})", std::nullopt},
        {"order not a list fails", R"({"order": "scope"})", std::nullopt},
        {"order object with value fails", R"({"order": [{"meter": 1}]})", std::nullopt},
        {"order object with two keys fails", R"({"order": [{"meter": null, "scope": null}]})",
         std::nullopt},
        {"row height max", R"({"row_height": 65535})",
         with<LayoutState>([](auto& s) { s.row_height = 65535; })},
        {"row height 65536 fails", R"({"row_height": 65536})", std::nullopt},
    });
}

TEST(SettingsRead, LayoutPresetFileCases) {
    // Version 7 is kept as read, though a save writes 1.
    LayoutPresetFile one{7,
                         {LayoutPreset{"Mine", with<LayoutState>([](auto& s) { s.columns = 2; })}}};
    // Both records also read in array form, by position: [version, presets] and [name, layout].
    // Every key is required, and the version must fit in 32 unsigned bits. One bad preset fails
    // the whole file rather than being dropped.
    run_cases<LayoutPresetFile>({
        {"version 7 kept",
         R"({"version": 7, "presets": [{"name": "Mine", "layout": {"columns": 2}}]})", one},
        {"array forms", R"([7, [["Mine", {"columns": 2}]]])", one},
        {"empty list", R"({"presets": [], "version": 1})", LayoutPresetFile{1, {}}},
        {"version -1 fails", R"({"version": -1, "presets": []})", std::nullopt},
        {"version 2^32 fails", R"({"version": 4294967296, "presets": []})", std::nullopt},
        {"missing version fails", R"({"presets": []})", std::nullopt},
        {"missing presets fails", R"({"version": 1})", std::nullopt},
        {"preset without layout fails", R"({"version": 1, "presets": [{"name": "x"}]})",
         std::nullopt},
        {"short preset array fails", R"({"version": 1, "presets": [["x"]]})", std::nullopt},
        {"one bad preset fails all",
         R"({"version": 1, "presets": [{"name": "a", "layout": {}}, {"name": "b", "layout": {"columns": "4"}}]})",
         std::nullopt},
    });
}

TEST(SettingsRead, InstanceStateCases) {
    // Builds the expected state for a target case from its kind and id.
    auto target = [](TargetRefKind k, const char* id) {
        return with<InstanceState>([&](auto& s) { s.target = {k, id}; });
    };
    // accent reads null as its default, but theme and ui_zoom do not. Target keys may come in
    // either order, unknown ones are skipped, and kind names are matched exactly. editor_size must
    // be exactly two integers. A failure nested in layout fails the whole state.
    run_cases<InstanceState>({
        {"empty object", "{}", InstanceState{}},
        {"zoom", R"({"ui_zoom": 1.5})", with<InstanceState>([](auto& s) { s.ui_zoom = 1.5f; })},
        {"integer zoom", R"({"ui_zoom": 2})",
         with<InstanceState>([](auto& s) { s.ui_zoom = 2.0f; })},
        {"version 1 kept", R"({"v": 1})", with<InstanceState>([](auto& s) { s.v = 1; })},
        {"accent null", R"({"accent": null})", InstanceState{}},
        {"accent text", R"({"accent": "x"})", with<InstanceState>([](auto& s) { s.accent = "x"; })},
        {"theme null fails", R"({"theme": null})", std::nullopt},
        {"zoom null fails", R"({"ui_zoom": null})", std::nullopt},
        {"target kind after id", R"({"target": {"id": "apple-music", "kind": "built-in"}})",
         target(TargetRefKind::BuiltIn, "apple-music")},
        {"user target", R"({"target": {"kind": "user", "id": "mine", "extra": [1]}})",
         target(TargetRefKind::User, "mine")},
        {"target array form", R"({"target": ["user", "mine"]})",
         target(TargetRefKind::User, "mine")},
        {"target bad kind fails", R"({"target": {"kind": "builtin", "id": "x"}})", std::nullopt},
        {"target kind case fails", R"({"target": {"kind": "User", "id": "x"}})", std::nullopt},
        {"target without id fails", R"({"target": {"kind": "user"}})", std::nullopt},
        {"target without kind fails", R"({"target": {"id": "x"}})", std::nullopt},
        {"target kind twice fails", R"({"target": {"kind": "user", "id": "x", "kind": "user"}})",
         std::nullopt},
        {"target id twice fails", R"({"target": {"kind": "user", "id": "x", "id": "y"}})",
         std::nullopt},
        {"editor size", R"({"editor_size": [640, 480]})", with<InstanceState>([](auto& s) {
             s.editor_size = {640, 480};
         })},
        {"editor size short fails", R"({"editor_size": [1100]})", std::nullopt},
        {"editor size long fails", R"({"editor_size": [1100, 760, 1]})", std::nullopt},
        {"editor size float fails", R"({"editor_size": [1100.0, 760]})", std::nullopt},
        {"waterfall zoom only", R"({"waterfall": {"zoom": 3}})",
         with<InstanceState>([](auto& s) { s.waterfall.zoom = 3.0f; })},
        {"waterfall key twice fails", R"({"waterfall": {"wall": true, "wall": true}})",
         std::nullopt},
        {"nested layout failure fails", R"({"layout": {"order": [1]}})", std::nullopt},
        {"layout twice fails", R"({"layout": {}, "layout": {}})", std::nullopt},
        {"unknown key skipped", R"({"future": {"a": [1, 2, {"b": null}]}, "v": 3})",
         with<InstanceState>([](auto& s) { s.v = 3; })},
    });
}

}  // namespace
}  // namespace ostrel

// Construction, constants, parameters, persisted fields and the hand-offs
// of the plug-in object.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "ostrel-plugin/descriptor.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/test_rig.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

// The layouts come in a fixed order: stereo with one stereo auxiliary input, then plain stereo,
// then mono.
TEST(Descriptor, Constants) {
    const fw::PluginInfo& i = plugin_info();
    EXPECT_EQ(i.name, "Ostrel");
    EXPECT_EQ(i.vendor, "Kelvarin");
    EXPECT_EQ(i.clap_id, "com.kelvarin.ostrel");
    EXPECT_EQ(i.version, "0.6.2");
    EXPECT_EQ(
        i.clap_description,
        "Realtime audio analyzer: EBU R128 loudness, true peak, spectrum and stereo metering");
    EXPECT_EQ(i.clap_features,
              (std::vector<std::string>{"audio-effect", "analyzer", "stereo", "utility"}));
    // The manual field must equal the main one, and no support field is set.
    EXPECT_EQ(i.url, i.manual_url);
    EXPECT_FALSE(i.support_url);
    ASSERT_EQ(i.audio_io_layouts.size(), 3u);
    const auto& [sc, stereo, mono] =
        std::tie(i.audio_io_layouts[0], i.audio_io_layouts[1], i.audio_io_layouts[2]);
    EXPECT_EQ(sc.main_input_channels, 2u);
    EXPECT_EQ(sc.main_output_channels, 2u);
    EXPECT_EQ(sc.aux_input_ports, std::vector<std::uint32_t>{2});
    EXPECT_TRUE(sc.aux_output_ports.empty());
    EXPECT_EQ(stereo.main_input_channels, 2u);
    EXPECT_TRUE(stereo.aux_input_ports.empty());
    EXPECT_EQ(mono.main_input_channels, 1u);
    EXPECT_EQ(mono.main_output_channels, 1u);
}

// Exactly two entries, in order and ungrouped, each pointing at the member it names.
TEST(PluginParams, TableAndValues) {
    test::TempHome home;
    auto p = params_default();
    const auto table = p->parameter_table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].id, "absrc");
    EXPECT_EQ(table[0].param, &p->analyze);
    EXPECT_EQ(table[1].id, "reset");
    EXPECT_EQ(table[1].param, &p->reset);
    EXPECT_EQ(table[0].group, "");
    EXPECT_EQ(p->analyze.name(), "Analyze");
    EXPECT_EQ(p->analyze.variants(), (std::vector<std::string>{"Post (main)", "Pre (sidechain)"}));
    EXPECT_EQ(p->analyze.value(), 0);
    EXPECT_EQ(p->reset.name(), "Reset Measurement");
    EXPECT_FALSE(p->reset.value());
    p->analyze.set_normalized_value(1.0f);
    EXPECT_EQ(p->analyze.value(), 1);
    EXPECT_EQ(p->analyze.normalized_value(), 1.0f);
    p->analyze.set_normalized_value(0.2f);
    EXPECT_EQ(p->analyze.value(), 0);
    // 1100 by 740 is the default window size, and no size has been requested yet.
    EXPECT_EQ(p->editor_window->size(), (fw::WindowSize{1100, 740}));
    EXPECT_FALSE(p->editor_window->requested_size());
    EXPECT_EQ(p->instance, InstanceState{});
}

// params_default reads defaults.json from the temporary home's config folder, so the saved zoom of
// 1.5 becomes the new instance's.
TEST(PluginParams, InstanceStartsFromTheUsersDefaults) {
    test::TempHome home;
    std::filesystem::create_directories(home.config());
    std::ofstream(home.config() / "defaults.json") << R"({"ui_zoom": 1.5})";
    EXPECT_EQ(params_default()->instance.ui_zoom, 1.5f);
}

// Even an untouched object writes both keys; the editor state holds only the size.
TEST(PersistedFields, FreshObjectWritesBothKeys) {
    test::TempHome home;
    auto p = params_default();
    const auto fields = p->write_persisted_fields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields.at("editor-state"), R"({"size":[1100,740]})");
    EXPECT_EQ(fields.at("instance"), instance_state_to_compact_json(InstanceState{}));
}

// The window size and the instance pass unchanged through the persisted texts into a second
// object.
TEST(PersistedFields, RoundTripIntoAnotherObject) {
    test::TempHome home;
    auto a = params_default();
    a->editor_window->set_size({800, 600});
    a->instance.theme = "midnight";
    a->instance.ui_zoom = 1.25f;
    auto b = params_default();
    b->read_persisted_fields(a->write_persisted_fields());
    EXPECT_EQ(b->editor_window->size(), (fw::WindowSize{800, 600}));
    EXPECT_EQ(b->instance, a->instance);
}

// Each text is judged on its own. A one-element size and a null theme are refused and their values
// kept, and the unknown key does not stop the loop. In the second call the valid size applies
// while the instance text with trailing content is refused.
TEST(PersistedFields, BadTextsKeepTheCurrentValuesAndUnknownKeysAreSkipped) {
    test::TempHome home;
    auto p = params_default();
    p->instance.theme = "kept";
    p->read_persisted_fields({{"editor-state", R"({"size":[1100]})"},
                              {"foo", "anything"},
                              {"instance", R"({"theme": null})"}});
    EXPECT_EQ(p->editor_window->size(), kEditorDefaultSize);
    EXPECT_EQ(p->instance.theme, "kept");
    p->read_persisted_fields(
        {{"editor-state", R"({"size":[800,600]})"}, {"instance", R"({"v":2} trailing)"}});
    EXPECT_EQ(p->editor_window->size(), (fw::WindowSize{800, 600}));
    EXPECT_EQ(p->instance.theme, "kept");
}

// The editor state shares the same cell objects, checked by pointer equality, so the editor sees
// what the audio side stores. The second create_editor returns null because the first moved the
// state out.
TEST(PluginObject, DefaultsAndSecondEditorRequest) {
    test::TempHome home;
    PluginObject p = plugin_default();
    EXPECT_EQ(p.sample_rate->load(), 48000.0f);
    EXPECT_TRUE(std::isnan(p.play_position->load()));
    EXPECT_FALSE(p.reset_request->load());
    EXPECT_FALSE(p.monitor_mute->load());
    EXPECT_EQ(p.playback->buffer.load(), nullptr);
    EXPECT_FALSE(p.playback->playing.load());
    EXPECT_EQ(p.playback->position.load(), 0u);
    ASSERT_TRUE(p.editor_state);
    // The editor side shares the cells.
    EXPECT_EQ(p.editor_state->sample_rate, p.sample_rate);
    EXPECT_EQ(p.editor_state->monitor_mute, p.monitor_mute);
    EXPECT_EQ(p.editor_state->playback, p.playback);
    fw::TaskExecutor tasks;
    EXPECT_NE(create_editor(p, tasks), nullptr);
    EXPECT_FALSE(p.editor_state);
    EXPECT_EQ(create_editor(p, tasks), nullptr);
}

TEST(PluginObject, MonitorMuteSeededFromAudioPrefs) {
    test::TempHome home;
    std::filesystem::create_directories(home.config());
    std::ofstream(home.config() / "audio.json") << R"({"monitor_mute": true})";
    EXPECT_TRUE(plugin_default().monitor_mute->load());
}

// At 44100 Hz a snapshot is published every 882 frames. After 881 frames the reading is still the
// initial one, and one more frame publishes it. A peak of 0.5 reads about -6.02 dBFS (20 log10
// 0.5).
TEST(PluginObject, InitializeAt44100SetsTheCellAndTheSnapshotPeriod) {
    test::TempHome home;
    test::Rig rig;
    EXPECT_TRUE(plugin_initialize(rig.p, plugin_info().audio_io_layouts[0], {44100.0f, 1, 512}));
    EXPECT_EQ(rig.p.sample_rate->load(), 44100.0f);
    const MeterSnapshot initial = rig.editor.snapshot_reader.read();
    rig.shape(2, false, 881);
    for (auto& c : rig.main) c.assign(881, 0.5f);
    rig.run();
    EXPECT_EQ(rig.editor.snapshot_reader.read().sample_peak_left, initial.sample_peak_left);
    rig.shape(2, false, 1);
    for (auto& c : rig.main) c.assign(1, 0.5f);
    rig.run();
    EXPECT_NEAR(rig.editor.snapshot_reader.read().sample_peak_left, -6.02f, 0.01f);
}

// The file road refuses these rates; the live meter must not run at them
// either.
TEST(PluginObject, InitializeRefusesRatesTheFiltersCannotServe) {
    test::TempHome home;
    test::Rig rig;
    const auto& layout = plugin_info().audio_io_layouts[0];
    test::LogCapture log("ostrel_plugin");
    // Each refused rate, NaN included, must leave the published rate at its starting 48000.
    for (const float rate : {1.0f, 100.0f, 7999.0f, std::nanf("")}) {
        EXPECT_FALSE(plugin_initialize(rig.p, layout, {rate, 1, 512})) << rate;
        EXPECT_EQ(rig.p.sample_rate->load(), 48000.0f) << rate;
    }
    EXPECT_NE(log.text().find("error ostrel_plugin: unsupported sample rate: 100 Hz (the analysis "
                              "needs at least 8000 Hz)\n"),
              std::string::npos)
        << log.text();
    // 8000 Hz, the minimum named in the log text, is accepted and published.
    EXPECT_TRUE(plugin_initialize(rig.p, layout, {8000.0f, 1, 512}));
    EXPECT_EQ(rig.p.sample_rate->load(), 8000.0f);
}

// With no reader, 188 blocks of 512 push 96256 frames into a 65536-frame ring. The frames past a
// full ring are dropped, so the kept frames are numbered 0 to 65535.
TEST(PluginObject, RingKeepsTheFirst65536FramesWhenTheEditorStalls) {
    test::TempHome home;
    test::Rig rig;
    rig.shape(2, false, 512);
    std::uint32_t n = 0;
    for (int block = 0; block < 96000 / 512 + 1; ++block) {
        // Each frame carries its running index on both channels, so the drained ring shows which
        // frames survived.
        for (std::size_t i = 0; i < 512; ++i, ++n) {
            rig.main[0][i] = static_cast<float>(n);
            rig.main[1][i] = static_cast<float>(n);
        }
        rig.run();
    }
    const auto ring = rig.drain_ring();
    ASSERT_EQ(ring.size(), 65536u);
    EXPECT_EQ(ring.front()[0], 0.0f);
    EXPECT_EQ(ring.back()[0], 65535.0f);
}

}  // namespace
}  // namespace ostrel

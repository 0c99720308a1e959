/*
 * Drives the editor's per-frame update through test::EditorRig and checks what each frame leaves
 * behind. It covers how queued audio frames reach the drain buffer and sample history, when a
 * repaint is asked for, how the stored zoom is clamped, and how instance defaults are saved to
 * defaults.json on a throttled interval, on close and after failures. It also covers what panel
 * output does (the Reset button, target actions, size requests) and where the target store is read
 * from. Each case builds a fresh rig with its own temporary home. The helpers advance frames by
 * rig.dt and detect a write by the file appearing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "ostrel-core/atomic_file.hpp"
#include "ostrel-plugin/editor/defaults_save.hpp"
#include "ostrel-plugin/editor/editor_test_support.hpp"
#include "ostrel-plugin/editor/editor_update.hpp"
#include "ostrel-targets/test_targets.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Size = fw::WindowSize;

// Non-finite values used to spoil the stored zoom and waterfall floats.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Where the defaults saver writes, under the rig's temporary configuration directory.
fs::path defaults_file(const test::EditorRig& rig) { return rig.home.config() / "defaults.json"; }

// Runs frames until `seconds` have passed; false as soon as defaults.json
// exists (it was written).
bool no_write_for(test::EditorRig& rig, double seconds) {
    // Each pass is one frame of rig.dt, so with dt 0.125 a span of 10 * 0.125 s runs exactly 10
    // frames.
    for (double t = 0; t < seconds; t += rig.dt) {
        rig.frame();
        // Callers remove the file before this, so its existence can only mean a new write.
        if (fs::exists(defaults_file(rig))) return false;
    }
    return true;
}

// The first two frames bake the fonts and settle the layout.
void settle(test::EditorRig& rig) {
    rig.frame();
    rig.frame();
}

TEST(EditorUpdate, DrainsEveryWaitingFrameAndTheHistoryKeepsTheNewest) {
    // The counts cover no frames, a small batch, one more than the drain buffer reserves (so it
    // must grow), and a large batch where kept = min(n, kSampleHistoryFrames) decides what
    // survives.
    for (const std::size_t n :
         {std::size_t{0}, std::size_t{100}, kDrainReserveFrames + 1, std::size_t{20000}}) {
        SCOPED_TRACE(n);
        test::EditorRig rig;
        for (std::size_t i = 0; i < n; ++i) {
            // Frame i holds (i, -i), so a value read back from the history tells which pushed
            // frame it was; every push must succeed so that all n frames wait for the first frame.
            ASSERT_TRUE(rig.object->sample_producer.push({float(i), -float(i)}));
        }
        rig.frame();
        const EditorUiState& s = rig.state();
        EXPECT_EQ(s.drain_buffer.size(), n);
        const std::size_t kept = std::min(n, kSampleHistoryFrames);
        EXPECT_EQ(s.sample_history.filled, kept);
        if (kept > 0) {
            // Age 0 is the newest frame (value n - 1) and age kept - 1 the oldest kept, whose
            // right channel is -(n - kept); for n = 100 with room for all, that is frame 0.
            EXPECT_EQ(sample_history_at_age(s.sample_history, 0)[0], float(n - 1));
            EXPECT_EQ(sample_history_at_age(s.sample_history, kept - 1)[1], -float(n - kept));
        }
        EXPECT_EQ(s.modules.frames_seen, double(n));

        // The next frame hands the panels only its own frames: none.
        rig.frame();
        // s is a reference into the rig's state, so these checks see the second frame's values.
        EXPECT_TRUE(s.drain_buffer.empty());
        // Clearing keeps the allocation, so the capacity stays at least the reserve.
        EXPECT_GE(s.drain_buffer.capacity(), kDrainReserveFrames);
        EXPECT_EQ(s.sample_history.filled, kept);
        EXPECT_EQ(s.modules.frames_seen, double(n));
    }
}

TEST(EditorUpdate, WithoutAudioThePanelsGetTheSameSnapshotAgain) {
    test::EditorRig rig;
    MeterSnapshot published = initial_meter_snapshot();
    published.short_term = -23.0f;
    rig.object->snapshot_writer.publish(published);
    rig.frame();
    // Each update writes the snapshot's short-term loudness into the current
    // slot of the loudness history; with no frames the slot stays 0.
    LoudnessPoint& slot = rig.state().modules.loudness_history[0];
    // Spoiling the slot to -99 before each frame shows that every frame rewrites it from the
    // snapshot that is still published, since no new one arrives.
    for (int i = 0; i < 3; ++i) {
        slot.short_term = -99.0f;
        rig.frame();
        EXPECT_EQ(slot.short_term, -23.0f) << "frame " << i;
    }
}

TEST(EditorUpdate, NewAudioAsksForARepaint) {
    struct Case {
        const char* name;
        std::size_t frames;
        bool snapshot;
        bool repaint;
    };
    // A repaint_delay of 0 means an immediate repaint; only the case with neither frames nor a
    // changed snapshot must leave it nonzero.
    const Case cases[] = {
        {"nothing new", 0, false, false},
        {"frames", 64, false, true},
        {"a snapshot with new values", 0, true, true},
        {"both", 64, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorRig rig;
        // Settling first keeps the font baking and layout of the first two frames out of the
        // result.
        settle(rig);
        for (std::size_t i = 0; i < c.frames; ++i) rig.object->sample_producer.push({0.1f, 0.1f});
        MeterSnapshot changed = initial_meter_snapshot();
        // A momentary value other than the initial one makes the published snapshot a change of
        // values.
        changed.momentary = -30.0f;
        if (c.snapshot) rig.object->snapshot_writer.publish(changed);
        EXPECT_EQ(rig.frame().repaint_delay == 0.0, c.repaint);
    }
}

TEST(EditorUpdate, TheGuiZoomIsTheStoredZoomClamped) {
    // Each pair is the stored zoom and the GUI zoom expected from it: zero, negatives and
    // non-finite values give 1, 5 clamps to 2, 0.5 to 0.7, and 1.25 passes through.
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f}, {-1.0f, 1.0f}, {5.0f, 2.0f},   {0.5f, 0.7f},
        {kNaN, 1.0f}, {kInf, 1.0f},  {1.25f, 1.25f},
    };
    for (const auto& [stored, zoom] : cases) {
        SCOPED_TRACE(stored);
        test::EditorRig rig;
        rig.edit_instance([&](InstanceState& s) { s.ui_zoom = stored; });
        rig.frame();
        EXPECT_FLOAT_EQ(rig.ui->zoom, zoom);
    }
}

TEST(DefaultsSave, TheFirstFrameWritesTheDefaults) {
    test::EditorRig rig;
    ASSERT_FALSE(fs::exists(defaults_file(rig)));
    rig.frame();
    // The first write is the pretty JSON of the default state, and last_saved_instance records it
    // as saved.
    EXPECT_EQ(test::read_text(defaults_file(rig)), instance_state_to_pretty_json(InstanceState{}));
    EXPECT_TRUE(rig.state().last_saved_instance.has_value());
}

TEST(DefaultsSave, AnUnreadableFileIsKeptAsideBeforeTheFirstFrameReplacesIt) {
    // Each text is one the loader rejects; the first frame must copy it to the index-0 unreadable
    // path before writing the defaults over it.
    for (const char* text : {"{\"theme\": null}", "{\"v\": 2,", "\xEF\xBB\xBF{}"}) {
        SCOPED_TRACE(text);
        test::EditorRig rig([&](const test::TempHome& home) {
            test::write_text(home.config() / "defaults.json", text);
        });
        rig.frame();
        EXPECT_EQ(test::read_text(unreadable_copy_path(defaults_file(rig), 0)), text);
        // After the frame the file loads as the default state, so it was replaced.
        EXPECT_EQ(load_instance_defaults(), InstanceState{});
    }
}

TEST(DefaultsSave, ChangesWithinTheIntervalGiveOneWriteWhenItEnds) {
    test::EditorRig rig;
    // With dt 0.125 the save interval is a whole number of frames.
    rig.dt = 0.125;
    rig.frame();  // the first write
    // Removing the first write lets no_write_for see the next one.
    fs::remove(defaults_file(rig));
    rig.frame();
    // The change to "ember" comes within the interval and is overtaken by "slate" before it ends,
    // so only "slate" may be written.
    rig.edit_instance([](InstanceState& s) { s.theme = "ember"; });
    for (int i = 0; i < 4; ++i) rig.frame();
    rig.edit_instance([](InstanceState& s) { s.theme = "slate"; });
    // 2 s after the first write: 16 frames of 0.125 s.
    EXPECT_TRUE(no_write_for(rig, 10 * 0.125));
    // The 17th frame, 16 * 0.125 = 2 s after the first write, ends the interval and writes the
    // newest state once.
    rig.frame();
    ASSERT_TRUE(fs::exists(defaults_file(rig)));
    EXPECT_EQ(load_instance_defaults()->theme, "slate");

    fs::remove(defaults_file(rig));
    // With nothing changed, no write happens even after further intervals pass.
    EXPECT_TRUE(no_write_for(rig, 5.0));  // nothing changed since
    // A change after a quiet interval is written at once.
    rig.edit_instance([](InstanceState& s) { s.theme = "mono"; });
    rig.frame();
    EXPECT_EQ(load_instance_defaults()->theme, "mono");
}

TEST(DefaultsSave, AFailedSaveIsNotTakenAsSavedAndIsRetriedAtTheNextInterval) {
    test::EditorRig rig;
    rig.dt = 0.125;
    // A plain file where the configuration directory should be.
    test::write_text(rig.home.config(), "");
    rig.frame();
    // A failed save leaves last_saved_instance empty, so the state still counts as pending.
    EXPECT_FALSE(rig.state().last_saved_instance.has_value());
    fs::remove(rig.home.config());
    // The retry waits for the interval: frames 2 to 16 write nothing, and frame 17, 2 s after the
    // failed attempt, succeeds.
    EXPECT_TRUE(no_write_for(rig, 15 * 0.125));
    rig.frame();
    EXPECT_EQ(load_instance_defaults(), InstanceState{});
    EXPECT_TRUE(rig.state().last_saved_instance.has_value());
}

TEST(DefaultsSave, AFloatThatIsNotFiniteIsSavedAsItsDefaultAndOnlyOnce) {
    struct Case {
        const char* name;
        void (*spoil)(InstanceState&);
    };
    const Case cases[] = {
        {"ui_zoom inf", [](InstanceState& s) { s.ui_zoom = kInf; }},
        {"ui_zoom NaN", [](InstanceState& s) { s.ui_zoom = kNaN; }},
        {"waterfall zoom -inf", [](InstanceState& s) { s.waterfall.zoom = -kInf; }},
        {"waterfall angle NaN", [](InstanceState& s) { s.waterfall.angle = kNaN; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorRig rig;
        rig.dt = 0.125;
        rig.edit_instance([&](InstanceState& s) {
            s.theme = "solar";
            c.spoil(s);
        });
        rig.frame();
        InstanceState expected;
        expected.theme = "solar";
        EXPECT_EQ(load_instance_defaults(), expected);
        fs::remove(defaults_file(rig));
        // Six seconds with no write show that the spoiled state is not treated as a fresh change
        // at every interval.
        EXPECT_TRUE(no_write_for(rig, 6.0));
    }
}

TEST(DefaultsSave, IdenticalComparesFloatsByTheirBits) {
    InstanceState a, b;
    // Bitwise comparison makes a NaN equal to itself, while negating it flips the sign bit and
    // makes the two differ.
    a.ui_zoom = b.ui_zoom = kNaN;
    EXPECT_TRUE(instance_states_identical(a, b));
    b.ui_zoom = -kNaN;
    EXPECT_FALSE(instance_states_identical(a, b));
    b = a;
    // Fields outside the top level, such as the waterfall projector and the layout columns, are
    // compared too.
    b.waterfall.projector = 0.25f;
    EXPECT_FALSE(instance_states_identical(a, b));
    b = a;
    b.layout.columns = 3;
    EXPECT_FALSE(instance_states_identical(a, b));
}

TEST(DefaultsSave, APendingChangeIsWrittenWhenTheEditorCloses) {
    test::EditorRig rig;
    rig.frame();
    rig.edit_instance([](InstanceState& s) { s.theme = "midnight"; });
    rig.frame();  // well within the interval
    // Within the interval the file still holds the first frame's default theme.
    EXPECT_EQ(load_instance_defaults()->theme, "aurora");
    write_pending_defaults(rig.state(), *rig.object->params);
    EXPECT_EQ(load_instance_defaults()->theme, "midnight");
    // Nothing is pending any more.
    fs::remove(defaults_file(rig));
    // A second call with nothing pending must not write, which the removed file shows.
    write_pending_defaults(rig.state(), *rig.object->params);
    EXPECT_FALSE(fs::exists(defaults_file(rig)));
}

// From inside an Xlib handler the writer may run on the thread that is in
// the editor's callback, holding its lock.
TEST(DefaultsSave, TheWriterInsideTheEditorsCallbackWritesNothingAndReturns) {
    const test::TempHome home;
    PluginObject object = plugin_default();
    const auto shared = std::make_shared<EditorShared>(std::move(*object.editor_state));
    // The writer holds the shared editor state and the params, so it can be called without a rig.
    const PendingDefaultsWriter write = make_pending_defaults_writer(shared, object.params);
    {
        // While this lock is held the thread counts as inside the editor's callback, and the
        // writer must return without writing instead of blocking.
        const EditorCallbackLock in_callback(*shared);
        write();
    }
    EXPECT_FALSE(fs::exists(home.config() / "defaults.json"));
    // Once the lock is released, the same writer does write.
    write();
    EXPECT_TRUE(fs::exists(home.config() / "defaults.json"));
}

TEST(PanelOutput, ResetFromTheTopBarSetsTheCellAndClearsTheHistoriesInTheSameFrame) {
    test::EditorRig rig;
    // 3000 frames give the waveform history something to clear.
    for (int i = 0; i < 3000; ++i) rig.object->sample_producer.push({0.5f, -0.5f});
    settle(rig);
    ASSERT_GT(rig.state().modules.wave_filled, 0u);

    // The text log captures this frame's drawn text, so the Reset button's rectangle can be found
    // by its label and origin.
    TextLog log;
    text_log_install(&log);
    rig.frame();
    text_log_install(nullptr);
    const auto reset = std::find_if(
        log.entries.begin(), log.entries.end(),
        [](const LoggedText& t) { return t.text == "Reset" && t.origin == TextOrigin::Button; });
    ASSERT_NE(reset, log.entries.end());
    const ImVec2 at = reset->rect.GetCenter();
    // The pointer first hovers the button; the press alone requests nothing, and the release both
    // sets the request and empties the waveform history and frame count within that frame.
    rig.frame({EvPointerMoved{at}});
    rig.frame({EvPointerButton{at, PointerButton::Primary, true, {}}});
    EXPECT_FALSE(rig.state().reset_request->load());
    rig.frame({EvPointerButton{at, PointerButton::Primary, false, {}}});
    EXPECT_TRUE(rig.state().reset_request->load());
    EXPECT_EQ(rig.state().modules.wave_filled, 0u);
    EXPECT_EQ(rig.state().modules.frames_seen, 0.0);
}

TEST(PanelOutput, TargetActionsGoToTheStoreAndTheListIsRebuiltEvenAfterAFailure) {
    const ReferenceTarget mine = test::user_ceiling_target();
    struct Case {
        const char* name;
        std::vector<TargetAction> actions;
        std::optional<std::string> toast;
        std::size_t listed;
    };
    // The exact message the store gives for editing a built-in target.
    const std::string refused = "builtin target 'spotify' is immutable — duplicate it to edit";
    // The listed counts are the 17 built-ins plus the user target when it is upserted; a refused
    // delete leaves 17. Later actions still run after a failure, and the last failure's message is
    // the one shown.
    const Case cases[] = {
        {"upsert", {{TargetAction::Upsert{mine}}}, std::nullopt, 18},
        {"delete a built-in", {{TargetAction::Delete{"spotify"}}}, refused, 17},
        {"the others still run",
         {{TargetAction::Delete{"spotify"}}, {TargetAction::Upsert{mine}}},
         refused,
         18},
        {"a later failure overwrites",
         {{TargetAction::Delete{"spotify"}}, {TargetAction::Delete{"nope"}}},
         "no target with id 'nope'",
         17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorRig rig;
        EditorUiState& s = rig.state();
        // Emptying the list first shows that carry_out_panel_output rebuilds it from the store,
        // failure or not.
        s.targets.clear();
        carry_out_panel_output(s, PanelOutput{c.actions, std::nullopt, false}, rig.shared());
        EXPECT_EQ(s.targets.size(), c.listed);
        EXPECT_EQ(s.targets.size(), s.target_store.builtins.size() + s.target_store.users.size());
        if (c.toast) {
            ASSERT_TRUE(s.toast.has_value());
            EXPECT_EQ(s.toast->text, "target save failed: " + *c.toast);
            // The toast carries a fixed prefix and lasts 6 seconds.
            EXPECT_EQ(s.toast->seconds_remaining, 6.0f);
        } else {
            EXPECT_FALSE(s.toast.has_value());
        }
    }
}

TEST(PanelOutput, ASizeRequestIsPassedOnUnclamped) {
    test::EditorRig rig;
    // 300×200 is below the 420×360 minimum that the resize tests show, yet both the pending size
    // and the window's requested size receive it unchanged.
    carry_out_panel_output(rig.state(), PanelOutput{{}, SizeRequest{300, 200}, false},
                           rig.shared());
    EXPECT_EQ(pending_size_get(rig.pending), (Size{300, 200}));
    EXPECT_EQ(rig.object->params->editor_window->requested_size(), (Size{300, 200}));
    // The request's false flag must not trigger a reset.
    EXPECT_FALSE(rig.state().reset_request->load());
}

TEST(EditorState, TheTargetStoreIsReadFromTheConfigurationDirectory) {
    test::EditorRig rig([](const test::TempHome& home) {
        // A targets file with an empty preset list loads without error and leaves only the 17
        // built-ins.
        test::write_text(home.config() / "targets.json", "{\"version\": 1, \"presets\": []}");
    });
    EXPECT_EQ(rig.state().target_store.path, rig.home.config() / "targets.json");
    EXPECT_FALSE(rig.state().target_store.load_error.has_value());
    EXPECT_EQ(rig.state().targets.size(), 17u);
    EXPECT_GE(rig.state().drain_buffer.capacity(), kDrainReserveFrames);
    // Without a configuration directory: in the current directory.
    EXPECT_EQ(targets_file_path(std::nullopt), fs::path("targets.json"));
}

}  // namespace
}  // namespace ostrel

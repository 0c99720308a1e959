// The file road's state machine driven through headless GUI passes of the
// file controls: real workers on audio files made here, the row's texts read
// back from what the pass drew, buttons pressed where they landed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>
#include <variant>

#include "ostrel-plugin/editor/editor_test_support.hpp"
#include "ostrel-plugin/file-road/file_controls.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "tests/support/float_wav.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Row = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// A sine made with sox; `seconds` long at `rate`, mono.
fs::path make_tone(const fs::path& dir, const std::string& name, double seconds, int rate) {
    // sox: -n is a null input so synth makes the whole tone, -D turns dithering off, and the
    // result is 16-bit mono at `rate`.
    const fs::path p = dir / name;
    const std::string cmd = "sox -D -n -r " + std::to_string(rate) + " -c 1 -b 16 '" + p.string() +
                            "' synth " + std::to_string(seconds) + " sine 440 gain -12";
    // A failed sox run is reported but the path is still returned, so the tests that use it fail
    // later on a missing file.
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "sox failed: " << cmd;
    return p;
}

// Sets the global flag for as long as the object lives, so every FileControls test starts in
// standalone mode and ends with it off even if a test changed it.
struct StandaloneScope {
    StandaloneScope() { standalone_mode = true; }
    ~StandaloneScope() { standalone_mode = false; }
};

// The file controls alone in a window, pass by pass.
struct ControlsRig {
    test::EditorRig rig;
    // Replaced on each frame, so every query below sees only the newest pass.
    std::vector<LoggedText> drawn;  // the texts of the last pass

    EditorUiState& state() { return rig.state(); }

    void frame(std::vector<GuiEvent> events = {}) {
        // The log is installed only around the pass, so texts from other passes never mix in.
        TextLog log;
        text_log_install(&log);
        GuiInput input;
        input.events = std::move(events);
        input.screen_size = test::kDefaultScreen;
        input.predicted_dt = static_cast<float>(rig.dt);
        // The clock moves by `dt` each pass; toast ageing in the cancel test depends on this.
        input.time = (rig.time += rig.dt);
        ui_run_pass(*rig.ui, std::move(input), [&](UiContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(test::kDefaultScreen);
            ImGui::Begin("file-row", nullptr, ImGuiWindowFlags_NoDecoration);
            file_controls(state(), *rig.object->params, file_controls_widths(state()),
                          test::kDefaultScreen.x);
            ImGui::End();
        });
        text_log_install(nullptr);
        drawn = std::move(log.entries);
    }

    // The row's texts without the hover texts.
    Row row() const {
        Row r;
        for (const LoggedText& t : drawn) r.push_back(t.text);
        return r;
    }
    // Exact matches only, hover texts included.
    bool shows(const std::string& text) const {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const LoggedText& t) { return t.text == text; });
    }

    // Presses and releases the button with this text where it was drawn.
    void click(const std::string& label) {
        const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const LoggedText& t) {
            return t.text == label && t.origin == TextOrigin::Button;
        });
        // ASSERT inside a void helper returns from click only; the test goes on unless it checks
        // for failure itself.
        ASSERT_NE(it, drawn.end()) << "no button " << label;
        const ImVec2 at = it->rect.GetCenter();
        // Four passes: hover, press, release, then move away, so the next row() holds no hover
        // text.
        frame({EvPointerMoved{at}});
        frame({EvPointerButton{at, PointerButton::Primary, true, {}}});
        frame({EvPointerButton{at, PointerButton::Primary, false, {}}});
        frame({EvPointerMoved{ImVec2(2, test::kDefaultScreen.y - 2)}});  // away: no hover text
    }

    // Frames until `done` holds; false after 20 s.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool frames_until_shown(const std::string& text) {
        return frames_until([&] { return shows(text); });
    }

    // What the dialog thread would send.
    Sender<DialogChoice> open_dialog() {
        auto [tx, rx] = channel_new<DialogChoice>();
        state().file_dialog_rx = std::move(rx);
        return std::move(tx);
    }
};

class FileControls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The tones are made once for the suite and shared by its tests.
        dir_ = new test::TempDir;
        short_tone_ = make_tone(dir_->path(), "short.wav", 187.5, 8000);
        // 1800 s at 8000 Hz gives 14,400,000 frames, long enough that analysis and decode are
        // still running when a test presses ×; the name's 0xFF byte is not valid UTF-8.
        long_tone_ = make_tone(dir_->path(), "long\xff.wav", 1800, 8000);
    }
    static void TearDownTestSuite() { delete dir_; }
    StandaloneScope standalone_;
    static inline test::TempDir* dir_ = nullptr;
    static inline fs::path short_tone_, long_tone_;
};

TEST_F(FileControls, TheRowFollowsTheStateMachine) {
    ControlsRig c;
    // Playback decodes at this rate, so frame counts below are seconds times 8000.
    c.state().sample_rate->store(8000.0f);
    c.frame();
    EXPECT_THAT(c.row(), ElementsAre("Load file…"));  // idle

    auto tx = c.open_dialog();
    c.frame();
    EXPECT_THAT(c.row(), ElementsAre("choosing file…"));
    tx.send({DialogChoice::Chosen{short_tone_.string()}});
    c.frame();
    EXPECT_TRUE(c.state().pending_analysis.has_value());    // analysing: the bar and "×"
    // 187.5 s rounds half up to 188 s, which is 3:08.
    ASSERT_TRUE(c.frames_until_shown("short.wav · 3:08"));  // 187.5 s rounds up
    EXPECT_THAT(c.row(), ElementsAre("short.wav · 3:08", "Play", "SVG", "PNG", "×"));
    EXPECT_EQ(c.state().loaded_source_path, short_tone_.string());

    c.click("Play");
    ASSERT_TRUE(c.frames_until_shown("Pause"));  // ready and playing by itself
    PlaybackState& playback = *c.state().playback;
    EXPECT_TRUE(playback.playing.load());
    // 187.5 × 8000 = 1,500,000 frames: the whole track at the stored rate.
    EXPECT_EQ(playback.buffer.load()->frames.size(), 187.5 * 8000);
    EXPECT_THAT(c.row(),
                ElementsAre("short.wav · 3:08", "Pause", "Stop", "0:00.0", "SVG", "PNG", "×"));

    // The audio side moves on; "Pause" and "Play" resume there.
    playback.position.store(42400);
    c.click("Pause");
    EXPECT_FALSE(playback.playing.load());
    EXPECT_TRUE(c.shows("0:05.3"));
    c.click("Play");
    EXPECT_TRUE(playback.playing.load());
    // Play resumes from where the audio side was, not from 0.
    EXPECT_EQ(playback.position.load(), 42400u);
    c.click("Stop");
    EXPECT_FALSE(playback.playing.load());
    EXPECT_TRUE(c.shows("0:00.0"));

    // × empties the row, the analysis, the buffer and the path together.
    c.click("×");
    EXPECT_THAT(c.row(), ElementsAre("Load file…"));
    EXPECT_EQ(c.state().loaded_analysis, nullptr);
    EXPECT_EQ(playback.buffer.load(), nullptr);
    EXPECT_THAT(c.state().loaded_source_path, IsEmpty());
}

TEST_F(FileControls, DialogEndingsAndFailuresGoBackToIdle) {
    struct Case {
        const char* name;
        // In the "closed" case the sender is dropped unsent, so the receiver sees Closed.
        std::optional<DialogChoice> choice;  // none: the sender goes without a word
        std::optional<std::string> toast;
    };
    const Case cases[] = {
        {"dismissed", DialogChoice{DialogChoice::Dismissed{}}, std::nullopt},
        {"closed", std::nullopt, std::nullopt},
        {"no bus", DialogChoice{DialogChoice::Failed{"no session bus: x"}},
         "file dialog failed: no session bus: x"},
        {"missing file", DialogChoice{DialogChoice::Chosen{"/nonexistent/a.wav"}},
         "analysis failed: could not open file: No such file or directory"},
        {"not audio", DialogChoice{DialogChoice::Chosen{"/etc/hostname"}},
         "analysis failed: unsupported or corrupt file: "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlsRig c;
        {
            // The braces end the sender before any pass, so the closed case reads as closed, not
            // pending.
            auto tx = c.open_dialog();
            if (k.choice) tx.send(*k.choice);
        }
        ASSERT_TRUE(c.frames_until_shown("Load file…"));
        if (k.toast) {
            ASSERT_TRUE(c.state().toast.has_value());
            EXPECT_THAT(c.state().toast->text, HasSubstr(*k.toast));
            // A toast is also drawn in the row.
            EXPECT_TRUE(c.shows(c.state().toast->text));
        } else {
            EXPECT_FALSE(c.state().toast.has_value());
            EXPECT_THAT(c.row(), ElementsAre("Load file…"));
        }
    }
}

TEST_F(FileControls, CancellingTheAnalysisShowsWhyForSixSeconds) {
    ControlsRig c;
    // The long tone keeps the analysis running long enough for × to interrupt it.
    c.open_dialog().send({DialogChoice::Chosen{long_tone_.string()}});
    c.frame();
    c.frame();
    ASSERT_TRUE(c.state().pending_analysis.has_value());
    // The × button is there while analysing.
    ASSERT_TRUE(c.shows("×"));
    c.click("×");
    ASSERT_TRUE(c.frames_until_shown("Load file…"));
    const std::string why = "analysis failed: analysis cancelled";
    EXPECT_THAT(c.row(), ElementsAre("Load file…", why));
    EXPECT_EQ(c.state().loaded_analysis, nullptr);

    // The message ages by each frame's time step and goes at 0.
    c.rig.dt = 1.0;
    // The toast's six seconds, less what the earlier passes used, leave under one second after
    // five one-second passes; the two passes after that take it to 0 and drop it.
    for (int i = 0; i < 5; ++i) c.frame();
    EXPECT_TRUE(c.shows(why));
    c.frame();
    c.frame();
    EXPECT_FALSE(c.shows(why));
    EXPECT_FALSE(c.state().toast.has_value());
}

TEST_F(FileControls, ARawPathThatIsNotUtf8IsDecodedAndClosingWhilePreparingCancels) {
    ControlsRig c;
    c.state().sample_rate->store(8000.0f);
    c.open_dialog().send({DialogChoice::Chosen{long_tone_.string()}});
    // Analysis opens the raw path, while the name shown has the invalid byte replaced.
    ASSERT_TRUE(c.frames_until([&] { return c.state().loaded_analysis != nullptr; }));
    EXPECT_EQ(c.state().loaded_analysis->name, "long\xEF\xBF\xBD.wav");  // shown lossily
    EXPECT_EQ(c.state().loaded_source_path, long_tone_.string());        // opened as it is

    c.click("Play");
    ASSERT_TRUE(c.state().decode_job.has_value());
    // The worker may already have moved past 0% by the time the row is drawn, so any "preparing…"
    // text in second place passes.
    EXPECT_TRUE(c.shows("preparing… 0%") || c.row()[1].starts_with("preparing… "));
    // Kept so the flag can still be read after × has dropped the job.
    const auto cancel = c.state().decode_job->cancel;
    c.click("×");
    EXPECT_TRUE(cancel->load());
    EXPECT_FALSE(c.state().decode_job.has_value());
    EXPECT_THAT(c.row(), ElementsAre("Load file…"));
    // Nothing arrives later, and the stopped worker is gone.
    ASSERT_TRUE(c.frames_until([&] { return c.state().file_workers.running() == 0; }));
    EXPECT_EQ(c.state().playback->buffer.load(), nullptr);

    // A later file starts clean and plays from its raw path.
    c.open_dialog().send({DialogChoice::Chosen{long_tone_.string()}});
    ASSERT_TRUE(c.frames_until([&] { return c.state().loaded_analysis != nullptr; }));
    c.frame();
    c.click("Play");
    ASSERT_TRUE(c.frames_until_shown("Pause"));
    // 1800 × 8000 = 14,400,000 frames, so the second decode ran to its end.
    EXPECT_EQ(c.state().playback->buffer.load()->frames.size(), 1800u * 8000u);
    EXPECT_FALSE(c.state().toast.has_value());
}

TEST_F(FileControls, TheEditorGoingAwayStopsAndWaitsForItsWorkers) {
    // Shared with the worker, so these outlive the rig's state and can be read after it is gone.
    std::shared_ptr<CancelFlag> cancel;
    std::shared_ptr<AnalysisSlot> slot;
    {
        ControlsRig c;
        c.open_dialog().send({DialogChoice::Chosen{long_tone_.string()}});
        c.frame();
        ASSERT_TRUE(c.state().pending_analysis.has_value());
        cancel = c.state().pending_analysis->cancel;
        slot = c.state().pending_analysis->slot;
        // The dialog's choice started exactly one worker.
        ASSERT_EQ(c.state().file_workers.running(), 1u);
    }
    // The worker was told to stop and had left its outcome when the state went.
    EXPECT_TRUE(cancel->load());
    // Read straight after the rig is destroyed, with no waiting: the outcome is already there only
    // if the state's teardown waited for the worker.
    const AnalysisOutcome outcome = analysis_take(*slot);
    const auto* failed = std::get_if<AnalysisOutcome::Failed>(&outcome.value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, "analysis cancelled");
}

TEST_F(FileControls, ADecodeFailureLeavesTheFileLoadedWithAMessage) {
    ControlsRig c;
    const fs::path copy = dir_->path() / "gone.wav";
    // A copy, because the file is deleted between analysis and playback.
    fs::copy_file(short_tone_, copy, fs::copy_options::overwrite_existing);
    c.open_dialog().send({DialogChoice::Chosen{copy.string()}});
    ASSERT_TRUE(c.frames_until([&] { return c.state().loaded_analysis != nullptr; }));
    c.frame();
    fs::remove(copy);
    c.click("Play");
    // Play comes back once the decode has failed.
    ASSERT_TRUE(c.frames_until_shown("Play"));
    ASSERT_TRUE(c.state().toast.has_value());
    EXPECT_EQ(c.state().toast->text,
              "playback decode failed: could not open file: No such file or directory");
    // A failed decode leaves the loaded analysis in place.
    EXPECT_NE(c.state().loaded_analysis, nullptr);
    EXPECT_EQ(c.state().playback->buffer.load(), nullptr);
}

// Runs `body` in a child process and returns its exit status, or 100 plus
// the signal that ended it.
int in_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    // _exit skips the child's atexit handlers and static destructors, so only the parent's test
    // run reports.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // 100 plus the signal keeps ended-by-signal apart from the small exit codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The address space the process holds, in bytes.
rlim_t address_space() {
    // The first field of /proc/self/statm is the total program size in pages.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// As `prlimit --as` does to the program: the track's 115 MB of frames do
// not fit in what is left, and the file stays loaded with its figures.
TEST_F(FileControls, ATrackTooLongForTheMemoryAtHandSaysSoAndThePlayButtonComesBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators need more address space than a limit leaves";
#endif
    // Run in a child so the address-space limit never touches the test process.
    const int status = in_child([&] {
        ControlsRig c;
        c.state().sample_rate->store(8000.0f);
        c.open_dialog().send({DialogChoice::Chosen{long_tone_.string()}});
        // Each failed check returns its own code, 2 to 9, so a nonzero status names the step that
        // failed.
        if (!c.frames_until([&] { return c.state().loaded_analysis != nullptr; })) return 2;
        c.frame();
        const std::shared_ptr<const FileAnalysis> analysis = c.state().loaded_analysis;
        // 64 << 20 is 67,108,864 bytes of headroom above what is mapped now, too little for the
        // decoded long tone.
        const rlim_t room = address_space() + (64 << 20);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        c.click("Play");
        // Waits until the job is gone and Play is drawn again, as a failed decode leaves it.
        if (!c.frames_until([&] { return !c.state().decode_job && c.shows("Play"); })) return 4;
        const std::string want =
            "playback decode failed: the file is too long to play in the memory at hand";
        if (!c.state().toast || c.state().toast->text != want || !c.shows(want)) return 5;
        // The same analysis object, not a reloaded one.
        if (c.state().loaded_analysis != analysis) return 6;
        if (c.state().playback->buffer.load() != nullptr) return 7;
        if (c.state().playback->playing.load()) return 8;
        // Play is a working button again: it starts another decode.
        c.click("Play");
        return c.state().decode_job ? 0 : 9;
    });
    EXPECT_EQ(status, 0);
}

// Standalone mode is cleared after the fixture set it, and its destructor clears it again.
TEST_F(FileControls, OutsideTheStandaloneAppTheRowHoldsOnlyMessages) {
    ControlsRig c;
    standalone_mode = false;
    c.frame();
    EXPECT_THAT(c.row(), IsEmpty());
    // A toast is still drawn in an empty row.
    c.state().toast = Toast{"target save failed: x", 6};
    c.frame();
    EXPECT_THAT(c.row(), ElementsAre("target save failed: x"));
}

TEST_F(FileControls, LoadFileWithoutASessionBusSaysSoAndTheEditorRunsOn) {
    ControlsRig c;
    // The bus address points at a socket that does not exist, so the dialog thread's bus lookup
    // fails and it sends a Failed choice.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    c.frame();
    c.click("Load file…");
    ASSERT_TRUE(c.frames_until_shown("Load file…"));
    // Cleared before any assertion can return early.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(c.state().toast.has_value());
    EXPECT_THAT(c.state().toast->text, HasSubstr("file dialog failed: no session bus: "));
}

// The analysis logs what Track Info notes beside the figures: samples that
// were not numbers, and channels it did not measure.
TEST(AnalysisJob, LogsWhatTheFiguresLeaveOut) {
    struct Case {
        const char* file;
        std::size_t channels;
        bool spoilt;  // two samples are not numbers
        const char* line;
    };
    const Case cases[] = {
        {"spoilt.wav", 1, true, "2 samples were not numbers and were read as silence"},
        {"surround.wav", 6, false, "channels 1–2 of 6 measured"},
        {"stereo.wav", 2, false, nullptr},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = (dir.path() / c.file).string();
        // 48000 frames per channel: one second at 48000 Hz.
        std::vector<float> samples(48000 * c.channels, 0.25f);
        if (c.spoilt) {
            // A NaN and a negative infinity: two non-finite samples, each counted once.
            samples[10] = std::numeric_limits<float>::quiet_NaN();
            samples[20] = -std::numeric_limits<float>::infinity();
        }
        test::write_float_wav(path, samples, static_cast<std::uint32_t>(c.channels), 48000);
        // Captures only the "file_road" target, so the expected text is exactly the warnings the
        // job logs.
        test::LogCapture log("file_road");
        Progress progress{0};
        CancelFlag cancel{false};
        AnalysisSlot slot;
        // Run on this thread to its end, so the slot holds the outcome once it returns.
        analysis_job(path, cancel, progress, slot);
        const AnalysisOutcome outcome = analysis_take(slot);
        const auto* done = std::get_if<AnalysisOutcome::Done>(&outcome.value);
        ASSERT_NE(done, nullptr) << c.file;
        EXPECT_EQ(done->analysis.non_finite_samples, c.spoilt ? 2u : 0u) << c.file;
        // Each case logs at most one line; the stereo file logs nothing.
        EXPECT_EQ(log.text(), c.line ? "warning file_road: " + path + ": " + c.line + "\n" : "");
    }
}

TEST(FileControlTexts, DurationsAndPositions) {
    EXPECT_EQ(duration_text(187.5), "3:08");
    // 187.4 s rounds down to 187 s, which is 3:07.
    EXPECT_EQ(duration_text(187.4), "3:07");
    // 59.5 s rounds to 60 s and carries into the minutes.
    EXPECT_EQ(duration_text(59.5), "1:00");
    EXPECT_EQ(duration_text(0), "0:00");
    // 254400 / 48000 = 5.3 s.
    EXPECT_EQ(position_text(254400, 48000), "0:05.3");
    EXPECT_EQ(position_text(0, 48000), "0:00.0");
    // 48000 × 161 frames is 161 s, which is 2:41.0.
    EXPECT_EQ(position_text(48000 * 161, 48000), "2:41.0");
    // 2,879,999 / 48000 = 59.99998 s, which is shown as 1:00.0 and not as 0:60.0.
    EXPECT_EQ(position_text(48000 * 60 - 1, 48000), "1:00.0");  // 59.99998 rounds up
    // With a rate of 1, 100 frames are 100 s, which is 1:40.0.
    EXPECT_EQ(position_text(100, 0), "1:40.0");                 // a rate of 0 counts as 1
}

}  // namespace
}  // namespace ostrel

// The file road end to end: the real `ostrel --backend jack` under Xvfb with
// a private session bus and a fake desktop portal of our own (fake_portal.py)
// that answers the open-file dialog with audio files made here. What the row
// and the panels show is read from the program's text dump, clicks go
// through xdotool, and a JACK recorder of our own takes what the program
// plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

#include "tests/e2e/live_editor.hpp"
#include "tests/e2e/window_close.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A click that was taken shows its effect within a frame or two; one that
// shows nothing in this many dumps was lost.
constexpr int kClickEffectDumps = 5;

std::vector<float> read_floats(const fs::path& p) {
    const std::string bytes = test::read_text(p);
    std::vector<float> v(bytes.size() / sizeof(float));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
    return v;
}

void run_or_fail(const std::vector<std::string>& argv) {
    const ToolRun r = run_tool(argv, std::chrono::seconds(120));
    ASSERT_EQ(r.status, 0) << argv[0] << " failed: " << r.output;
}

// The row lies in the bottom bar: the lowest 40 pixels of the window.
const ScreenText* in_row(const ScreenTexts& t, const std::string& text) {
    for (const ScreenText* s : t.all(text))
        if (s->rect.y0 > 1500 - 40 * t.pixels_per_point) return s;
    return nullptr;
}
bool row_shows(const ScreenTexts& t, const std::string& text) { return in_row(t, text); }
bool shows_starting(const ScreenTexts& t, const std::string& prefix) {
    return std::any_of(t.texts.begin(), t.texts.end(),
                       [&](const ScreenText& s) { return s.text.starts_with(prefix); });
}

// Where `pattern` (interleaved frames) first lies in `recording`, or -1.
long find_run(const std::vector<float>& recording, const float* pattern, std::size_t n) {
    if (recording.size() < n) return -1;
    for (std::size_t i = 0; i + n <= recording.size(); i += 2)
        if (std::equal(pattern, pattern + n, recording.begin() + long(i))) return long(i);
    return -1;
}

class FileE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        server_ = new JackServer(dir_->path());
        const fs::path d = dir_->path();
        // Left 440 Hz, right 660 Hz, both at -6 dBFS: the channels can be told apart.
        tone_ = d / "tone.wav";
        run_or_fail({"sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", tone_.string(),
                     "synth", "4", "sine", "440", "sine", "660", "gain", "-6"});
        run_or_fail({"sox", tone_.string(), "-t", "f32", (d / "tone.f32").string()});
        latin1_ = d / "t\xe9st.wav";
        fs::copy_file(tone_, latin1_);
        long_ = d / "ten-minutes.wav";
        run_or_fail({"sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", long_.string(),
                     "synth", "600", "pinknoise", "gain", "-20"});
        // Long enough that its analysis outlasts several text dumps also
        // while other suites keep the machine busy.
        forty_ = d / "forty-minutes.wav";
        run_or_fail({"sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", forty_.string(),
                     "synth", "2400", "sine", "1000", "gain", "-20"});
    }
    static void TearDownTestSuite() {
        delete server_;
        delete dir_;
    }

    void SetUp() override {
        home_ = dir_->path() / ("case-" + std::to_string(++serial_));
        fs::create_directories(home_);
        editor_ = std::make_unique<LiveEditor>(*server_, home_, serial_);
    }
    void TearDown() override {
        if (HasFailure()) {
            std::fprintf(stderr, "ostrel said:\n%s\n", editor_->program_output().c_str());
            if (portal_) std::fprintf(stderr, "the portal said:\n%s\n", portal_->output().c_str());
        }
        editor_.reset();
        recorder_.reset();
        portal_.reset();
        bus_.reset();
    }

    // A private session bus and the fake portal on it.
    void start_bus() {
        const fs::path socket = home_ / "bus";
        bus_address_ = "unix:path=" + socket.string();
        bus_ = std::make_unique<SupervisedChild>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=" + bus_address_},
            environment_with({}), home_ / "dbus.log");
        ASSERT_TRUE(wait_until("the session bus's socket", 30s, [&] { return fs::exists(socket); }))
            << bus_->output();
        start_portal();
    }
    void start_portal() {
        answer("cancel");
        portal_ = std::make_unique<SupervisedChild>(
            std::vector<std::string>{"/usr/bin/python3", OSTREL_FAKE_PORTAL, "--answer",
                                     (home_ / "answer").string(), "--log",
                                     (home_ / "portal-calls.log").string()},
            environment_with({{"DBUS_SESSION_BUS_ADDRESS", bus_address_}}), home_ / "portal.log");
        ASSERT_TRUE(wait_until("the portal to say \"ready\"", 30s, [&] {
            return portal_->output().find("ready") != std::string::npos;
        })) << portal_->output();
    }
    // What the portal does on the next OpenFile.
    void answer(const std::string& text) { std::ofstream(home_ / "answer") << text; }

    void start_recorder() {
        recorder_ = std::make_unique<SupervisedChild>(
            std::vector<std::string>{OSTREL_RECORDER_BINARY, "--server", server_->name(), "--name",
                                     "rec", "--out", recording().string()},
            environment_with({}), home_ / "recorder.log");
        ASSERT_TRUE(wait_until("the recorder to say \"ready\"", 30s, [&] {
            return recorder_->output().find("ready") != std::string::npos;
        })) << recorder_->output();
    }
    fs::path recording() const { return home_ / "recording.f32"; }

    void start(const std::map<std::string, std::string>& env) {
        LiveEditorOptions options;
        options.program_environment = env;
        options.program_arguments = {"--connect-jack-outputs", "rec:in_1,rec:in_2"};
        const auto failure = editor_->start(options);
        ASSERT_FALSE(failure) << *failure;
    }

    std::optional<ScreenTexts> when(const std::function<bool(const ScreenTexts&)>& done,
                                    std::chrono::milliseconds limit = 30s) {
        return editor_->texts_when(done, limit);
    }
    // Clicks the row's button with this text once it is on screen, and again
    // while it has not had its effect within a few dumps (on the loaded
    // machine a click can be lost, or land where a button was a frame
    // before).
    void click(const std::string& label) {
        const auto done = click_effect(label);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto t = when([&](const ScreenTexts& t) { return row_shows(t, label); });
            ASSERT_TRUE(t) << "no \"" << label << "\" in the row: " << row_of(editor_->texts());
            const ScreenText* s = in_row(*t, label);
            const int x = int(s->rect.cx()), y = int(s->rect.cy());
            // Hovered in frames first; a move onto the point the pointer is
            // at already would wait for ever.
            ASSERT_TRUE(pointer_move(x - 2, y));
            ASSERT_TRUE(editor_->dumps_pass());
            ASSERT_TRUE(pointer_click(x, y));
            // Away from the row again once frames have seen the release on
            // the button, so that no hover text covers it.
            ASSERT_TRUE(editor_->dumps_pass());
            pointer_move(800, 400);
            if (editor_->texts_within(kClickEffectDumps, done)) return;
        }
        ADD_FAILURE() << "clicking \"" << label << "\" had no effect: " << row_of(editor_->texts());
    }
    // What the row shows once a click on `label` has landed.
    static std::function<bool(const ScreenTexts&)> click_effect(const std::string& label) {
        if (label == "Load file…")
            return [](const ScreenTexts& t) {
                return !row_shows(t, kLoadFile) || shows_starting(t, "file dialog failed");
            };
        if (label == "Play")
            return [](const ScreenTexts& t) {
                return row_shows(t, "Pause") || shows_starting(t, "preparing… ");
            };
        if (label == "×") return [](const ScreenTexts& t) { return row_shows(t, kLoadFile); };
        const std::string saved = ".ostrel." + std::string(label == "SVG" ? "svg" : "png");
        return [saved](const ScreenTexts& t) {
            return std::any_of(t.texts.begin(), t.texts.end(), [&](const ScreenText& s) {
                return s.text.ends_with(saved) || s.text.starts_with("export failed");
            });
        };
    }
    static constexpr const char* kLoadFile = "Load file…";

    // Closes the window once `running` shows that the worker the portal's
    // `reply` starts is at work; the program must end by itself with 0.
    void close_while(const std::string& reply,
                     const std::function<bool(const ScreenTexts&)>& running) {
        start_bus();
        start_recorder();
        start({{"DBUS_SESSION_BUS_ADDRESS", bus_address_}});
        answer(reply);
        const auto started = Clock::now();
        click("Load file…");
        ASSERT_TRUE(when(running)) << "no worker running: " << row_of(editor_->texts());
        X11Screen screen;
        const auto window = screen.find_window("Ostrel", 5s);
        ASSERT_TRUE(window);
        ASSERT_TRUE(close_window(*window));
        const auto status = editor_->program().wait_exit(20s);
        ASSERT_TRUE(status) << "still running 20 s after the close";
        EXPECT_EQ(*status, 0);
        std::fprintf(stderr, "closed %.1f s after Load file…\n",
                     std::chrono::duration<double>(Clock::now() - started).count());
    }

    // The row's texts in drawing order, for messages.
    static std::string row_of(const std::optional<ScreenTexts>& t) {
        std::string row;
        if (!t) return "(no dump)";
        for (const ScreenText& s : t->texts)
            if (s.rect.y0 > 1500 - 40 * t->pixels_per_point) row += "[" + s.text + "]";
        return row;
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline JackServer* server_ = nullptr;
    static inline fs::path tone_, latin1_, long_, forty_;
    static inline int serial_ = 0;
    fs::path home_;
    std::string bus_address_;
    std::unique_ptr<SupervisedChild> bus_, portal_, recorder_;
    std::unique_ptr<LiveEditor> editor_;
};

TEST_F(FileE2E, LoadAnalyzePlayAndAPortalThatGoesAway) {
    start_bus();
    start_recorder();
    start({{"DBUS_SESSION_BUS_ADDRESS", bus_address_}});

    answer("uri " + tone_.string());
    click("Load file…");
    auto t = when([](const ScreenTexts& t) { return row_shows(t, "tone.wav · 0:04"); });
    ASSERT_TRUE(t) << "the file was not analysed";
    editor_->shot("file-loaded");
    // The dialog was asked for audio files, in this order.
    const std::string calls = test::read_text(home_ / "portal-calls.log");
    EXPECT_NE(calls.find(R"("filters": [["Audio", [[0, "*.wav"], [0, "*.flac"], [0, "*.mp3"], )"
                         R"([0, "*.m4a"], [0, "*.aac"], [0, "*.ogg"], [0, "*.aiff"], )"
                         R"([0, "*.aif"], [0, "*.caf"]]]])"),
              std::string::npos)
        << calls;
    // Track Info and the Overview show the file.
    EXPECT_GE(t->all("tone.wav").size(), 2u) << "the title row and the Overview's name";
    EXPECT_TRUE(shows_starting(*t, "PCM · 0:04 · ")) << "the File row";

    // The cards go next to the file.
    click("SVG");
    EXPECT_TRUE(when([](const ScreenTexts& t) { return row_shows(t, "saved tone.ostrel.svg"); }));
    click("PNG");
    EXPECT_TRUE(when([](const ScreenTexts& t) { return row_shows(t, "saved tone.ostrel.png"); }));
    const fs::path card = dir_->path() / "tone.ostrel.png";
    ASSERT_TRUE(fs::exists(card));
    fs::copy_file(card, fs::path(OSTREL_SHOTS) / "tone.ostrel.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_NE(test::read_text(dir_->path() / "tone.ostrel.svg").find("tone.wav"),
              std::string::npos);

    click("Play");
    t = when([](const ScreenTexts& t) { return row_shows(t, "Pause"); });
    ASSERT_TRUE(t) << "playback did not start";
    editor_->shot("file-playing");
    // The recorder hears the file's own samples on the program's outputs.
    const std::vector<float> file = read_floats(dir_->path() / "tone.f32");
    ASSERT_GT(file.size(), 2u * 48000u);
    // A late cycle of the loaded JACK server can drop a block anywhere, so
    // runs of 256 frames every half second are looked for; one found in
    // full, bit for bit, shows the samples passing unchanged.
    const auto runs_heard = [&] {
        const std::vector<float> heard = read_floats(recording());
        int found = 0;
        for (std::size_t at = 24000; at + 256 <= file.size() / 2; at += 24000)
            found += find_run(heard, file.data() + 2 * at, 2 * 256) >= 0;
        return found;
    };
    EXPECT_TRUE(when([](const ScreenTexts& t) { return row_shows(t, "Play"); }, 60s))
        << "the end of the file did not stop the playback";
    int heard = 0;
    EXPECT_TRUE(wait_until("the file's samples on the JACK output", 30s,
                           [&] { return (heard = runs_heard()) > 0; }));
    std::fprintf(stderr, "%d of 7 runs of the file heard on the output\n", heard);
    // The meters see it too: the true peak of the live snapshot is the file's.
    t = when([](const ScreenTexts& t) { return shows_starting(t, "-6.0 dBTP"); });
    EXPECT_TRUE(t) << "the meters did not see the file";

    // Closed: back to live, and a file whose name is not UTF-8 plays.
    click("×");
    answer("uri " + latin1_.string());
    click("Load file…");
    ASSERT_TRUE(when([](const ScreenTexts& t) {
        return row_shows(t, "t\xEF\xBF\xBDst.wav · 0:04");
    })) << row_of(editor_->texts());
    click("Play");
    EXPECT_TRUE(when([](const ScreenTexts& t) { return row_shows(t, "Pause"); }))
        << "the raw path was not decoded";
    EXPECT_FALSE(editor_->texts_within(
        3, [](const ScreenTexts& t) { return shows_starting(t, "playback decode failed"); }));
    click("SVG");
    EXPECT_TRUE(when([](const ScreenTexts& t) { return shows_starting(t, "saved t"); }))
        << row_of(editor_->texts());
    EXPECT_TRUE(fs::exists(dir_->path() / "t\xe9st.ostrel.svg")) << "not named after the raw path";

    // A portal that takes the request and leaves the bus ends the wait.
    click("×");
    answer("vanish");
    click("Load file…");
    // (The frame that takes the message still says "choosing file…".)
    t = when([](const ScreenTexts& t) {
        return row_shows(t, "file dialog failed: the desktop portal went away") &&
               row_shows(t, "Load file…");
    });
    EXPECT_TRUE(t) << "the row waits for a portal that is gone: " << row_of(editor_->texts());
    editor_->shot("portal-gone");
}

TEST_F(FileE2E, WithoutASessionBusLoadFileSaysSoAndTheProgramRunsOn) {
    start_recorder();
    start({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()}});
    click("Load file…");
    auto t = when([](const ScreenTexts& t) {
        return shows_starting(t, "file dialog failed: no session bus: ");
    });
    ASSERT_TRUE(t) << "no message";
    editor_->shot("no-session-bus");
    // Still drawing: the message runs out and the row is there again.
    EXPECT_TRUE(when([](const ScreenTexts& t) {
        return row_shows(t, "Load file…") &&
               !shows_starting(t, "file dialog failed: no session bus: ");
    })) << "the message stays";
    EXPECT_FALSE(editor_->program().wait_exit(0ms));
}

TEST_F(FileE2E, ClosingTheWindowDuringAnAnalysisEndsWithStatusZero) {
    close_while("uri " + forty_.string(), [](const ScreenTexts& t) {
        return row_shows(t, "×") && !row_shows(t, "Load file…") &&
               !row_shows(t, "choosing file…") && !row_shows(t, "forty-minutes.wav · 40:00");
    });
}

TEST_F(FileE2E, ClosingTheWindowWhileTheDialogIsOpenEndsWithStatusZero) {
    close_while("hang", [](const ScreenTexts& t) { return row_shows(t, "choosing file…"); });
}

// Not a check: how long the GUI road takes for a ten-minute 48 kHz stereo
// file, from the click to the file label (dialog and analysis) and from
// "Play" to "Pause" (playback decode).
TEST_F(FileE2E, TenMinuteFileTimes) {
    start_bus();
    start_recorder();
    start({{"DBUS_SESSION_BUS_ADDRESS", bus_address_}});
    answer("uri " + long_.string());
    auto t0 = Clock::now();
    click("Load file…");
    ASSERT_TRUE(
        when([](const ScreenTexts& t) { return row_shows(t, "ten-minutes.wav · 10:00"); }, 120s));
    const double analysis = std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    click("Play");
    ASSERT_TRUE(when([](const ScreenTexts& t) { return row_shows(t, "Pause"); }, 120s));
    const double decode = std::chrono::duration<double>(Clock::now() - t0).count();
    std::fprintf(stderr, "ten-minute file: analysis %.2f s, playback decode %.2f s\n", analysis,
                 decode);
    RecordProperty("analysis_seconds", std::to_string(analysis));
    RecordProperty("decode_seconds", std::to_string(decode));
}

}  // namespace
}  // namespace ostrel::e2e

// The audio device settings end to end: the real `ostrel`, started without
// arguments under Xvfb, on ALSA capture and playback PCMs of type "file"
// over "null" from its own asoundrc (JACK is pointed at a server that does
// not exist). The capture files are FIFOs this test keeps fed with silence,
// so the capture threads never wait long and the audio stops in time. A
// device choice is made by clicking where the text dump puts the box and its
// entry; "Apply (restart)" must leave a new program on the chosen device,
// which this test (a child subreaper) adopts, finds and ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "ostrel-core/instance_state.hpp"
#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/window_close.hpp"
#include "tests/e2e/x11_screen.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCaptureA = "Ostrel Test Capture A";
constexpr const char* kCaptureB = "Ostrel Test Capture B";

// The program that the `ostrel` launcher at `launcher` starts, and that a
// restart starts again.
fs::path program_beside(const fs::path& launcher) { return launcher.parent_path() / "ostrel-app"; }

std::string capture_pcm(const char* id, const char* description, const fs::path& fifo) {
    return std::string("pcm.") + id + " {\n  type file\n  slave.pcm \"null\"\n" +
           "  file \"/dev/null\"\n  infile \"" + fifo.string() +
           "\"\n  format \"raw\"\n  hint { show on description \"" + description + "\" }\n}\n";
}

std::string asoundrc(const fs::path& dir) {
    return capture_pcm("ostrel_test_capture_a", kCaptureA, dir / "a.fifo") +
           capture_pcm("ostrel_test_capture_b", kCaptureB, dir / "b.fifo") +
           "pcm.ostrel_test_playback {\n  type file\n  slave.pcm \"null\"\n"
           "  file \"/dev/null\"\n  format \"raw\"\n"
           "  hint { show on description \"Ostrel Test Playback\" }\n}\n";
}

// Keeps the capture FIFOs open for writing and fed with silence at about
// the rate the program reads them; a full FIFO is skipped.
class SilenceFeeder {
  public:
    explicit SilenceFeeder(const std::vector<fs::path>& fifos) {
        for (const fs::path& f : fifos) {
            mkfifo(f.c_str(), 0600);
            fds_.push_back(::open(f.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        }
        thread_ = std::thread([this] {
            const std::vector<char> silence(4800 * 2 * sizeof(float), 0);  // 100 ms
            while (!stop_.load()) {
                for (int fd : fds_)
                    if (fd >= 0) [[maybe_unused]]
                        auto n = write(fd, silence.data(), silence.size());
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~SilenceFeeder() {
        stop_.store(true);
        thread_.join();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    bool all_open() const {
        for (int fd : fds_)
            if (fd < 0) return false;
        return true;
    }

  private:
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Counts the saves of one settings file: each one renames its staging file
// over it.
class SaveCounter {
  public:
    SaveCounter(const fs::path& dir, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO);
    }
    ~SaveCounter() { close(fd_); }
    int count() {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && name_ == e->name) ++saves_;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return saves_;
    }

  private:
    int fd_;
    std::string name_;
    int saves_ = 0;
};

// A process this test adopted (it is a child subreaper): ended and reaped
// when it goes.
class Adopted {
  public:
    explicit Adopted(pid_t pid) : pid_(pid) {}
    ~Adopted() {
        kill(pid_, SIGTERM);
        if (!wait_exit(5s)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        if (status_) return status_;
        wait_until("the adopted program to end", limit, [&] {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_.has_value();
        });
        return status_;
    }

  private:
    pid_t pid_;
    std::optional<int> status_;
};

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close_paren = line.rfind(')');
        if (close_paren == std::string::npos) continue;
        std::istringstream rest(line.substr(close_paren + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) out.push_back(std::stoi(name));
    }
    return out;
}

// The paths a process holds open.
std::vector<fs::path> open_files(pid_t pid) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& fd :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec))
        out.push_back(fs::read_symlink(fd.path(), ec));
    return out;
}

bool holds(pid_t pid, const fs::path& file) {
    const auto files = open_files(pid);
    return std::find(files.begin(), files.end(), file) != files.end();
}

// The Overview chip's state in "defaults.json"; none while it cannot be read.
std::optional<bool> overview_on(const fs::path& defaults) {
    const auto state = instance_state_from_json(test::read_text(defaults));
    if (!state) return std::nullopt;
    const auto it = state->layout.enabled.find(PanelKind::Overview);
    return it == state->layout.enabled.end() || it->second;
}

void quiet(const char*) {}

// A named JACK server on the dummy driver, for the cases that lose it. One
// name for every case: a killed server's registry slot is taken back only
// by a server of the same name.
class JackServer {
  public:
    static constexpr const char* kName = "ostrel-e2e-devices-jack";
    explicit JackServer(const fs::path& dir)
        : process_({"jackd", "-n", kName, "-r", "-d", "dummy", "-r", "48000", "-p", "256"},
                   environment_with({}), dir / "jackd.log") {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
    }
    // Until a client of ours is taken.
    ::testing::AssertionResult ready() {
        return wait_until("jackd to take a client", 30s, [&] { return with_client({}); });
    }
    // Until the server shows a client that owns `port`.
    ::testing::AssertionResult has_port(const std::string& port) {
        return wait_until("the port " + port, 30s, [&] {
            return with_client(
                [&](jack_client_t* c) { return jack_port_by_name(c, port.c_str()); });
        });
    }
    // Ends the server with `signal` and waits until it is gone.
    ::testing::AssertionResult end(int signal) {
        process_.signal(signal);
        if (process_.wait_exit(30s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "jackd still runs 30 s after signal " << signal;
    }
    std::string output() const { return process_.output(); }

  private:
    bool with_client(const std::function<bool(jack_client_t*)>& ask) {
        jack_status_t st;
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        jack_client_t* c = jack_client_open("probe", options, &st, kName);
        if (!c) return false;
        const bool yes = !ask || ask(c);
        jack_client_close(c);
        return yes;
    }

    SupervisedChild process_;
};

class DevicesE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    void SetUp() override {
        test::write_text(home() / ".asoundrc", asoundrc(dir_.path()));
        test::write_text(config() / "audio.json",
                         std::string(R"({"input_device": ")") + kCaptureA +
                             R"(", "output_device": "Ostrel Test Playback"})");
        feeder_ = std::make_unique<SilenceFeeder>(
            std::vector<fs::path>{dir_.path() / "a.fifo", dir_.path() / "b.fifo"});
        ASSERT_TRUE(feeder_->all_open());
        ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    }
    void TearDown() override {
        if (HasFailure() && program_)
            std::fprintf(stderr, "ostrel said:\n%s\n", program_->output().c_str());
        adopted_.reset();
        program_.reset();
        feeder_.reset();
    }

    fs::path home() const { return dir_.path() / "home"; }
    fs::path config() const { return home() / "config" / "ostrel"; }
    fs::path dump() const { return dir_.path() / "texts.txt"; }

    // Starts `binary` without arguments and waits for its window, placed at
    // the screen's corner, and for the input box showing device A. Its JACK
    // server is `jack_server`, by default one that does not run.
    void start(const std::string& binary,
               const std::string& jack_server = "ostrel-e2e-devices-absent") {
        program_ = std::make_unique<SupervisedChild>(
            std::vector<std::string>{binary},
            environment_with({{"HOME", home().string()},
                              {"XDG_CONFIG_HOME", (home() / "config").string()},
                              {"JACK_DEFAULT_SERVER", jack_server},
                              {"OSTREL_TEXT_DUMP", dump().string()},
                              {"OSTREL_NO_UPDATE_CHECK", "1"},
                              {"LIBGL_ALWAYS_SOFTWARE", "1"},
                              {"OSTREL_AUTO_RESIZE", ""}}),
            dir_.path() / "ostrel.log");
        const auto window = screen_.find_window("Ostrel", 30s);
        ASSERT_TRUE(window) << "no window: " << program_->output();
        window_ = *window;
        ASSERT_TRUE(wait_until("the window at the screen's corner", 30s, [&] {
            const auto g = screen_.geometry(window_);
            if (g && g->x == 0 && g->y == 0) return true;
            screen_.move_resize(window_, 0, 0, 1100, 740);
            return false;
        }));
        ASSERT_TRUE(texts_when([](const ScreenTexts& t) { return t.find(kCaptureA); }))
            << "no input box showing " << kCaptureA;
    }

    // The newest dump for which `done` holds, or none after `limit`.
    std::optional<ScreenTexts> texts_when(const std::function<bool(const ScreenTexts&)>& done,
                                          std::chrono::milliseconds limit = 30s) {
        std::optional<ScreenTexts> found;
        wait_until("a dump", limit, [&] {
            auto t = read_screen_texts(dump());
            if (t && done(*t)) found = std::move(t);
            return found.has_value();
        });
        return found;
    }

    // Clicks a text once a dump shows it; false when none does.
    bool click_text(const std::string& text) {
        const auto t = texts_when([&](const ScreenTexts& s) { return s.find(text); });
        if (!t) return false;
        const ScreenText* at = t->find(text);
        return pointer_click(int(at->rect.cx()), int(at->rect.cy()));
    }

    // Opens the input box and chooses device B there.
    void choose_capture_b() {
        ASSERT_TRUE(click_text(kCaptureA));
        // The entry in the popup; the face shows A until it is chosen.
        const auto open = texts_when([](const ScreenTexts& t) { return t.find(kCaptureB); });
        ASSERT_TRUE(open) << "the input box did not open";
        const ScreenText* entry = open->find(kCaptureB);
        ASSERT_TRUE(pointer_click(int(entry->rect.cx()), int(entry->rect.cy())));
        ASSERT_TRUE(texts_when([](const ScreenTexts& t) { return t.find("Apply (restart)"); }))
            << "no Apply (restart)";
    }

    std::string audio_json() const { return test::read_text(config() / "audio.json"); }

    test::TempDir dir_;
    X11Screen screen_;
    std::unique_ptr<SilenceFeeder> feeder_;
    std::unique_ptr<SupervisedChild> program_;
    std::unique_ptr<Adopted> adopted_;
    unsigned long window_ = 0;
};

TEST_F(DevicesE2E, ChoosingADeviceWritesOnceAndApplyLeavesANewWindowOnIt) {
    ASSERT_NO_FATAL_FAILURE(start(OSTREL_BINARY));
    SaveCounter saves(config(), "audio.json");
    ASSERT_NO_FATAL_FAILURE(choose_capture_b());
    // Frames for a second write, which must not come: the choice is saved
    // in a frame.
    ASSERT_TRUE(dumps_pass(dump(), 3));
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(audio_json(), std::string("{\n  \"input_device\": \"") + kCaptureB +
                                "\",\n  \"output_device\": \"Ostrel Test Playback\",\n"
                                "  \"monitor_mute\": false\n}");
    fs::create_directories(OSTREL_SHOTS);
    EXPECT_TRUE(screen_.capture(window_, std::string(OSTREL_SHOTS) + "/devices-bar.png"));

    // A change saved, then one that waits for the next save interval when
    // the restart comes: the orderly end writes it.
    const fs::path defaults = config() / "defaults.json";
    ASSERT_TRUE(click_text("Overview"));
    ASSERT_TRUE(wait_until("the Overview off in defaults.json", 30s,
                           [&] { return overview_on(defaults) == false; }));
    // xdotool's synchronous move waits for a movement that does not come
    // when the pointer is already there.
    ASSERT_TRUE(pointer_move(0, 0));
    ASSERT_TRUE(click_text("Overview"));
    ASSERT_TRUE(click_text("Apply (restart)"));
    const auto status = program_->wait_exit(30s);
    ASSERT_TRUE(status) << "the old program still runs 30 s after Apply (restart)";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(overview_on(defaults), true) << "the last change was lost";
    fs::remove(dump());  // the next dump is the new program's

    // The new program was the old one's child and is ours now.
    std::vector<pid_t> adopted;
    ASSERT_TRUE(wait_until("the new program", 30s, [&] {
        adopted = children_of(getpid());
        return !adopted.empty();
    })) << program_->output();
    ASSERT_EQ(adopted.size(), 1u);
    adopted_ = std::make_unique<Adopted>(adopted[0]);
    EXPECT_EQ(fs::read_symlink(fs::path("/proc") / std::to_string(adopted[0]) / "exe"),
              program_beside(OSTREL_BINARY));
    EXPECT_NE(program_->output().find("restarted as process " + std::to_string(adopted[0])),
              std::string::npos);

    // The old window is gone with its program (the server may give the new
    // one the same id).
    ASSERT_TRUE(screen_.find_window("Ostrel", 30s)) << "no new window";
    const auto texts = texts_when([](const ScreenTexts& t) { return t.find(kCaptureB); }, 30s);
    ASSERT_TRUE(texts) << "the new window does not show device B";
    EXPECT_FALSE(texts->find("Apply (restart)"));
    EXPECT_TRUE(holds(adopted[0], dir_.path() / "b.fifo"));
    EXPECT_FALSE(holds(adopted[0], dir_.path() / "a.fifo"));
    EXPECT_EQ(adopted_->wait_exit(0ms), std::nullopt);
}

TEST_F(DevicesE2E, AProgramFileThatIsGoneIsShownAndTheOldWindowStays) {
    // The launcher and the program it starts, copied together; the program is
    // the file that goes.
    const fs::path launcher = dir_.path() / "ostrel-copy", copy = program_beside(launcher);
    for (const auto& [from, to] : {std::pair{fs::path(OSTREL_BINARY), launcher},
                                   std::pair{program_beside(OSTREL_BINARY), copy}}) {
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms::owner_all);
    }
    ASSERT_NO_FATAL_FAILURE(start(launcher.string()));
    const std::vector<pid_t> running = children_of(getpid());
    ASSERT_EQ(running.size(), 1u);
    fs::remove(copy);
    ASSERT_NO_FATAL_FAILURE(choose_capture_b());
    ASSERT_TRUE(click_text("Apply (restart)"));
    const std::string message = "restart failed: the program file " + copy.string() + " is gone";
    EXPECT_TRUE(texts_when([&](const ScreenTexts& t) { return t.find(message); })) << "no message";
    EXPECT_TRUE(dumps_pass(dump(), 3)) << "the program stopped drawing";
    EXPECT_EQ(program_->wait_exit(0ms), std::nullopt) << "the program ended";
    EXPECT_TRUE(screen_.find_window("Ostrel", 0ms));
    EXPECT_TRUE(children_of(running[0]).empty()) << "something was started";
    EXPECT_EQ(program_->stop(30s), 0) << "no orderly end within 30 s of SIGTERM";
}

// An upgrade in place replaces the running program's file: the restart
// starts the program that now stands at the path.
TEST_F(DevicesE2E, AProgramFileReplacedInPlaceRestartsAsTheNewFile) {
    const fs::path launcher = dir_.path() / "ostrel-copy", copy = program_beside(launcher);
    for (const auto& [from, to] : {std::pair{fs::path(OSTREL_BINARY), launcher},
                                   std::pair{program_beside(OSTREL_BINARY), copy}}) {
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms::owner_all);
    }
    ASSERT_NO_FATAL_FAILURE(start(launcher.string()));
    const fs::path staged = dir_.path() / "ostrel-app.new";
    fs::copy_file(program_beside(OSTREL_BINARY), staged);
    fs::permissions(staged, fs::perms::owner_all);
    fs::rename(staged, copy);
    ASSERT_NO_FATAL_FAILURE(choose_capture_b());
    ASSERT_TRUE(click_text("Apply (restart)"));
    const auto status = program_->wait_exit(30s);
    ASSERT_TRUE(status) << "the old program still runs 30 s after Apply (restart)";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program_->output().find("is gone"), std::string::npos) << program_->output();
    std::vector<pid_t> adopted;
    ASSERT_TRUE(wait_until("the new program", 30s, [&] {
        adopted = children_of(getpid());
        return !adopted.empty();
    })) << program_->output();
    ASSERT_EQ(adopted.size(), 1u);
    adopted_ = std::make_unique<Adopted>(adopted[0]);
    EXPECT_EQ(fs::read_symlink(fs::path("/proc") / std::to_string(adopted[0]) / "exe"), copy);
    fs::remove(dump());  // the next dump is the new program's
    const auto texts = texts_when([](const ScreenTexts& t) { return t.find(kCaptureB); }, 30s);
    EXPECT_TRUE(texts) << "the new window does not show device B";
}

// The JACK server the program runs on goes away: the window stays and says
// so, the change still waiting is written, and then either closing the
// window ends the program with 0, or "Apply (restart)" starts it afresh
// (on the ALSA devices, with no server left).
struct ServerLoss {
    const char* name;
    int signal;
    bool restart;
};

const ServerLoss kServerLosses[] = {
    {"killed_then_closed", SIGKILL, false},
    {"terminated_then_restarted", SIGTERM, true},
};

class DevicesJackLoss : public DevicesE2E, public ::testing::WithParamInterface<ServerLoss> {};

TEST_P(DevicesJackLoss, TheWindowStaysSaysSoAndEndsInOrder) {
    const ServerLoss& k = GetParam();
    JackServer server(dir_.path());
    ASSERT_TRUE(server.ready()) << server.output();
    ASSERT_NO_FATAL_FAILURE(start(OSTREL_BINARY, JackServer::kName));
    ASSERT_TRUE(server.has_port("Ostrel:out_1")) << program_->output();

    // A change saved, then one that waits for the next save interval.
    const fs::path defaults = config() / "defaults.json";
    ASSERT_TRUE(click_text("Overview"));
    ASSERT_TRUE(wait_until("the Overview off in defaults.json", 30s,
                           [&] { return overview_on(defaults) == false; }));
    ASSERT_TRUE(pointer_move(0, 0));
    ASSERT_TRUE(click_text("Overview"));
    ASSERT_TRUE(server.end(k.signal));

    const std::string message = "the JACK server stopped; audio is off";
    EXPECT_TRUE(texts_when([&](const ScreenTexts& t) {
        return t.find(message) && t.find("Apply (restart)");
    })) << "no message and no Apply (restart)";
    EXPECT_TRUE(wait_until("the Overview on in defaults.json", 30s,
                           [&] { return overview_on(defaults) == true; }));
    // It draws on and nothing ended it, by its own hand or the audio side's.
    EXPECT_TRUE(dumps_pass(dump(), 3)) << "the program stopped drawing";
    ASSERT_EQ(program_->wait_exit(0ms), std::nullopt) << "the program ended";
    EXPECT_NE(program_->output().find(message), std::string::npos) << "not in the log";
    fs::create_directories(OSTREL_SHOTS);
    EXPECT_TRUE(screen_.capture(window_, std::string(OSTREL_SHOTS) + "/" + k.name + ".png"));

    if (!k.restart) {
        ASSERT_TRUE(close_window(window_));
        const auto status = program_->wait_exit(30s);
        ASSERT_TRUE(status) << "still running 30 s after the window was closed";
        EXPECT_EQ(*status, 0);
        return;
    }
    ASSERT_TRUE(click_text("Apply (restart)"));
    const auto status = program_->wait_exit(30s);
    ASSERT_TRUE(status) << "the old program still runs 30 s after Apply (restart)";
    EXPECT_EQ(*status, 0);
    fs::remove(dump());  // the next dump is the new program's
    std::vector<pid_t> adopted;
    ASSERT_TRUE(wait_until("the new program", 30s, [&] {
        adopted = children_of(getpid());
        return !adopted.empty();
    })) << program_->output();
    ASSERT_EQ(adopted.size(), 1u);
    adopted_ = std::make_unique<Adopted>(adopted[0]);
    const auto texts = texts_when([](const ScreenTexts& t) { return t.find(kCaptureA); }, 30s);
    ASSERT_TRUE(texts) << "the new program shows no window";
    EXPECT_FALSE(texts->find(message));
    EXPECT_TRUE(holds(adopted[0], dir_.path() / "a.fifo")) << "not on the ALSA device";
}

INSTANTIATE_TEST_SUITE_P(Table, DevicesJackLoss, ::testing::ValuesIn(kServerLosses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::e2e

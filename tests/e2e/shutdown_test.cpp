// SIGTERM ends the real program within about 2 s whatever its audio side
// does: a dummy block of seconds, a JACK server stopped before or during the
// run, an ALSA device that stops taking data. Each case runs `ostrel` with
// its own HOME and, where it needs one, its own named JACK server, and sends
// its signal once the program has reached the state the case is about.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {
namespace {

using namespace std::chrono_literals;

void quiet(const char*) {}

// Whether the kernel shows the process stopped (by SIGSTOP).
bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto paren = line.rfind(')');
    return paren != std::string::npos && line.substr(paren + 2, 1) == "T";
}

// A named JACK server on the dummy driver, stopped and resumed on request.
class JackServer {
  public:
    JackServer(const std::string& name, const test::TempDir& dir)
        : name_(name),
          process_({"jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "256"},
                   environment_with({}), dir.path() / "jackd.log") {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        for (int i = 0; i < 100 && process_.started() && !ready_; ++i) {
            jack_status_t st;
            const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
            if (jack_client_t* c = jack_client_open("probe", options, &st, name_.c_str())) {
                jack_client_close(c);
                ready_ = true;
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
    }
    ~JackServer() {
        process_.signal(SIGCONT);
        process_.signal(SIGTERM);
        process_.wait_exit(3s);
    }
    bool ready() const { return ready_; }
    // Stops the server (SIGSTOP) and waits until the kernel shows it stopped.
    ::testing::AssertionResult pause() {
        process_.signal(SIGSTOP);
        return wait_until(
            "jackd stopped by SIGSTOP", 30s, [&] { return stopped(process_.pid()); }, 10ms);
    }

  private:
    std::string name_;
    SupervisedChild process_;
    bool ready_ = false;
};

// An ALSA playback device of type "file" over "null" that writes into a
// FIFO: with no clock, the writes block as soon as the FIFO is full.
std::string fifo_asoundrc(const std::filesystem::path& fifo) {
    return "pcm.ostrel_fifo_playback {\n"
           "  type file\n  slave.pcm \"null\"\n  file \"" +
           fifo.string() +
           "\"\n  format \"raw\"\n"
           "  hint { show on description \"Ostrel FIFO Playback\" }\n}\n";
}

enum class Jack { None, StoppedBeforeStart, StoppedDuringRun };
enum class Fifo { None, NobodyReads, NeverOpened };

// The state the program must have reached before the case goes on.
enum class Until {
    Connecting,  // it logged that it is connecting to the JACK server
    Opening,     // it logged that it is opening the ALSA device
    Drawing,     // it logged that its first frame is on screen
    FifoFull,    // drawing, and its ALSA writes have filled the FIFO
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    Jack jack;
    Fifo fifo;
    Until until;
    bool term;  // false: the program ends by itself
    // From the SIGTERM, or from `until`. A forced end comes 1.5 s after the
    // window is gone, and a loaded machine then takes seconds more to tear
    // the process down: its bound shows that it ends, not how fast.
    std::chrono::milliseconds end_within;
    int status;
    const char* log;  // a regular expression the output must hold
};

const Case kCases[] = {
    // The lowest rate the meter serves and the longest block: about 1 s
    // between blocks.
    {"dummy_block_of_a_second",
     {"--backend", "dummy", "--sample-rate", "8000", "--period-size", "8192"},
     Jack::None,
     Fifo::None,
     Until::Drawing,
     true,
     2000ms,
     0,
     "SIGTERM received while running; stopping"},
    {"jack_stopped_before_start",
     {"--backend", "jack"},
     Jack::StoppedBeforeStart,
     Fifo::None,
     Until::Connecting,
     false,
     4500ms,
     1,
     "could not start the audio backend: the JACK server did not answer within 2.5 s"},
    {"jack_stopped_before_start_auto_falls_back",
     {"--backend", "auto"},
     Jack::StoppedBeforeStart,
     Fifo::None,
     Until::Drawing,
     true,
     2000ms,
     0,
     "JACK is not available \\(the JACK server did not answer within 2.5 s\\), trying ALSA"},
    {"term_while_connecting_to_a_stopped_jack",
     {"--backend", "jack"},
     Jack::StoppedBeforeStart,
     Fifo::None,
     Until::Connecting,
     true,
     2000ms,
     0,
     "SIGTERM received while connecting to the JACK server; stopping"},
    {"jack_stopped_during_run",
     {"--backend", "jack"},
     Jack::StoppedDuringRun,
     Fifo::None,
     Until::Drawing,
     true,
     6000ms,
     3,
     "the audio thread did not stop within 1.5 s \\(it is (de)?activating the JACK client\\)"},
    {"alsa_write_that_never_returns",
     {"--backend", "alsa", "--output-device", "Ostrel FIFO Playback"},
     Jack::None,
     Fifo::NobodyReads,
     Until::FifoFull,
     true,
     6000ms,
     3,
     "the audio thread did not stop within 1.5 s \\(it is writing to the ALSA playback device\\)"},
    {"alsa_open_that_never_returns",
     {"--backend", "alsa", "--output-device", "Ostrel FIFO Playback"},
     Jack::None,
     Fifo::NeverOpened,
     Until::Opening,
     false,
     4500ms,
     1,
     "could not start the audio backend: the ALSA device did not answer within 2.5 s"},
};

// Ten times what these states usually take on a quiet machine.
constexpr auto kStateLimit = 30s;

bool fifo_full(int fd) {
    int queued = 0;
    return ioctl(fd, FIONREAD, &queued) == 0 && queued >= fcntl(fd, F_GETPIPE_SZ);
}

// Polls until the program reached `until` or ended; says what it waited for
// when it did not.
::testing::AssertionResult reached(Until until, SupervisedChild& ostrel, int fifo_fd) {
    const auto done = [&] {
        const std::string out = ostrel.output();
        const bool drawing = out.find("the first frame is on screen") != std::string::npos;
        switch (until) {
            case Until::Connecting:
                return out.find("connecting to the JACK server") != std::string::npos;
            case Until::Opening:
                return out.find("opening the ALSA device") != std::string::npos;
            case Until::Drawing:
                return drawing;
            case Until::FifoFull:
                return drawing && fifo_full(fifo_fd);
        }
        return false;
    };
    static const char* const kWhat[] = {"the line \"connecting to the JACK server\"",
                                        "the line \"opening the ALSA device\"",
                                        "the line \"the first frame is on screen\"", "a full FIFO"};
    const auto deadline = std::chrono::steady_clock::now() + kStateLimit;
    while (!done()) {
        if (ostrel.wait_exit(50ms) || std::chrono::steady_clock::now() >= deadline)
            return ::testing::AssertionFailure() << "no " << kWhat[static_cast<int>(until)]
                                                 << " within " << kStateLimit.count() << " s:\n"
                                                 << ostrel.output();
    }
    return ::testing::AssertionSuccess();
}

class Shutdown : public ::testing::TestWithParam<Case> {};

TEST_P(Shutdown, EndsInTimeWithItsStatusAndSaysWhy) {
    const Case& k = GetParam();
    test::TempDir dir;
    const auto home = dir.path();
    // One name for every run: JACK frees a killed server's registry slot only
    // when a server of the same name starts again, and it has eight.
    const std::string server = "ostrel-shutdown";

    std::optional<JackServer> jack;
    if (k.jack != Jack::None) {
        jack.emplace(server, dir);
        ASSERT_TRUE(jack->ready()) << "jackd did not start";
        if (k.jack == Jack::StoppedBeforeStart) {
            ASSERT_TRUE(jack->pause());
        }
    }
    int fifo_fd = -1;
    if (k.fifo != Fifo::None) {
        const auto fifo = home / "out.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(home / ".asoundrc") << fifo_asoundrc(fifo);
        // Held open for reading (and never read), so ALSA's open does not
        // wait for a reader but its writes fill the FIFO.
        if (k.fifo == Fifo::NobodyReads) fifo_fd = open(fifo.c_str(), O_RDWR);
    }

    std::vector<std::string> argv{OSTREL_BINARY};
    argv.insert(argv.end(), k.args.begin(), k.args.end());
    const auto env = environment_with({{"HOME", home.string()},
                                       {"XDG_CONFIG_HOME", (home / "config").string()},
                                       {"JACK_DEFAULT_SERVER", k.jack == Jack::None ? "" : server},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    SupervisedChild ostrel(argv, env, home / "ostrel.log");
    ASSERT_TRUE(ostrel.started());

    ASSERT_TRUE(reached(k.until, ostrel, fifo_fd));
    if (k.jack == Jack::StoppedDuringRun) {
        ASSERT_TRUE(jack->pause());
    }
    if (k.term) ostrel.signal(SIGTERM);
    const auto status = ostrel.wait_exit(k.end_within);
    if (fifo_fd >= 0) close(fifo_fd);

    ASSERT_TRUE(status) << "still running " << k.end_within.count() << " ms later:\n"
                        << ostrel.output();
    EXPECT_EQ(*status, k.status) << ostrel.output();
    EXPECT_TRUE(std::regex_search(ostrel.output(), std::regex(k.log))) << ostrel.output();
}

INSTANTIATE_TEST_SUITE_P(Table, Shutdown, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::e2e

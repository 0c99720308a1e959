// SIGTERM, SIGINT or SIGHUP at any time after exec, while the machine is
// busy: once the launcher's first statement has blocked the three signals,
// the program stops at its next step, ends cleanly and logs the signal with
// the state it stopped in. Before that statement the default action takes
// the signal, which no program can prevent. And standard error into a pipe
// whose reader has gone ends nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {
namespace {

using namespace std::chrono_literals;

// Tasks that are running or waiting for a core now, this one left out: the
// mean of a few samples of the kernel's count.
unsigned runnable_elsewhere() {
    unsigned sum = 0;
    constexpr int kSamples = 10;
    for (int i = 0; i < kSamples; ++i) {
        std::ifstream stat("/proc/stat");
        for (std::string line; std::getline(stat, line);)
            if (line.starts_with("procs_running ")) sum += std::stoul(line.substr(14));
        std::this_thread::sleep_for(10ms);
    }
    const unsigned mean = sum / kSamples;
    return mean > 0 ? mean - 1 : 0;
}

// Keeps twice as many tasks as there are cores wanting a core, for as long as
// it lives: busy loops make up what the rest of the machine does not already
// run, so that the start-up takes as long as on a loaded machine without
// piling this load onto another.
class CpuLoad {
  public:
    CpuLoad() {
        const unsigned wanted = 2 * std::max(1u, std::thread::hardware_concurrency());
        const unsigned busy = runnable_elsewhere();
        for (unsigned i = busy; i < wanted; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CpuLoad() {
        stop_.store(true);
        for (auto& t : threads_) t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct Case {
    int sig;
    const char* backend;
    std::chrono::milliseconds after;  // from exec
};

constexpr auto kStopLimit = 2s;

std::string name_of(int sig) { return std::string("SIG") + sigabbrev_np(sig); }

// Waits until the child has left the test's own image for the program's: on a
// loaded machine the fork alone may take tens of milliseconds to be scheduled.
bool execed(pid_t pid) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (!ec && exe != self) return true;
        std::this_thread::sleep_for(200us);
    }
    return false;
}

// Whether the process blocks the three signals, as its status shows.
bool blocks_stop_signals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:")) {
            const auto mask = std::stoull(line.substr(7), nullptr, 16);
            const auto bit = [](int sig) { return 1ull << (sig - 1); };
            return (mask & bit(SIGINT)) && (mask & bit(SIGTERM)) && (mask & bit(SIGHUP));
        }
    return false;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        for (const char* backend : {"dummy", "auto"})
            for (int ms : {0, 20, 50, 100, 200, 400, 800, 1600})
                all.push_back({sig, backend, std::chrono::milliseconds(ms)});
    return all;
}

class SignalTiming : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { load_ = new CpuLoad; }
    static void TearDownTestSuite() {
        delete load_;
        load_ = nullptr;
    }

  private:
    static inline CpuLoad* load_ = nullptr;
};

TEST_P(SignalTiming, StopsCleanlyAndSaysWhere) {
    const Case& k = GetParam();
    test::TempDir dir;
    const auto env = environment_with({{"HOME", dir.path().string()},
                                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                       {"JACK_DEFAULT_SERVER", "ostrel-no-such-server"},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    SupervisedChild ostrel({OSTREL_BINARY, "--backend", k.backend}, env, dir.path() / "ostrel.log");
    ASSERT_TRUE(ostrel.started());
    ASSERT_TRUE(execed(ostrel.pid())) << "the program was not started within 30 s";
    // The time since exec is what this case is about.
    std::this_thread::sleep_for(k.after);
    const bool blocked = blocks_stop_signals(ostrel.pid());
    ostrel.signal(k.sig);
    const auto status = ostrel.wait_exit(kStopLimit);

    ASSERT_TRUE(status) << "still running " << kStopLimit.count() << " s after " << name_of(k.sig)
                        << ":\n"
                        << ostrel.output();
    if (!blocked && *status == 128 + k.sig) {
        // A launcher that a loaded scheduler has not yet run once.
        EXPECT_LT(k.after, 200ms) << "the signals were still unblocked " << k.after.count()
                                  << " ms after exec";
        return;
    }
    EXPECT_EQ(*status, 0) << ostrel.output();
    const std::regex line(name_of(k.sig) + " received while [^;]+; stopping");
    EXPECT_TRUE(std::regex_search(ostrel.output(), line)) << ostrel.output();
}

INSTANTIATE_TEST_SUITE_P(Table, SignalTiming, ::testing::ValuesIn(cases()), [](const auto& i) {
    return name_of(i.param.sig).substr(3) + "_" + i.param.backend + "_" +
           std::to_string(i.param.after.count()) + "ms";
});

// The first line written into `fd`, waiting at most `limit`.
std::optional<std::string> first_line(int fd, std::chrono::milliseconds limit) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, std::size_t(n));
    }
    const auto eol = got.find('\n');
    if (eol == std::string::npos) return std::nullopt;
    return got.substr(0, eol);
}

// `ostrel 2>&1 | head -1`: the reader takes the first line and goes. The
// lines after it fail to be written; the window stays, and SIGTERM, whose
// line fails too, still ends the program cleanly.
TEST(BrokenPipe, StandardErrorIntoAReaderThatHasGoneEndsNothing) {
    test::TempDir dir;
    const auto pipe = dir.path() / "stderr.fifo";
    const auto dump = dir.path() / "dump.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open before the child's end, so that opening that one does not wait;
    // never in the child, which would keep the pipe from breaking.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const auto env = environment_with({{"HOME", dir.path().string()},
                                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                       {"OSTREL_TEXT_DUMP", dump.string()},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    SupervisedChild ostrel({OSTREL_BINARY, "--backend", "dummy"}, env, pipe);
    ASSERT_TRUE(ostrel.started());
    const auto line = first_line(reader, 30s);
    close(reader);
    ASSERT_TRUE(line) << "no line on standard error within 30 s";

    EXPECT_TRUE(
        wait_until("a text dump", 30s, [&] { return dump_stamp(dump) || ostrel.wait_exit(0ms); }));
    EXPECT_TRUE(dumps_pass(dump));
    ASSERT_FALSE(ostrel.wait_exit(0ms))
        << "ended with status " << *ostrel.wait_exit(0ms) << " after its first line, " << *line;
    ostrel.signal(SIGTERM);
    const auto status = ostrel.wait_exit(kStopLimit);
    ASSERT_TRUE(status) << "still running " << kStopLimit.count() << " s after SIGTERM";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace ostrel::e2e

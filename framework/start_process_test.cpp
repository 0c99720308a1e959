// Starting a program again: the executable's own path, what the new process
// inherits, and a start that fails being reported rather than passed off as
// a success.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "framework/own_executable.hpp"
#include "framework/start_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::fw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void write_file(const fs::path& p, const std::string& text, fs::perms perms) {
    std::ofstream(p) << text;
    fs::permissions(p, perms);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ignored-signal mask of a /proc/<pid>/status text, leaving out the
// signals the C library keeps for itself (32 up to SIGRTMIN): a program
// cannot set those, so they come as they were inherited.
std::uint64_t settable_ignored(const std::string& status) {
    const auto at = status.find("SigIgn:\t");
    if (at == std::string::npos) return ~0ull;
    std::uint64_t mask = std::stoull(status.substr(at + 8, 16), nullptr, 16);
    for (int sig = 32; sig < SIGRTMIN; ++sig) mask &= ~(1ull << (sig - 1));
    return mask;
}

// Runs `argv` to its end with its standard output in `out`; its exit status.
int run_to_file(const std::vector<std::string>& argv, const fs::path& out) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    auto started = start_process(argv.at(0), argv);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    if (!started) {
        ADD_FAILURE() << started.error();
        return -1;
    }
    int status = 0;
    waitpid(started.value(), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool no_child_left() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(StartProcess, ReportsWhyAProgramCannotStartAndLeavesNoChild) {
    test::TempDir dir;
    write_file(dir.path() / "text", "not a program\n",
               fs::perms::owner_read | fs::perms::owner_write);
    write_file(dir.path() / "garbage", std::string(64, '\x7f'), fs::perms::owner_all);
    const struct {
        fs::path program;
        const char* reason;
    } cases[] = {
        {dir.path() / "missing", "No such file or directory"},
        {dir.path(), "Permission denied"},
        {dir.path() / "text", "Permission denied"},
        {dir.path() / "garbage", "Exec format error"},
    };
    for (const auto& c : cases) {
        const auto started = start_process(c.program, {"probe"});
        ASSERT_FALSE(started) << c.program;
        EXPECT_EQ(started.error(), "cannot start " + c.program.string() + ": " + c.reason);
        EXPECT_TRUE(no_child_left()) << c.program;
    }
}

TEST(StartProcess, TheNewProgramHasOnlyTheStandardStreamsAndDefaultSignals) {
    test::TempDir dir;
    // A descriptor without close-on-exec, a blocked and an ignored signal:
    // none of them may reach the new program.
    const int leak = fcntl(open("/dev/null", O_RDONLY), F_DUPFD, 57);
    ASSERT_GE(leak, 57);
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    struct sigaction ignore {
    }, old_pipe{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_pipe);

    const fs::path fds = dir.path() / "fds", status = dir.path() / "status";
    EXPECT_EQ(run_to_file({"/bin/ls", "/proc/self/fd"}, fds), 0);
    EXPECT_EQ(run_to_file({"/bin/cat", "/proc/self/status"}, status), 0);

    sigaction(SIGPIPE, &old_pipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(leak);
    // ls's own directory descriptor is the 3.
    EXPECT_EQ(read_file(fds), "0\n1\n2\n3\n");
    EXPECT_THAT(read_file(status), HasSubstr("SigBlk:\t0000000000000000\n"));
    EXPECT_EQ(settable_ignored(read_file(status)), 0u);
}

TEST(OwnExecutable, OnlyAFileThatIsThereAndRunsCounts) {
    test::TempDir dir;
    const fs::path program = dir.path() / "ostrel", text = dir.path() / "notes";
    write_file(program, "", fs::perms::owner_all);
    write_file(text, "", fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        std::string link;
        std::string error;  // empty: the link's own path
    } cases[] = {
        {program.string(), ""},
        // Replaced in place: the program now at the path is started.
        {program.string() + " (deleted)", program.string()},
        {(dir.path() / "missing").string() + " (deleted)",
         "the program file " + (dir.path() / "missing").string() + " is gone"},
        // Replaced by something that cannot run: what is wrong with it.
        {text.string() + " (deleted)",
         "the program file " + text.string() + " cannot be run: Permission denied"},
        {dir.path().string() + " (deleted)",
         "the program file " + dir.path().string() + " cannot be run: not a regular file"},
        {dir.path().string(),
         "the program file " + dir.path().string() + " cannot be run: not a regular file"},
        {(dir.path() / "missing").string(), "the program file " +
                                                (dir.path() / "missing").string() +
                                                " cannot be run: No such file or directory"},
        {text.string(), "the program file " + text.string() + " cannot be run: Permission denied"},
    };
    for (const auto& c : cases) {
        const auto found = executable_from_link(c.link);
        if (c.error.empty() || c.error.front() == '/') {
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(found.value(), fs::path(c.error.empty() ? c.link : c.error));
        } else {
            ASSERT_FALSE(found) << c.link;
            EXPECT_EQ(found.error(), c.error);
        }
    }
}

// What the kernel shows for a program whose file an upgrade replaced while
// it ran, and the program that is then started.
TEST(OwnExecutable, AProgramReplacedWhileItRunsRestartsAsTheNewOne) {
    test::TempDir dir;
    const fs::path program = dir.path() / "ostrel-app";
    fs::copy_file("/bin/sleep", program);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), "ostrel-app", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The child runs the copy once its link names it.
    const fs::path link = fmt::format("/proc/{}/exe", pid);
    std::error_code ec;
    while (fs::read_symlink(link, ec) != program) {
        ASSERT_FALSE(ec) << ec.message();
        std::this_thread::yield();
    }
    const fs::path staged = dir.path() / "ostrel-app.new";
    fs::copy_file("/bin/sleep", staged);
    fs::rename(staged, program);
    const std::string text = fs::read_symlink(link).string();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(text, program.string() + std::string(kDeletedLinkSuffix));
    const auto found = executable_from_link(text);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found.value(), program);
}

TEST(OwnExecutable, IsThisTestProgram) {
    const auto found = own_executable();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found.value(), fs::read_symlink("/proc/self/exe"));
    EXPECT_EQ(found.value().filename(), "framework_process_test");
}

}  // namespace
}  // namespace ostrel::fw

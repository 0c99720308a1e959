/*
 * Launches a program with fork and execv, and learns through a close-on-exec pipe whether the exec
 * took place. The parent builds the argument pointers and the descriptor bound before forking and
 * moves both pipe ends above the standard streams. The child resets signals, closes all but the
 * write end, execs and writes its errno if execv returns. The parent closes its write end and
 * reads: end of file means success; otherwise the child is reaped and an error returned.
 */
#include "framework/start_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace ostrel::fw {
namespace {

// A descriptor number above the standard streams (one of them may be
// closed, and the pipe must not take its place in the child).
int above_stdio(int fd) {
    if (fd > STDERR_FILENO) return fd;
    // Gives -1 when fcntl fails; the original is closed either way, so the caller only checks for
    // a negative result.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

// In the child, between fork and exec: async-signal-safe calls only.
void close_all_but(int keep, int open_max) {
    bool closed = true;
    if (keep > STDERR_FILENO + 1)
        closed = close_range(STDERR_FILENO + 1, static_cast<unsigned>(keep - 1), 0) == 0;
    // If either close_range call fails, every descriptor from 3 below open_max except keep is
    // closed one by one.
    closed = closed && close_range(static_cast<unsigned>(keep + 1), UINT_MAX, 0) == 0;
    if (closed) return;
    for (int fd = STDERR_FILENO + 1; fd < open_max; ++fd)
        if (fd != keep) close(fd);
}

void default_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void exec_child(const char* program, char* const* argv, int report, int open_max) {
    default_signals();
    close_all_but(report, open_max);
    execv(program, argv);
    const int err = errno;
    [[maybe_unused]] const ssize_t n = write(report, &err, sizeof err);
    _exit(127);
}

}  // namespace

Result<pid_t, std::string> start_process(const std::filesystem::path& program,
                                         const std::vector<std::string>& argv) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    std::vector<char*> arg_ptrs;
    for (auto& a : args) arg_ptrs.push_back(a.data());
    arg_ptrs.push_back(nullptr);
    const long open_max = sysconf(_SC_OPEN_MAX);
    // A non-positive (unknown) or very large bound becomes 65536: 1024 stays 1024, 1048576 becomes
    // 65536, so the child's fallback loop runs at most 65536 times.
    const int max_fd = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;

    // Closed by a successful exec; otherwise the child writes its errno.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Err{fmt::format("cannot start {}: {}", program.string(), std::strerror(errno))};
    const int rd = above_stdio(fds[0]), wr = above_stdio(fds[1]);
    if (rd < 0 || wr < 0) {
        const int err = errno;
        if (rd >= 0) close(rd);
        if (wr >= 0) close(wr);
        return Err{fmt::format("cannot start {}: {}", program.string(), std::strerror(err))};
    }

    const pid_t pid = fork();
    if (pid == 0) exec_child(program.c_str(), arg_ptrs.data(), wr, max_fd);
    // Saved here because close can change errno.
    const int fork_err = errno;
    close(wr);
    if (pid < 0) {
        close(rd);
        return Err{fmt::format("cannot start {}: {}", program.string(), std::strerror(fork_err))};
    }
    int exec_err = 0;
    ssize_t n = 0;
    do {
        n = read(rd, &exec_err, sizeof exec_err);
    } while (n < 0 && errno == EINTR);
    close(rd);
    // End of file: the exec closed the write end, so the program runs. A short read or a read
    // error gives the generic reason below.
    if (n == 0) return pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Err{
        fmt::format("cannot start {}: {}", program.string(),
                    n == sizeof exec_err ? std::strerror(exec_err) : "it reported no start")};
}

}  // namespace ostrel::fw

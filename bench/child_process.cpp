/*
 * Starts child programs with posix_spawnp, giving each an explicit environment and optional output
 * files. While a child runs, its CPU time, voluntary context switches and resident memory are
 * sampled from /proc. Children are reaped with waitpid, either by polling (ended), by blocking
 * (wait_for) or after SIGTERM (terminate). Once a child is reaped its /proc entries and its wait
 * status are gone, so each child is reaped once and measured before that. Separate helpers wait on
 * a file or a pipe line against a deadline, and start_xvfb combines them with the -displayfd
 * handshake.
 */
#include "bench/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace ostrel::bench {
namespace {

// Generous: on a loaded machine Xvfb may take long to listen.
constexpr std::chrono::seconds kXvfbStart{60};

// "A=1" gives "A"; an entry with no '=' is returned whole.
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Builds the null-terminated array that exec-style calls need. The pointers point into `strings`,
// so that vector must stay alive and unchanged while they are used.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// Every entry whose name matches an override is dropped, and the overrides are appended in their
// given order. For example, PATH=/bin and HOME=/h with {"HOME=/x"} give PATH=/bin, HOME=/x.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& o : overrides) replaced = replaced || name_of(o) == name_of(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

Result<pid_t, std::string> spawn_program(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env,
                                         const std::string& stderr_path,
                                         const std::string& stdout_path) {
    // The copies supply the non-const char* that posix_spawnp takes and keep the strings alive
    // through the call.
    std::vector<std::string> args = argv, envs = env;
    std::vector<char*> arg_ptrs = pointers(args), env_ptrs = pointers(envs);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderr_path.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!stdout_path.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawnp looks the program up on PATH and returns an error number rather than setting
    // errno.
    const int error =
        posix_spawnp(&pid, arg_ptrs[0], &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return Err{"cannot start " + argv[0] + ": " + std::strerror(error)};
    return pid;
}

// utime and stime are in clock ticks, so 250 ticks at 100 ticks per second give 2.5 s. A missing
// process leaves `stat` empty, which fails the ')' check.
Result<double, std::string> process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The command name in parentheses may hold spaces; fields 14 and 15
    // (utime, stime) follow its closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return Err{"no process " + std::to_string(pid)};
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the state field is the first token after ')'. The loop stops
    // after field 15 without another read, so `rest` stays good only when all fields were present.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    if (!rest) return Err{"unreadable /proc entry of process " + std::to_string(pid)};
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Only threads listed under task at this moment are summed, so a thread that has already exited
// adds nothing.
Result<unsigned long long, std::string> voluntary_switches(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    unsigned long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string key;
            unsigned long long n = 0;
            // "voluntary_ctxt_switches:\t42" adds 42. The nonvoluntary line has a different key
            // and is never matched.
            if (fields >> key && key == "voluntary_ctxt_switches:" && fields >> n) total += n;
        }
    }
    if (error) return Err{"no process " + std::to_string(pid)};
    return total;
}

// "VmRSS:  65536 kB" gives 64.0. A process whose status has no such line falls through to the
// error.
Result<double, std::string> resident_mib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    if (!in) return Err{"no process " + std::to_string(pid)};
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key, unit;
        double kib = 0;
        if (fields >> key && key == "VmRSS:")
            if (fields >> kib >> unit && unit == "kB") return kib / 1024.0;
    }
    return Err{"no VmRSS line for process " + std::to_string(pid)};
}

std::optional<int> ended(pid_t pid) {
    int status = 0;
    pid_t r;
    // WNOHANG makes waitpid return 0 while the child runs. A signal interruption is retried, not
    // taken as an answer.
    while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return std::nullopt;
    return status;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

FileWait await_file(const std::string& path, pid_t pid,
                    std::chrono::steady_clock::time_point give_up, const std::string& text) {
    FileWait w;
    // With no text, the file only has to exist. Otherwise the whole file is reread on each poll,
    // and a missing file reads as empty.
    const auto found = [&] {
        std::error_code error;
        if (text.empty()) return std::filesystem::exists(path, error);
        std::ifstream in(path);
        const std::string held((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        return held.find(text) != std::string::npos;
    };
    // The file is checked first, so when it has appeared `ended` is never tried. When `ended`
    // succeeds the child is already reaped, so the caller must not wait on it again.
    while (!(w.found = found()) && !(w.ended = ended(pid)) &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    return w;
}

int terminate(pid_t pid) {
    // wait_for blocks, so this returns only once the child has ended.
    kill(pid, SIGTERM);
    return wait_for(pid);
}

bool exited_cleanly(int wait_status) {
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

std::string describe_wait_status(int wait_status) {
    if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status))
        return "killed by signal " + std::to_string(WTERMSIG(wait_status));
    return "wait status " + std::to_string(wait_status);
}

// The deque holds at most `lines` lines, the newest ones. Each line comes back indented by two
// spaces, and a missing file gives an empty string.
std::string file_tail(const std::string& path, int lines) {
    std::ifstream in(path);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        if (int(last.size()) > lines) last.pop_front();
    }
    std::string out;
    for (const std::string& line : last) out += "  " + line + "\n";
    return out;
}

Result<std::string, std::string> read_line(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string line;
    while (true) {
        // The time left is recomputed on each pass, so retries after timeouts or signals never
        // stretch the whole wait past `wait`.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Err{"no line within " + std::to_string(wait.count()) + " ms"};
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Err{std::string("poll: ") + std::strerror(errno)};
        if (ready == 0) continue;
        char buf[32];
        // Reading in small chunks may pass the newline. Bytes after it in the same chunk are
        // dropped with the rest of the line.
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Err{std::string("read: ") + std::strerror(errno)};
        // A zero-byte read means every writer closed the pipe.
        if (n == 0) return Err{line.empty() ? "it ended" : "it ended after \"" + line + "\""};
        line.append(buf, std::size_t(n));
        if (const auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
    }
}

Result<XServer, std::string> start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return Err{std::string("pipe: ") + std::strerror(errno)};
    // Only the read end is close-on-exec, so Xvfb inherits just the write end, whose number goes
    // on its command line.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    auto pid = spawn_program({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              "1920x1200x24", "-nolisten", "tcp"},
                             environment_with({}), "/dev/null");
    // The parent closes its own write end so that Xvfb's exit, or its closing the pipe, shows up
    // as end of file in read_line.
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        return Err{pid.error()};
    }
    // Xvfb writes its display number once it accepts clients and the newline
    // in a second write; a pipe closed between the two makes it exit.
    const auto line = read_line(fds[0], kXvfbStart);
    close(fds[0]);
    // The line must be digits only, for example "3", which becomes the display ":3".
    if (!line || line.value().empty() ||
        line.value().find_first_not_of("0123456789") != std::string::npos) {
        const auto status = ended(pid.value());
        // A child that is still running is stopped and reaped, so no failed Xvfb is left behind.
        const int wait_status = status ? *status : terminate(pid.value());
        return Err{"Xvfb did not give its display number: " +
                   (line ? "\"" + line.value() + "\"" : line.error()) + " (" +
                   describe_wait_status(wait_status) + ")"};
    }
    return XServer{pid.value(), ":" + line.value()};
}

}  // namespace ostrel::bench

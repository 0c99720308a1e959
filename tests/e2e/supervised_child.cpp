/*
 * Starts and watches the child processes of end-to-end tests. The constructor builds the argument
 * and environment arrays and opens the log before forking. The child then redirects its output and
 * exits 127 if exec fails. Once `waitpid` reaps the child, `status_` keeps its status, and
 * `signal`, `wait_exit` and `stop` all check it first. `run_tool` uses a temporary log file to run
 * one child to its end.
 */
#include "tests/e2e/supervised_child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace ostrel::e2e {
namespace {

std::string on_path(const std::string& name) {
    // A name with a slash is used as given. So is a name that no PATH directory holds as an
    // executable, in which case execve fails and the child exits 127.
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

int status_of(int wait_status) {
    // Gives shell-like codes: a normal exit with 3 gives 3, and death by SIGTERM (15) gives 143.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

std::vector<std::string> environment_with(const std::map<std::string, std::string>& set) {
    std::map<std::string, std::string> env;
    // Entries without '=' are skipped, and the sorted map makes the result ordered by name.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        if (const auto eq = kv.find('='); eq != std::string::npos)
            env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : set) {
        if (v.empty())
            env.erase(k);
        else
            env[k] = v;
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
}

SupervisedChild::SupervisedChild(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env, std::filesystem::path log,
                                 const std::vector<int>& closed)
    : log_(std::move(log)) {
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    const std::string program = on_path(argv.at(0));
    std::vector<std::string> args = argv, envs = env;
    std::vector<char*> arg_ptrs, env_ptrs;
    for (auto& a : args) arg_ptrs.push_back(a.data());
    arg_ptrs.push_back(nullptr);
    for (auto& e : envs) env_ptrs.push_back(e.data());
    env_ptrs.push_back(nullptr);
    const pid_t parent = getpid();
    const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // On failure pid_ stays -1, so started() is false.
    if (fd < 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child quits here.
        if (getppid() != parent) _exit(127);
        dup2(fd, 1);
        dup2(fd, 2);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        // This runs after the dup2 calls, so closing 1 or 2 here undoes the redirect into the log.
        for (const int c : closed) close(c);
        execve(program.c_str(), arg_ptrs.data(), env_ptrs.data());
        _exit(127);
    }
    close(fd);
}

SupervisedChild::~SupervisedChild() {
    if (pid_ > 0) stop();
}

void SupervisedChild::signal(int sig) const {
    // A reaped pid may have been reused, so it is not signalled once status_ is set.
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

std::optional<int> SupervisedChild::wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && !status_) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = status_of(st);
            break;
        }
        // A waitpid error, such as the pid not being a child, ends the wait with no status;
        // otherwise it polls every 10 ms.
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

int SupervisedChild::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    if (!status_) {
        signal(SIGTERM);
        if (!wait_exit(grace)) {
            signal(SIGKILL);
            int st = 0;
            // After SIGKILL, a blocking wait reaps the child.
            if (waitpid(pid_, &st, 0) == pid_) status_ = status_of(st);
        }
    }
    return status_.value_or(-1);
}

std::string SupervisedChild::output() const {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ToolRun run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    char templ[] = "/tmp/ostrel-e2e-tool-XXXXXX";
    const int fd = mkstemp(templ);
    // mkstemp only reserves a unique name, and the child's constructor reopens the file with
    // truncation. A tool still running at `limit` is stopped by the destructor, and its status
    // stays -1.
    if (fd < 0) return {};
    close(fd);
    ToolRun run;
    {
        SupervisedChild tool(argv, environment_with({}), templ);
        if (const auto status = tool.wait_exit(limit)) run.status = *status;
        run.output = tool.output();
    }
    unlink(templ);
    return run;
}

}  // namespace ostrel::e2e

#pragma once
// A child process of an end-to-end test: started without a shell with the
// environment the test gives, its standard output and error in a log file,
// and never outliving the test. It is asked to end (SIGTERM, then SIGKILL
// after a grace time) when its scope ends, and the kernel kills it when the
// test process dies in any other way (a crash, a time-out's SIGKILL).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::e2e {

// This process's environment with `set` applied; an empty value removes the
// variable.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& set);

class SupervisedChild {
  public:
    // argv[0] is looked up on PATH when it has no slash. The standard
    // descriptors in `closed` (0, 1, 2) start closed, as `2>&-` leaves them.
    SupervisedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    std::filesystem::path log, const std::vector<int>& closed = {});
    ~SupervisedChild();
    SupervisedChild(const SupervisedChild&) = delete;
    SupervisedChild& operator=(const SupervisedChild&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // The exit status (128 + n when killed by signal n), or none while it
    // still runs after `limit`.
    std::optional<int> wait_exit(std::chrono::milliseconds limit);
    // SIGTERM, and SIGKILL when it has not ended after `grace`; the status.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
    // Everything it wrote so far.
    std::string output() const;

  private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a tool to its end (at most `limit`) and returns its exit status and
// output; a status of -1 when it could not run or did not end in time.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun run_tool(const std::vector<std::string>& argv,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace ostrel::e2e

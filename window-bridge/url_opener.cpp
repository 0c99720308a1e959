#include "window-bridge/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace ostrel {
namespace {

bool is_web_link(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

Result<pid_t, int> spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the launcher outlives the program and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return Err{rc};
    return pid;
}

}  // namespace

Result<Unit, std::string> open_url(const std::string& url) {
    if (!is_web_link(url)) return Err{std::string("not an http or https link: ") + url};
    const std::vector<std::vector<std::string>> launchers = {
        {"xdg-open", url}, {"gio", "open", url}, {"gnome-open", url}, {"kde-open", url}};
    int last_error = 0;
    for (const auto& argv : launchers) {
        auto pid = spawn(argv);
        if (!pid) {
            last_error = pid.error();
            continue;
        }
        // Reap the launcher when it ends so that it leaves no zombie.
        std::thread([p = pid.value()] { waitpid(p, nullptr, 0); }).detach();
        return Unit{};
    }
    return Err{std::string("no URL launcher could be started: ") + std::strerror(last_error)};
}

}  // namespace ostrel

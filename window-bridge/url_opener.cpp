#include "window-bridge/url_opener.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace ostrel {
namespace {

constexpr std::string_view kScheme = "https://";

bool control_character(unsigned char c, unsigned char next) {
    return c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F);
}

Result<pid_t, int> spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the launcher outlives the program and its terminal.
    // And none of the program's blocked signals: a browser that cannot be
    // sent SIGTERM would outlive a logout.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return Err{rc};
    return pid;
}

}  // namespace

bool openable_link(std::string_view url) {
    if (!url.starts_with(kScheme)) return false;
    const std::string_view rest = url.substr(kScheme.size());
    if (rest.empty() || rest.front() == '/') return false;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto next = i + 1 < url.size() ? static_cast<unsigned char>(url[i + 1]) : 0;
        if (control_character(static_cast<unsigned char>(url[i]), next)) return false;
    }
    return true;
}

Result<Unit, std::string> open_url(const std::string& url) {
    if (!openable_link(url)) return Err{std::string("not an https link that can be opened")};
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

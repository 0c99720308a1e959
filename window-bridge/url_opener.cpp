#include "window-bridge/url_opener.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

extern char** environ;

namespace ostrel {
namespace {

constexpr std::string_view kScheme = "https://";

// Controls (C0, DEL, C1) and the format characters, among them every
// bidirectional control: each hides or reorders what the link shows, so
// that U+202E can make ".../txt.exe" read as ".../exe.txt".
bool hidden_or_control(UChar32 c) {
    const auto type = static_cast<UCharCategory>(u_charType(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// Only well-formed UTF-8 without hidden or control characters.
bool plain_text(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || hidden_or_control(c)) return false;
    }
    return true;
}

Result<pid_t, int> spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the launcher outlives the program and its terminal.
    // And none of the program's blocked signals: a browser that cannot be
    // sent SIGTERM would outlive a logout. SIGPIPE, which the program
    // ignores, takes its default action again, as its shell pipelines expect.
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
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
    return plain_text(url);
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

/*
 * Derives the per-user settings directory and the paths of the settings files in it. config_dir
 * reads HOME and XDG_CONFIG_HOME, consults the account database only when HOME is unset or empty,
 * and passes all three to config_dir_for, which holds the rules. Every file path getter goes
 * through config_dir, so each yields none when no home is known.
 */
#include "ostrel-core/config_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ostrel {

namespace {

// "Ostrel" split at white space, each word lower-cased, joined.
constexpr const char* kAppDirName = "ostrel";

std::optional<std::string> account_home_dir() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when it has no hint, hence the 16384-byte start; the loop below
    // doubles the buffer while getpwuid_r reports ERANGE.
    std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE) {
        buf.resize(buf.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

std::optional<std::filesystem::path> in_config_dir(const char* file) {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / file;
}

}  // namespace

std::optional<std::filesystem::path> config_dir_for(
    const char* home, const char* xdg_config_home, const std::optional<std::string>& account_home) {
    std::filesystem::path home_dir;
    // A relative HOME is taken as it stands.
    if (home != nullptr && home[0] != '\0') {
        home_dir = home;
    } else if (account_home && !account_home->empty()) {
        home_dir = *account_home;
    } else {
        return std::nullopt;
    }
    // XDG_CONFIG_HOME counts only when absolute: with HOME=/h, "rel/cfg" gives /h/.config/ostrel
    // while "/x/cfg" gives /x/cfg/ostrel.
    std::filesystem::path base = xdg_config_home != nullptr && xdg_config_home[0] == '/'
                                     ? std::filesystem::path(xdg_config_home)
                                     : home_dir / ".config";
    return base / kAppDirName;
}

std::optional<std::filesystem::path> config_dir() {
    const char* home = std::getenv("HOME");
    std::optional<std::string> account_home;
    if (home == nullptr || home[0] == '\0') account_home = account_home_dir();
    return config_dir_for(home, std::getenv("XDG_CONFIG_HOME"), account_home);
}

std::optional<std::filesystem::path> layouts_path() { return in_config_dir("layouts.json"); }
std::optional<std::filesystem::path> defaults_path() { return in_config_dir("defaults.json"); }
std::optional<std::filesystem::path> audio_prefs_path() { return in_config_dir("audio.json"); }
std::optional<std::filesystem::path> update_prefs_path() { return in_config_dir("update.json"); }

}  // namespace ostrel

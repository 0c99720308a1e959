#pragma once
// Where the per-user settings live: $XDG_CONFIG_HOME/ostrel when that is an
// absolute path, else $HOME/.config/ostrel. Derived anew on every call from
// the environment; nothing is cached and nothing is created here.
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

// None when no home directory can be found, whatever else is set.
std::optional<std::filesystem::path> config_dir();

// The same rules over given values: `home` and `xdg_config_home` as the
// environment holds them (nullptr when unset), `account_home` the home
// directory of the current user in the account database, if it has one.
std::optional<std::filesystem::path> config_dir_for(const char* home, const char* xdg_config_home,
                                                    const std::optional<std::string>& account_home);

std::optional<std::filesystem::path> layouts_path();
std::optional<std::filesystem::path> defaults_path();
std::optional<std::filesystem::path> audio_prefs_path();
std::optional<std::filesystem::path> update_prefs_path();

}  // namespace ostrel

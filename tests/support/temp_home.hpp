#pragma once
// A private home directory for tests that read or write the settings
// files: HOME points at a fresh temporary directory and XDG_CONFIG_HOME is
// unset for the scope's lifetime (both are restored after), so the
// configuration directory is <root>/.config/ostrel. Nothing is created in it.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace ostrel::test {

class TempHome {
  public:
    TempHome() : home_(saved("HOME")), xdg_config_home_(saved("XDG_CONFIG_HOME")) {
        setenv("HOME", dir_.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", xdg_config_home_);
    }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path config() const { return root() / ".config" / "ostrel"; }

  private:
    static std::optional<std::string> saved(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::optional<std::string> home_;
    std::optional<std::string> xdg_config_home_;
    TempDir dir_;
};

}  // namespace ostrel::test

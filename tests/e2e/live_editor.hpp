#pragma once
// The whole live road for one test: a named dummy JACK server (shared by a
// suite), our tone client playing a -20 dBFS 1 kHz stereo sine, and the real
// `ostrel --backend jack` with its inputs connected to the tone, a private
// HOME and configuration directory, and its drawn texts dumped to a file.
// Its window is moved to the screen's corner and sized as the test asks.
// Everything started here is ended when the objects go, also when the test
// fails.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/x11_screen.hpp"

namespace ostrel::e2e {

class JackServer {
  public:
    explicit JackServer(const std::filesystem::path& dir);
    const std::string& name() const { return name_; }
    std::string output() const { return jackd_.output(); }

  private:
    std::string name_;
    SupervisedChild jackd_;
};

struct LiveEditorOptions {
    int width = 1600, height = 1500;
    // Written as "defaults.json" before the program starts, when given.
    std::optional<std::string> defaults_json;
    // Added to the tone client's command line, e.g. {"--noise", "pink"}.
    std::vector<std::string> tone_arguments;
    // Added to the program's command line and environment (an empty value
    // removes a variable).
    std::vector<std::string> program_arguments;
    std::map<std::string, std::string> program_environment;
    // A command the program is started through, its own arguments first
    // (e.g. {"unshare", "-m", ...}); it must end by running the program in
    // its place, so that the program keeps its process.
    std::vector<std::string> program_wrapper;
};

class LiveEditor {
  public:
    LiveEditor(const JackServer& server, const std::filesystem::path& dir, int serial);

    // Starts the tone and the program and waits for the window at its size
    // and for a first text dump; the failure when any of that does not come.
    std::optional<std::string> start(const LiveEditorOptions& options = {});

    std::optional<ScreenTexts> texts() const { return read_screen_texts(dump_path_); }
    // The newest dump for which `done` holds, or none after `limit`.
    std::optional<ScreenTexts> texts_when(const std::function<bool(const ScreenTexts&)>& done,
                                          std::chrono::milliseconds limit = 30s) const;
    // The same, looked for only until `dumps` more dumps have come without
    // it: for the effect of an input, which shows within a few frames when
    // the input was taken.
    std::optional<ScreenTexts> texts_within(int dumps,
                                            const std::function<bool(const ScreenTexts&)>& done,
                                            std::chrono::milliseconds limit = 60s) const;
    // The newest dump once `text` has stood in one place in three dumps in a
    // row: a popup is laid out over its first frames, and the layout shifts
    // again when the fonts of new sizes are baked, so an item clicked where
    // it first showed may have moved.
    std::optional<ScreenTexts> texts_with_settled(const std::string& text,
                                                  std::chrono::milliseconds limit = 30s) const;
    // Once the program has replaced its dump `dumps` more times.
    ::testing::AssertionResult dumps_pass(int dumps = 2) const {
        return e2e::dumps_pass(dump_path_, dumps);
    }
    // A screenshot, kept as <shots>/<name>.png.
    std::optional<Screenshot> shot(const std::string& name);
    std::optional<WindowGeometry> geometry() { return screen_.geometry(window_); }

    // The tone's second level (-9 dBFS), once the tone has taken it.
    ::testing::AssertionResult louder_tone() const;

    std::filesystem::path config_dir() const { return home_ / "config" / "ostrel"; }
    std::filesystem::path defaults_path() const { return config_dir() / "defaults.json"; }
    std::string defaults_text() const;

    SupervisedChild& program() { return *program_; }
    std::string program_output() const { return program_ ? program_->output() : ""; }

  private:
    const JackServer& server_;
    std::filesystem::path home_, dump_path_;
    std::string tone_name_;
    X11Screen screen_;
    unsigned long window_ = 0;
    std::unique_ptr<SupervisedChild> tone_, program_;
};

}  // namespace ostrel::e2e

/*
 * Runs a dummy JACK server for a suite and, per editor, a tone client and the program whose inputs
 * are connected to it, then reads back the program's text dumps. Start must run first: it writes
 * the configuration, waits for the tone's "ready", launches the program with a private
 * environment, finds, places and sizes its window, and waits until it has dumped texts and
 * painted. The texts_* methods all poll the dump file through wait_until and differ only in when
 * they stop: at the first match, after a count of new dumps, or once a text holds still.
 */
#include "tests/e2e/live_editor.hpp"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "tests/support/text_file.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// Dumps in a row that show a text in one place before it counts as settled.
constexpr int kSettledDumps = 3;

// JACK keeps a registry of eight servers and frees the entry of one that
// died without stopping (a killed test) only when a server of the same name
// starts: a name of its own per build, not per run, so that such an entry is
// taken back by the next run instead of filling the registry.
std::string server_name() {
    // Hashing OSTREL_SHOTS modulo 100000 gives every run of one build the same name, so the next
    // run reuses the entry a killed run left behind.
    return "ostrel-e2e-editor-" + std::to_string(std::hash<std::string>{}(OSTREL_SHOTS) % 100000);
}

}  // namespace

JackServer::JackServer(const fs::path& dir)
    : name_(server_name()),
      jackd_({"jackd", "-n", name_, "-r", "-d", "dummy", "-r", "48000", "-p", "256"},
             environment_with({}), dir / "jackd.log") {}

LiveEditor::LiveEditor(const JackServer& server, const fs::path& dir, int serial)
    : server_(server),
      home_(dir / ("home-" + std::to_string(serial))),
      dump_path_(home_ / "texts.txt"),
      tone_name_("tone-" + std::to_string(serial)) {}

std::optional<std::string> LiveEditor::start(const LiveEditorOptions& options) {
    fs::create_directories(config_dir());
    if (options.defaults_json) std::ofstream(defaults_path()) << *options.defaults_json;
    if (!screen_.open()) return "no X display (run under xvfb-run)";

    std::vector<std::string> tone_argv{
        OSTREL_TONE_BINARY, "--server", server_.name(),    "--name", tone_name_,
        "--level-db",       "-20",      "--usr1-level-db", "-9"};
    // Extra tone arguments come after the defaults, and the tone's parser assigns each option as
    // it meets it, so a repeated option such as --level-db takes the later value.
    tone_argv.insert(tone_argv.end(), options.tone_arguments.begin(), options.tone_arguments.end());
    tone_ = std::make_unique<SupervisedChild>(tone_argv, environment_with({}), home_ / "tone.log");
    if (auto up = wait_until("the tone client to say \"ready\"", 30s,
                             [&] { return tone_->output().find("ready") != std::string::npos; });
        !up)
        return up.message() + std::string(": ") + tone_->output() +
               "\njackd said: " + server_.output();

    std::vector<std::string> argv{OSTREL_BINARY, "--backend", "jack", "--connect-jack-inputs",
                                  tone_name_ + ":out_1," + tone_name_ + ":out_2"};
    argv.insert(argv.end(), options.program_arguments.begin(), options.program_arguments.end());
    // The wrapper is put in front of the whole command, so its first element is what gets run.
    argv.insert(argv.begin(), options.program_wrapper.begin(), options.program_wrapper.end());
    std::map<std::string, std::string> env{{"HOME", home_.string()},
                                           {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                           {"JACK_DEFAULT_SERVER", server_.name()},
                                           {"OSTREL_TEXT_DUMP", dump_path_.string()},
                                           {"OSTREL_NO_UPDATE_CHECK", "1"},
                                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                           {"OSTREL_AUTO_RESIZE", ""}};
    // Options override the fixed variables; OSTREL_AUTO_RESIZE is given an empty value, which
    // removes it unless the options set it.
    for (const auto& [key, value] : options.program_environment) env[key] = value;
    program_ = std::make_unique<SupervisedChild>(argv, environment_with(env), home_ / "ostrel.log");
    const auto window = screen_.find_window("Ostrel", 60s);
    if (!window) {
        const auto status = program_->wait_exit(0ms);
        return "no window within 60 s, and the program " +
               (status ? "ended with status " + std::to_string(*status) : "still runs") + ": " +
               program_->output() + "\njackd said: " + server_.output();
    }
    window_ = *window;
    const WindowGeometry want{0, 0, options.width, options.height};
    // The move and resize is sent again on every poll until the reported geometry equals the
    // wanted one, rather than only once.
    if (auto placed = wait_until("the window to take its place and size", 30s,
                                 [&] {
                                     if (geometry() == want) return true;
                                     screen_.move_resize(window_, 0, 0, options.width,
                                                         options.height);
                                     return false;
                                 });
        !placed)
        return placed.message();
    if (!texts_when([](const ScreenTexts& t) { return !t.texts.empty(); }))
        return "no text dump within 30 s: " + program_->output();
    // A resized window is black until the program has painted it at its new
    // size: look for the themed background at two far corners.
    return wait_until("the window to be painted at its new size", 30s,
                      [&] {
                          const auto s = screen_.capture(window_);
                          const Pixel black{0, 0, 0};
                          // The second point sits 20 px from the right and 60 px from the bottom,
                          // e.g. (1580, 1440) in a 1600 by 1500 window; a distance above 3 from
                          // black counts as painted.
                          return s && pixel_distance(s->at(4, 4), black) > 3 &&
                                 pixel_distance(s->at(s->width - 20, s->height - 60), black) > 3;
                      })
               ? std::nullopt
               : std::optional<std::string>("the window was not painted");
}

std::optional<ScreenTexts> LiveEditor::texts_when(
    const std::function<bool(const ScreenTexts&)>& done, std::chrono::milliseconds limit) const {
    std::optional<ScreenTexts> found;
    // The result of wait_until is ignored: found staying empty is what tells the caller that the
    // limit passed.
    wait_until("a dump", limit, [&] {
        auto t = texts();
        if (t && done(*t)) found = std::move(t);
        return found.has_value();
    });
    return found;
}

std::optional<ScreenTexts> LiveEditor::texts_within(
    int dumps, const std::function<bool(const ScreenTexts&)>& done,
    std::chrono::milliseconds limit) const {
    std::optional<ScreenTexts> found;
    std::optional<DumpStamp> last;
    int seen = 0;
    wait_until("a dump", limit, [&] {
        auto t = texts();
        if (!t) return false;
        if (done(*t)) {
            found = std::move(t);
            return true;
        }
        // Only a changed stamp counts as a new dump, and the dump present at the first read counts
        // too: with dumps = 2 the stamps read give seen = 1, 2, 3, and the search gives up at the
        // third.
        if (t->stamp != last) ++seen, last = t->stamp;
        return seen > dumps;
    });
    return found;
}

std::optional<ScreenTexts> LiveEditor::texts_with_settled(const std::string& text,
                                                          std::chrono::milliseconds limit) const {
    std::optional<PixelRect> before;
    std::optional<DumpStamp> last;
    int steady = 0;
    return texts_when(
        [&](const ScreenTexts& t) {
            // A dump already looked at is skipped, so steady counts distinct dumps rather than
            // polls.
            if (t.stamp == last) return false;
            last = t.stamp;
            const ScreenText* found = t.find(text);
            // The same rect in three new dumps gives steady = 1, 2, 3 and ends the wait; a moved
            // rect restarts it at 1, and a missing text sets it to 0.
            steady = !found ? 0 : before == found->rect ? steady + 1 : 1;
            before = found ? std::optional(found->rect) : std::nullopt;
            return found && steady >= kSettledDumps;
        },
        limit);
}

::testing::AssertionResult LiveEditor::louder_tone() const {
    tone_->signal(SIGUSR1);
    // The awaited line matches the -9 that start passes as --usr1-level-db; tone arguments that
    // change that option make it never appear.
    return wait_until("the tone client to say it plays at -9 dB", 30s,
                      [&] { return tone_->output().find("level -9 dB") != std::string::npos; });
}

std::optional<Screenshot> LiveEditor::shot(const std::string& name) {
    fs::create_directories(OSTREL_SHOTS);
    return screen_.capture(window_, std::string(OSTREL_SHOTS) + "/" + name + ".png");
}

std::string LiveEditor::defaults_text() const { return test::read_text(defaults_path()); }

}  // namespace ostrel::e2e

// The update check end to end: the real `ostrel --backend jack` under Xvfb
// fetches its manifest from a local HTTPS server of the test's own
// (https_manifest_server.py, Debian's python3) through OSTREL_UPDATE_URL.
// The server's certificate is made here and trusted the only way this
// libcurl allows: the program runs in a private mount namespace with a CA
// bundle that holds it bound over the system's. What the program shows is
// read from its text dump; what it records from "update.json".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/live_editor.hpp"
#include "tests/e2e/window_close.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every manifest that names a release points here, and the Link case expects the hover text to be
// "open " followed by this value.
constexpr const char* kLink = "https://example.org/ostrel/releases/0.7.0";
// The wrapper bind-mounts the suite's bundle over this path, and the bundle starts with this
// file's own text, so the system's trusted roots stay trusted.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
// The version label's expected right edge is worked out from kWidth.
constexpr int kWidth = 1100, kHeight = 740;
// The program's time-out for the whole request.
constexpr auto kRequestTimeOut = 10s;
// From the program's connection to this test seeing the server's line
// about it, at most.
constexpr auto kConnectionSeenLate = 2s;

// Wall-clock seconds, not steady time, because they are compared with the "last_check_unix" the
// program records.
std::uint64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The version label has more text after "v0.6.2 · ", so only its start can be matched.
const ScreenText* text_starting(const ScreenTexts& t, std::string_view prefix) {
    for (const ScreenText& s : t.texts)
        if (s.text.starts_with(prefix)) return &s;
    return nullptr;
}

// Any text containing "available" counts as a shown update, whatever version it names.
bool shows_update(const ScreenTexts& t) {
    for (const ScreenText& s : t.texts)
        if (s.text.find("available") != std::string::npos) return true;
    return false;
}

// The recorded check: "last_check_unix" when "update.json" holds it with
// "enabled" true.
std::optional<std::uint64_t> recorded_check(const fs::path& file) {
    // The regex needs exactly one space after the colon, so differently spaced JSON reads as no
    // recorded check; so does a file without "enabled" true.
    const std::string text = test::read_text(file);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"("last_check_unix": (\d+))"))) return std::nullopt;
    if (text.find("\"enabled\": true") == std::string::npos) return std::nullopt;
    return std::stoull(m[1]);
}

class UpdateE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        jack_ = new JackServer(dir_->path());
        const fs::path root = dir_->path() / "https";
        fs::create_directories(root / "www");
        const fs::path cert = root / "cert.pem", key = root / "key.pem";
        const ToolRun made =
            run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                      key.string(), "-out", cert.string(), "-days", "2", "-subj", "/CN=127.0.0.1",
                      "-addext", "subjectAltName=IP:127.0.0.1"},
                     std::chrono::seconds(60));
        setup_error_ = made.status == 0 ? "" : "openssl: " + made.output;
        bundle_ = new fs::path(root / "ca-bundle.crt");
        // The newline keeps the certificate's first line apart from the system bundle's last line
        // if that line has no newline of its own.
        std::ofstream(*bundle_) << test::read_text(kSystemBundle) << "\n" << test::read_text(cert);
        https_ = new SupervisedChild({"/usr/bin/python3", OSTREL_MANIFEST_SERVER, root.string(),
                                      cert.string(), key.string()},
                                     environment_with({}), root / "server.log");
        requests_ = new fs::path(root / "requests");
        www_ = new fs::path(root / "www");
        // The server writes "ports" once it listens; its existence is the readiness signal.
        const auto up =
            wait_until("the HTTPS server's ports", 30s, [&] { return fs::exists(root / "ports"); });
        // Only the first failure is kept, so an openssl error is not hidden by the server's.
        if (!up && setup_error_.empty())
            setup_error_ = up.message() + std::string(": ") + https_->output();
        std::istringstream ports(test::read_text(root / "ports"));
        std::string label;
        // "ports" holds two labelled numbers: the HTTPS port first, then the port of the server
        // that never answers.
        ports >> label >> https_port_ >> label >> silent_port_;
    }
    // dir_ is deleted last, after the server, JACK and paths that live inside it.
    static void TearDownTestSuite() {
        delete https_;
        delete jack_;
        delete bundle_;
        delete requests_;
        delete www_;
        delete dir_;
    }

    // Each test gets its own LiveEditor with a fresh serial, on the shared JACK server and
    // directory.
    void SetUp() override {
        ASSERT_EQ(setup_error_, "");
        editor_ = std::make_unique<LiveEditor>(*jack_, dir_->path(), ++serial_);
    }

    static std::string manifest_url(const std::string& name) {
        return "https://127.0.0.1:" + std::to_string(https_port_) + "/" + name;
    }

    // Starts the program checking `url`, with `wrapper_tail` run between
    // the mount and the program.
    std::optional<std::string> start(const std::string& url,
                                     std::vector<std::string> wrapper_tail = {}) {
        // start returns nullopt on success, which is what every test asserts.
        LiveEditorOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.program_environment = {{"OSTREL_NO_UPDATE_CHECK", ""}, {"OSTREL_UPDATE_URL", url}};
        // unshare -m gives the program a private mount namespace, so the bind mount is seen only
        // there; in sh -c, "$0" is the bundle path that follows the script and "$@" is what
        // follows it; exec then replaces the shell.
        o.program_wrapper = {
            "unshare",
            "-m",
            "sh",
            "-c",
            "mount --bind \"$0\" " + std::string(kSystemBundle) + " && exec \"$@\"",
            bundle_->string()};
        // The tail lands in "$@" ahead of the program, so for example "env VAR=" runs inside the
        // namespace and then execs the program with VAR set.
        o.program_wrapper.insert(o.program_wrapper.end(), wrapper_tail.begin(), wrapper_tail.end());
        return editor_->start(o);
    }

    // Whole-line match against the server's request log, whose lines are compared here with forms
    // such as "sent NAME", "cut NAME", "get NAME" and "silent".
    static bool server_logged(const std::string& line) {
        std::istringstream in(test::read_text(*requests_));
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    }

    fs::path update_json() const { return editor_->config_dir() / "update.json"; }

    // Holds for `span`, and while the program draws three more dumps:
    // nothing recorded and no link shown.
    void expect_nothing_for(std::chrono::milliseconds span) {
        // Ends early as soon as update.json exists or an update shows; otherwise waits until
        // `span` has passed and more than three distinct dump stamps were seen, the first one
        // counted because `last` starts empty.
        const auto until = Clock::now() + span;
        std::optional<DumpStamp> last;
        int dumps = 0;
        bool recorded = false, shown = false;
        EXPECT_TRUE(wait_until("three more dumps", span + 30s, [&] {
            const auto t = editor_->texts();
            recorded = fs::exists(update_json());
            shown = t && shows_update(*t);
            if (t && t->stamp != last) ++dumps, last = t->stamp;
            return recorded || shown || (Clock::now() >= until && dumps > 3);
        }));
        EXPECT_FALSE(recorded) << test::read_text(update_json());
        EXPECT_FALSE(shown) << "a link is shown";
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline JackServer* jack_ = nullptr;
    static inline SupervisedChild* https_ = nullptr;
    static inline fs::path *bundle_ = nullptr, *requests_ = nullptr, *www_ = nullptr;
    static inline int https_port_ = 0, silent_port_ = 0;
    static inline std::string setup_error_;
    static inline int serial_ = 0;
    std::unique_ptr<LiveEditor> editor_;
};

// Link: recorded and a link shown; RecordOnly: recorded, version label only; Nothing: no
// update.json and no link.
enum class Outcome { Link, RecordOnly, Nothing };

struct ManifestCase {
    const char* name;  // also the manifest's file name
    std::string body;
    Outcome outcome;
    // When true, the test also requires the server to log that it cut the body off.
    bool cut_off = false;  // the program stops reading the body
};

// The padding is 10 << 20 = 10,485,760 bytes of 'x', with a valid version and link before it, yet
// the expected outcome is Nothing and the body cut off.
std::string huge_manifest() {
    return R"({"version":"0.7.0","url":")" + std::string(kLink) + R"(","pad":")" +
           std::string(10 << 20, 'x') + "\"}";
}

// Expected outcomes: a padded " v0.7.0 " gives a link; an array naming 0.6.2 records only; "1.0",
// a missing url and an http url give nothing.
const ManifestCase kManifestCases[] = {
    {"newer.json", R"({"version":" v0.7.0 ","url":")" + std::string(kLink) + "\"}", Outcome::Link},
    {"same-array.json", R"(["0.6.2",")" + std::string(kLink) + "\"]", Outcome::RecordOnly},
    {"two-part.json", R"({"version":"1.0","url":")" + std::string(kLink) + "\"}", Outcome::Nothing},
    {"no-url.json", R"({"version":"0.7.0"})", Outcome::Nothing},
    {"http-link.json", R"({"version":"0.7.0","url":"http://example.org/ostrel"})",
     Outcome::Nothing},
    {"huge.json", huge_manifest(), Outcome::Nothing, true},
};

class UpdateManifest : public UpdateE2E, public ::testing::WithParamInterface<ManifestCase> {};

// Writes the case's manifest into the served directory, starts the program on it, waits for the
// server to answer, then checks the outcome's file and screen effects.
TEST_P(UpdateManifest, ShowsAndRecordsOnlyWhatAWholeManifestSays) {
    const ManifestCase& c = GetParam();
    std::ofstream(*www_ / c.name, std::ios::binary) << c.body;
    const std::uint64_t before = unix_now();
    ASSERT_EQ(start(manifest_url(c.name)), std::nullopt);
    const std::string name = c.name;
    // A request the program stopped reading is logged as "cut" instead of "sent".
    ASSERT_TRUE(wait_until("the request for " + name, 30s, [&] {
        return server_logged("sent " + name) || server_logged("cut " + name);
    })) << editor_->program_output();
    if (c.outcome == Outcome::Nothing) {
        if (c.cut_off) {
            EXPECT_TRUE(wait_until("the server to cut the body off", 30s, [&] {
                return server_logged("cut " + name);
            })) << "the program read the whole body";
        }
        expect_nothing_for(2s);
        return;
    }
    // before and unix_now() bracket the recorded time, so it must come from this run.
    ASSERT_TRUE(wait_until("update.json", 30s, [&] { return fs::exists(update_json()); }));
    const auto recorded = recorded_check(update_json());
    ASSERT_TRUE(recorded) << test::read_text(update_json());
    EXPECT_GE(*recorded, before);
    EXPECT_LE(*recorded, unix_now());

    const auto t = editor_->texts_when([&](const ScreenTexts& s) {
        return text_starting(s, "v0.6.2 \u00B7 ") &&
               (c.outcome != Outcome::Link || shows_update(s));
    });
    ASSERT_TRUE(t) << "no version label" << (c.outcome == Outcome::Link ? " or link" : "");
    const ScreenText* version = text_starting(*t, "v0.6.2 \u00B7 ");
    // Flush with the bar's right end, inside its 8-point padding.
    EXPECT_NEAR(version->rect.x1, kWidth - 8 * t->pixels_per_point, 4 * t->pixels_per_point);
    EXPECT_GT(version->text.size(), std::string("v0.6.2 \u00B7 ").size());
    if (c.outcome == Outcome::RecordOnly) {
        EXPECT_FALSE(shows_update(*t));
        return;
    }
    const ScreenText* link = t->find("v0.7.0 available");
    ASSERT_TRUE(link);
    // The link sits left of the version label, on its line within 2 pixels.
    EXPECT_LT(link->rect.x1, version->rect.x0);
    EXPECT_NEAR(link->rect.cy(), version->rect.cy(), 2);

    ASSERT_TRUE(pointer_move(int(link->rect.cx()), int(link->rect.cy())));
    const std::string hover = std::string("open ") + kLink;
    EXPECT_TRUE(editor_->texts_when([&](const ScreenTexts& s) { return s.find(hover) != nullptr; }))
        << "no hover text";
    EXPECT_TRUE(editor_->shot("bottom-bar-update-link"));
}

// gtest names allow no '-' or '.': "same-array.json" becomes "same_array".
INSTANTIATE_TEST_SUITE_P(Manifests, UpdateManifest, ::testing::ValuesIn(kManifestCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_F(UpdateE2E, AnEmptyNoUpdateCheckVariableSwitchesTheCheckOff) {
    std::ofstream(*www_ / "off.json") << R"({"version":"0.7.0","url":")" << kLink << "\"}";
    // The tail sets OSTREL_NO_UPDATE_CHECK to an empty value; nothing may be recorded or shown,
    // and the server must never log the request.
    ASSERT_EQ(start(manifest_url("off.json"), {"env", "OSTREL_NO_UPDATE_CHECK="}), std::nullopt);
    expect_nothing_for(3s);
    EXPECT_FALSE(server_logged("get off.json"));
}

TEST_F(UpdateE2E, AServerThatNeverAnswersLeavesTheEditorRunningAndClosingExitsAtOnce) {
    // The server that never answers logs one "silent" line per connection, so a rise in the count
    // marks this program's connection.
    auto silent_connections = [] {
        std::istringstream in(test::read_text(*requests_));
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == "silent";
        return n;
    };
    const int before = silent_connections();
    ASSERT_EQ(start("https://127.0.0.1:" + std::to_string(silent_port_) + "/version.json"),
              std::nullopt);
    ASSERT_TRUE(wait_until("the connection to the silent server", 30s,
                           [&] { return silent_connections() > before; }));
    // The request cannot have timed out before this.
    const auto time_out_from = Clock::now() + kRequestTimeOut - kConnectionSeenLate;

    // The editor keeps drawing while the request waits: the dump is
    // rewritten again and again.
    EXPECT_TRUE(editor_->dumps_pass(3)) << "the editor stopped drawing";

    // The window is closed through X11 as a user would close it, and exiting with status 0 is
    // expected.
    X11Screen screen;
    const auto window = screen.find_window("Ostrel", 5s);
    ASSERT_TRUE(window);
    const auto closed_at = Clock::now();
    ASSERT_TRUE(close_window(*window));
    const auto status = editor_->program().wait_exit(30s);
    const auto exited_at = Clock::now();
    ASSERT_TRUE(status) << "still running 30 s after the window closed";
    EXPECT_EQ(*status, 0) << editor_->program_output();
    // An exit that waited for the request comes once it timed out; a close
    // that came later cannot tell.
    if (closed_at < time_out_from)
        EXPECT_LT(exited_at, time_out_from) << "the exit waited for the request's time-out";
    else
        std::fprintf(stderr, "closed after the request could have timed out\n");
    // The check never completed, so nothing may be recorded.
    EXPECT_FALSE(fs::exists(update_json()));
}

}  // namespace
}  // namespace ostrel::e2e

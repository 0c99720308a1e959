// The update check's rules that need no server: when a check is due and
// whether one starts, what a manifest body gives, which links may be
// opened, and the fetch's refusal of anything but https.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "ostrel-plugin/update/https_get.hpp"
#include "ostrel-plugin/update/update_check.hpp"
#include "ostrel-plugin/update/update_manifest.hpp"
#include "ostrel-plugin/update/version_label.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"
#include "window-bridge/url_opener.hpp"

namespace ostrel {
namespace {

// A fixed clock reading for the due cases, large enough that a record a week earlier stays above
// 0.
constexpr std::uint64_t kNow = 1'800'000'000;

struct DueCase {
    const char* name;
    std::uint64_t now, last;
    bool due;
};

// clang-format off
const DueCase kDueCases[] = {
    {"never checked", kNow, 0, true},
    {"just now", kNow, kNow, false},
    {"one second short of 22 hours", kNow, kNow - 79199, false},
    {"22 hours ago", kNow, kNow - 79200, true},
    {"a week ago", kNow, kNow - 7 * 86400, true},
    {"100 s ahead of the clock", kNow, kNow + 100, false},
    {"22 hours and 100 s later, still ahead by nothing", kNow + 100 + 79200, kNow + 100, true},
    {"exactly 22 hours ahead", kNow, kNow + 79200, false},
    {"more than 22 hours ahead: a clock that was wrong", kNow, kNow + 79201, true},
    {"years ahead", kNow, kNow + 20ull * 365 * 86400, true},
    {"far future record, clock at the epoch", 0, UINT64_MAX, true},
    {"clock before 1970 reads as 0, record 0", 0, 0, false},
};
// clang-format on

TEST(UpdateCheck, IsDueAfter22HoursAndWhenTheRecordIsFarAhead) {
    // Traced: "one second short" gives 79199 < 79200, so not due. "Exactly 22 hours ahead" gives
    // last - now = 79200, which is not more than the interval, so not due, while 79201 is due. The
    // epoch case takes the ahead branch with UINT64_MAX without wrapping.
    for (const DueCase& c : kDueCases) EXPECT_EQ(update_check_due(c.now, c.last), c.due) << c.name;
}

struct ManifestCase {
    const char* name;
    const char* body;
    bool counts;                        // the check is recorded
    std::optional<UpdateNotice> newer;  // what is published
};

// The version every manifest case compares with: 0.6.2 itself and 0.5.9 count as a check but
// publish nothing.
const VersionTriple kCurrent{0, 6, 2};

// clang-format off
const ManifestCase kManifestCases[] = {
    {"newer, object form", R"({"version":"0.7.0","url":"https://example.org/r/0.7.0"})",
     true, UpdateNotice{"0.7.0", "https://example.org/r/0.7.0"}},
    {"newer, array form", R"(["0.7.0","https://example.org/r"])",
     true, UpdateNotice{"0.7.0", "https://example.org/r"}},
    {"keys in any order, unknown keys skipped",
     R"({"url":"https://example.org/r","notes":{"a":[1,2]},"version":"0.6.10"})",
     true, UpdateNotice{"0.6.10", "https://example.org/r"}},
    {"a v prefix and white space are not shown twice",
     R"({"version":" vv0.7.0\u3000","url":"https://example.org/r"})",
     true, UpdateNotice{"0.7.0", "https://example.org/r"}},
    {"the url is kept exactly", R"(["1.0.0","https://example.org/a b?q=1#x"])",
     true, UpdateNotice{"1.0.0", "https://example.org/a b?q=1#x"}},
    {"the same version records without a notice", R"({"version":"0.6.2","url":"https://e.org/"})",
     true, std::nullopt},
    {"an older version records without a notice", R"(["0.5.9","https://e.org/"])", true,
     std::nullopt},
    {"a two-part version", R"({"version":"1.0","url":"https://e.org/"})", false, std::nullopt},
    {"no url", R"({"version":"0.7.0"})", false, std::nullopt},
    {"array without url", R"(["0.7.0"])", false, std::nullopt},
    {"array with a third element", R"(["0.7.0","https://e.org/","x"])", false, std::nullopt},
    {"no version", R"({"url":"https://e.org/"})", false, std::nullopt},
    {"version twice", R"({"version":"0.7.0","version":"0.8.0","url":"https://e.org/"})", false,
     std::nullopt},
    {"version as a number", R"({"version":7,"url":"https://e.org/"})", false, std::nullopt},
    {"url null", R"({"version":"0.7.0","url":null})", false, std::nullopt},
    {"an http link", R"({"version":"0.7.0","url":"http://e.org/"})", false, std::nullopt},
    {"a file link", R"({"version":"0.7.0","url":"file:///bin/sh"})", false, std::nullopt},
    {"an option for the launcher", R"({"version":"0.7.0","url":"--help"})", false, std::nullopt},
    {"a line break in the link", R"({"version":"0.7.0","url":"https://e.org/\nforged"})", false,
     std::nullopt},
    {"a C1 control in the link", R"({"version":"0.7.0","url":"https://e.org/\u009b2J"})", false,
     std::nullopt},
    {"a right-to-left override in the link",
     R"({"version":"0.7.0","url":"https://e.org/\u202Eexe.txt"})", false, std::nullopt},
    {"a version past 32 bits", R"(["18446744073709551615.0.0","https://e.org/"])", false,
     std::nullopt},
    {"a version with signs", R"(["+1.+0.+0","https://e.org/"])", false, std::nullopt},
    {"not JSON", "<html>moved</html>", false, std::nullopt},
    {"trailing text", R"({"version":"0.7.0","url":"https://e.org/"} x)", false, std::nullopt},
    {"empty body", "", false, std::nullopt},
    {"a bare string", R"("0.7.0")", false, std::nullopt},
};
// clang-format on

TEST(UpdateCheck, ReadsTheManifestInBothFormsAndTrustsOnlyAWholeOne) {
    for (const ManifestCase& c : kManifestCases) {
        const auto verdict = read_manifest(c.body, kCurrent);
        // ASSERT ends the test at the first case whose verdict is present when it should not be,
        // or the other way round, before `newer` is compared.
        ASSERT_EQ(verdict.has_value(), c.counts) << c.name;
        if (verdict) {
            EXPECT_EQ(verdict->newer, c.newer) << c.name;
        }
    }
}

TEST(UpdateCheck, LabelsShowTheParsedVersion) {
    // The label is "v", kVersion, a middle dot and the build id with its suffix; this expects a
    // built version of 0.6.2 and a non-empty build part.
    EXPECT_TRUE(version_text().starts_with("v0.6.2 \u00B7 ")) << version_text();
    EXPECT_GT(version_text().size(), std::string("v0.6.2 \u00B7 ").size());
    const auto verdict = read_manifest(R"(["v0.7.0","https://e.org/"])", kCurrent);
    ASSERT_TRUE(verdict && verdict->newer);
    // parse_version drops the manifest's "v" and update_link_text adds one back, so the link shows
    // a single "v".
    EXPECT_EQ(update_link_text(*verdict->newer), "v0.7.0 available");
}

TEST(UpdateCheck, OpensOnlyHttpsLinksWithAHostAndNoControls) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/ostrel", true},
        {"https://example.org/\u00e9t\u00e9", true},
        {"https://example.org/a b", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://example.org/", false},
        {"HTTPS://example.org/", false},
        {"file:///etc/passwd", false},
        {"-x https://example.org/", false},
        {" https://example.org/", false},
        {"https://example.org/\t", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\u0085", false},
        {"https://example.org/\x1b[2J", false},
        // Format characters hide or reorder what the link shows.
        {"https://example.org/\u202Eexe.txt", false},
        {"https://example.org/\u2066a\u2069", false},
        {"https://exa\u200Bmple.org/", false},
        {"https://example.org/\u061C", false},
        {"https://example.org/\uFEFF", false},
        {"https://example.org/\u00AD", false},
        {"https://example.org/\xff", false},
        {"https://example.org/\xc3", false},
    };
    // Besides the case table, open_url itself is expected to refuse an http link, independent of
    // read_manifest's check.
    for (const auto& [url, ok] : cases) EXPECT_EQ(openable_link(url), ok) << url;
    EXPECT_FALSE(open_url("http://example.org/"));
}

// A local port that takes connections and never answers.
struct SilentPort {
    // If the socket cannot be made, bind fails and port stays 0, which the test asserts against.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    SilentPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // Binding port 0 lets the system choose a free loopback port, and getsockname reads it
        // back. After listen the kernel completes connections, but nothing accepts or writes, so a
        // TLS client waits for an answer that never comes.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd); }
};

TEST(UpdateCheck, FetchesOnlyHttpsAndEndsAtOnceWhenAborted) {
    using Clock = std::chrono::steady_clock;
    const HttpsLimits limits{std::chrono::seconds(10), kManifestMaxBytes};
    HttpsAbort abort;
    // Each scheme must be refused before any connection; the error only has to contain "rotocol",
    // so either case of its first letter passes.
    for (const char* url : {"http://127.0.0.1:9/version.json", "file:///etc/hostname",
                            "ftp://127.0.0.1:9/version.json"}) {
        const auto r = https_get(url, limits, abort);
        ASSERT_FALSE(r) << url;
        EXPECT_NE(r.error().find("rotocol"), std::string::npos) << url << ": " << r.error();
    }

    const SilentPort silent;
    ASSERT_NE(silent.port, 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(silent.port) + "/version.json";
    // The abort fires while https_get is still waiting on the silent port.
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        https_abort(abort);
    });
    const auto start = Clock::now();
    EXPECT_FALSE(https_get(url, limits, abort));
    const auto took = Clock::now() - start;
    aborter.join();
    // At least 250 ms shows that the request was really running when aborted, with some slack for
    // timers.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    // An abort that waited would end at the time-out; a loaded machine may
    // still take a second or two to end one that did not.
    EXPECT_LT(took, limits.timeout / 2) << "the abort waited for the time-out";

    // Once aborted, a later request ends before it starts.
    const auto again = Clock::now();
    // The same HttpsAbort is still set, so this call must fail without connecting.
    EXPECT_FALSE(https_get(url, limits, abort));
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(1));
}

TEST(UpdateCheck, TakesTheUrlFromTheEnvironmentOnlyWhenItIsUtf8) {
    ::setenv("OSTREL_UPDATE_URL", "https://127.0.0.1:8443/v.json", 1);
    EXPECT_EQ(update_manifest_url(), "https://127.0.0.1:8443/v.json");
    ::setenv("OSTREL_UPDATE_URL", "https://127.0.0.1/\xff.json", 1);
    EXPECT_TRUE(update_manifest_url().ends_with("/ostrel/version.json"));
    EXPECT_TRUE(update_manifest_url().starts_with("https://"));
    ::unsetenv("OSTREL_UPDATE_URL");
    EXPECT_TRUE(update_manifest_url().ends_with("/ostrel/version.json"));
}

// Seconds since the epoch, read the way start_update_check reads them, so the cases' times line up
// with its own clock.
std::uint64_t wall_clock() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// start_update_check in a process of its own (its once-per-process flag
// is the process's): `calls` times, with update.json as `prefs` makes it,
// the environment's switch unset and a manifest address that refuses at
// once. Gives what each call did and whether update.json changed.
struct StartRun {
    std::vector<UpdateCheckStart> results;
    bool prefs_changed = false;
};
// The parent never calls start_update_check, so each forked child begins with the once-per-process
// flag unset.
StartRun run_start(const std::optional<UpdatePrefs>& prefs, int calls,
                   const char* env_switch = nullptr) {
    test::TempHome home;
    if (prefs) {
        // The prefs are saved before the fork, so the child's load_update_prefs reads them; their
        // text is kept to compare after the child ends.
        EXPECT_TRUE(save_update_prefs(*prefs));
    }
    const std::string before =
        prefs ? test::read_text(home.config() / "update.json") : std::string();
    int pipe_fds[2];
    // Each call's result travels to the parent as one byte through this pipe.
    EXPECT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::unsetenv("OSTREL_NO_UPDATE_CHECK");
        // Only the variable's presence is tested, so an empty value also switches the check off.
        if (env_switch) ::setenv("OSTREL_NO_UPDATE_CHECK", env_switch, 1);
        ::setenv("OSTREL_UPDATE_URL", "https://127.0.0.1:1/version.json", 1);
        for (int i = 0; i < calls; ++i) {
            // The UpdateCheckStart values fit in one char; the parent casts the byte back.
            const auto r = static_cast<char>(start_update_check());
            if (::write(pipe_fds[1], &r, 1) != 1) ::_exit(2);
        }
        // The check thread is joined here, so any save of update.json is finished before the child
        // exits with _exit, which skips the static destructors.
        stop_update_check();
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    StartRun run;
    // The parent has closed its own write end, so read returns end of file once the child exits
    // instead of blocking.
    char r = 0;
    while (::read(pipe_fds[0], &r, 1) == 1) run.results.push_back(static_cast<UpdateCheckStart>(r));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child exits with 2 when a write fails, and a crash is not a normal exit; either one
    // fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto path = home.config() / "update.json";
    // With no update.json before the run, any file at all means the check saved a record.
    run.prefs_changed = prefs ? test::read_text(path) != before : std::filesystem::exists(path);
    return run;
}

TEST(UpdateCheck, StartsOnlyWhenSwitchedOnAndDueOnTheWallClock) {
    using S = UpdateCheckStart;
    const std::uint64_t now = wall_clock();
    // Builds the prefs with the time of the last check and the switch.
    const auto at = [](std::uint64_t last, bool enabled = true) {
        return std::optional<UpdatePrefs>(UpdatePrefs{enabled, last});
    };
    struct Case {
        const char* name;
        std::optional<UpdatePrefs> prefs;
        S want;
    };
    // 23 hours ago is past the 22-hour interval. A record a day ahead is more than 22 hours ahead,
    // so a check is due, while 100 s ahead is not.
    const Case cases[] = {
        {"no update.json", std::nullopt, S::Started},
        {"never checked", at(0), S::Started},
        {"switched off", at(0, false), S::OffInPrefs},
        {"switched off, long ago", at(now - 30 * 86400, false), S::OffInPrefs},
        {"checked an hour ago", at(now - 3600), S::NotDue},
        {"checked 23 hours ago", at(now - 23 * 3600), S::Started},
        {"record 100 s in the future", at(now + 100), S::NotDue},
        {"record a day in the future", at(now + 86400), S::Started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartRun run = run_start(c.prefs, 1);
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_EQ(run.results[0], c.want);
        // A check whose manifest cannot be fetched records nothing.
        EXPECT_FALSE(run.prefs_changed);
    }
    // An empty value still switches the check off.
    const StartRun off = run_start(at(0), 1, "");
    EXPECT_EQ(off.results, std::vector<S>{S::OffInEnvironment});
}

TEST(UpdateCheck, OnlyTheFirstCallOfAProcessCounts) {
    using S = UpdateCheckStart;
    // Even a first call that starts nothing, here because the prefs switch it off, uses up the
    // process's one try.
    EXPECT_EQ(run_start(std::nullopt, 3).results,
              (std::vector<S>{S::Started, S::AlreadyTried, S::AlreadyTried}));
    EXPECT_EQ(run_start(UpdatePrefs{false, 0}, 2).results,
              (std::vector<S>{S::OffInPrefs, S::AlreadyTried}));
}

}  // namespace
}  // namespace ostrel

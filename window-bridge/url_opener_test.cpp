// The launcher that opens a link runs free of the program's signal block: a
// browser started with SIGTERM blocked would outlive the session's logout.
// Nor does it inherit the program's ignored SIGPIPE.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.hpp"
#include "window-bridge/url_opener.hpp"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(UrlOpener, TheLauncherStartsWithNoSignalBlocked) {
    test::TempDir dir;
    const auto seen = dir.path() / "sigblk";
    const auto launcher = dir.path() / "xdg-open";
    // Not a shell script: a shell clears its signal mask as it starts.
    std::ofstream(launcher) << "#!/usr/bin/python3\nimport os\n"
                            << "line = [l for l in open('/proc/self/status') if "
                               "l.startswith('SigBlk')][0]\n"
                            << "open('" << seen.string() << ".part', 'w').write(line)\n"
                            << "os.rename('" << seen.string() << ".part', '" << seen.string()
                            << "')\n";
    // owner_all makes the script executable.
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    const std::string old_path = getenv("PATH");
    // Putting the directory first makes posix_spawnp find the fake before any real launcher.
    setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);

    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The spawned process starts with the calling thread's mask, so SIGINT and SIGTERM are blocked
    // only around the call and restored right after.
    pthread_sigmask(SIG_BLOCK, &stop, &previous);
    const auto opened = open_url("https://example.org/release");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    setenv("PATH", old_path.c_str(), 1);
    // Checked only after PATH and the mask are restored, so a failure leaves neither changed.
    ASSERT_TRUE(opened) << opened.error();

    // The launcher runs detached, so the test polls every 10 ms for up to 30 s for its file.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::ifstream in(seen);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "the launcher did not run within 30 s";
    // Sixteen zero hex digits mean no signal is blocked.
    EXPECT_EQ(line, "SigBlk:\t0000000000000000");
}

TEST(UrlOpener, TheLauncherStartsWithSigpipeAtItsDefault) {
    test::TempDir dir;
    const auto seen = dir.path() / "sigign";
    const auto launcher = dir.path() / "xdg-open";
    // A shell keeps the ignored signals it starts with (python would ignore
    // SIGPIPE itself).
    std::ofstream(launcher) << "#!/bin/sh\ngrep ^SigIgn: /proc/$$/status > '" << seen.string()
                            << ".part'\nmv '" << seen.string() << ".part' '" << seen.string()
                            << "'\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    const std::string old_path = getenv("PATH");
    setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);

    // signal returns the previous disposition, which is put back after the call.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    const auto opened = open_url("https://example.org/release");
    signal(SIGPIPE, previous);
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(opened) << opened.error();

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::ifstream in(seen);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "the launcher did not run within 30 s";
    // The mask is hexadecimal after the colon.
    const auto ignored = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    // Signal n is bit n-1 of the mask; this bit is clear only when SIGPIPE is not ignored.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

}  // namespace
}  // namespace ostrel

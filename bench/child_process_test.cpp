// A child's line read whole: split over writes, cut short by an end of
// file, or never coming; a child's marker file awaited while it runs; a
// process's resident memory.
#include "bench/child_process.hpp"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace ostrel::bench {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    void write_text(const char* text) {
        ASSERT_EQ(write(fds[1], text, std::strlen(text)), ssize_t(std::strlen(text)));
    }
    bool drained() const {
        int queued = 0;
        return ioctl(fds[0], FIONREAD, &queued) == 0 && queued == 0;
    }
};

// Xvfb writes its display number and the newline apart: the line is not
// done once the first write has been read.
TEST(ReadLine, WaitsForTheNewlineAcrossWrites) {
    Pipe p;
    p.write_text("1");
    auto line = std::async(std::launch::async, [&] { return read_line(p.fds[0], 60s); });
    while (!p.drained()) std::this_thread::yield();
    p.write_text("2\n");
    const auto got = line.get();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got.value(), "12");
}

TEST(ReadLine, FailsOnAnEndOfFileBeforeTheNewline) {
    Pipe p;
    p.write_text("3");
    close(p.fds[1]);
    p.fds[1] = -1;
    const auto got = read_line(p.fds[0], 60s);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "it ended after \"3\"");
}

TEST(ReadLine, FailsOnceTheWaitHasPassed) {
    Pipe p;
    const auto got = read_line(p.fds[0], 20ms);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "no line within 20 ms");
}

struct Marker {
    std::string path = std::filesystem::temp_directory_path() /
                       ("child-process-test-marker-" + std::to_string(getpid()));
    Marker() { std::filesystem::remove(path); }
    ~Marker() { std::filesystem::remove(path); }
};

pid_t shell(const std::string& script) {
    const auto pid = spawn_program({"sh", "-c", script}, environment_with({}));
    EXPECT_TRUE(pid) << pid.error();
    return pid ? pid.value() : -1;
}

TEST(AwaitFile, FindsTheFileTheRunningChildMakes) {
    Marker m;
    const pid_t pid = shell("sleep 0.2; : > '" + m.path + "'; exec sleep 60");
    const FileWait w = await_file(m.path, pid, std::chrono::steady_clock::now() + 60s);
    EXPECT_TRUE(w.found);
    EXPECT_FALSE(w.ended);
    terminate(pid);
}

// A child that ends without its marker must not be waited for until the
// time-out, and its status must not be lost to the wait.
TEST(AwaitFile, GivesTheStatusOfAChildThatEndedFirst) {
    Marker m;
    const pid_t pid = shell("exit 3");
    const auto t0 = std::chrono::steady_clock::now();
    const FileWait w = await_file(m.path, pid, t0 + 60s);
    EXPECT_FALSE(w.found);
    ASSERT_TRUE(w.ended);
    EXPECT_EQ(describe_wait_status(*w.ended), "exit status 3");
}

TEST(AwaitFile, GivesUpAtTheTimeOut) {
    Marker m;
    const pid_t pid = shell("exec sleep 60");
    const FileWait w = await_file(m.path, pid, std::chrono::steady_clock::now() + 50ms);
    EXPECT_FALSE(w.found);
    EXPECT_FALSE(w.ended);
    terminate(pid);
}

// VmRSS is in kB: 64 MiB touched shows as 64 more, and an ended process has
// none to read.
TEST(ResidentMib, ReadsVmRssInMib) {
    const auto before = resident_mib(getpid());
    ASSERT_TRUE(before) << before.error();
    std::vector<char> held(64 << 20, 1);
    const auto after = resident_mib(getpid());
    ASSERT_TRUE(after) << after.error();
    EXPECT_NEAR(after.value() - before.value(), 64.0, 4.0);
    EXPECT_EQ(held[12345], 1);
    const pid_t pid = shell("exit 0");
    wait_for(pid);
    EXPECT_FALSE(resident_mib(pid));
}

}  // namespace
}  // namespace ostrel::bench

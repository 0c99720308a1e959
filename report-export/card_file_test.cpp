/*
 * Tests card_path's extension handling and write_card_file against a real temporary folder. The
 * tests check the whole contents after each write, that no staging file is left over, the new
 * file's mode under the umask, that symbolic links are replaced rather than followed, and the
 * cleanup after failures to stage, rename or write. Umask and the rlimit test change process-wide
 * state and put it back.
 */
#include "report-export/card_file.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    // On POSIX the path converts to its native byte string, so names that are not UTF-8 compare as
    // they are.
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    // lstat reports a symbolic link itself rather than the file it points to, which the link test
    // relies on.
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

// Sets the process's umask for one scope.
struct Umask {
    // umask returns the previous mask, which the destructor restores even when an assertion leaves
    // the scope early.
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

TEST(CardPath, ReplacesOrAppendsTheExtensionKeepingTheBytes) {
    struct Case {
        const char* source;
        const char* extension;
        const char* card;
    } const cases[] = {
        {"/music/song.flac", "ostrel.svg", "/music/song.ostrel.svg"},
        {"/a/b/Track.wav", "ostrel.png", "/a/b/Track.ostrel.png"},
        {"/a/b/Track", "ostrel.svg", "/a/b/Track.ostrel.svg"},
        {"/a/b.c/d", "ostrel.svg", "/a/b.c/d.ostrel.svg"},
        {"/a/.hidden", "ostrel.svg", "/a/.hidden.ostrel.svg"},
        {"take.1.aiff", "ostrel.svg", "take.1.ostrel.svg"},
        {"/x/T\xFF\xFE.wav", "ostrel.svg", "/x/T\xFF\xFE.ostrel.svg"},
    };
    // The cases cover a stem that holds dots (take.1 keeps its .1), a dot in a folder name, a
    // hidden file whose leading dot is not an extension, and bytes that are not UTF-8.
    for (const auto& c : cases) {
        EXPECT_EQ(card_path(c.source, c.extension).native(), c.card) << c.source;
    }
}

TEST(CardFile, WritesOrReplacesTheWholeFileAndLeavesNoStagingFile) {
    test::TempDir dir;
    const fs::path target = dir.path() / "Track.ostrel.svg";
    // The shorter second text checks that the file is replaced whole rather than overwritten from
    // its start.
    ASSERT_TRUE(write_card_file(target, "first, longer text"));
    EXPECT_EQ(test::read_text(target), "first, longer text");
    ASSERT_TRUE(write_card_file(target, "second"));
    EXPECT_EQ(test::read_text(target), "second");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"Track.ostrel.svg"});

    // A name that is not UTF-8 is written under its own bytes.
    const fs::path raw = dir.path() / "T\xFF.ostrel.png";
    ASSERT_TRUE(write_card_file(raw, std::string("\x89PNG\0", 5)));
    EXPECT_EQ(test::read_text(raw), std::string("\x89PNG\0", 5));
}

TEST(CardFile, NewFileModeFollowsTheUmask) {
    test::TempDir dir;
    struct Case {
        mode_t umask;
        mode_t mode;
    } const cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        Umask scoped(c.umask);
        const fs::path target = dir.path() / ("card-" + std::to_string(c.umask));
        ASSERT_TRUE(write_card_file(target, "x"));
        EXPECT_EQ(mode_of(target) & 0777, c.mode) << std::oct << c.umask;
    }
}

TEST(CardFile, ASymbolicLinkAtTheTargetIsReplacedNotFollowed) {
    test::TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path victim = elsewhere / "victim.txt";
    test::write_text(victim, "keep me");
    const fs::path target = dir.path() / "Track.ostrel.svg";
    // target points at an existing file and dangling at a name not yet made, covering both ways a
    // write through the link could land elsewhere.
    fs::create_symlink(victim, target);
    const fs::path dangling = dir.path() / "Other.ostrel.svg";
    fs::create_symlink(elsewhere / "made-through-link", dangling);

    ASSERT_TRUE(write_card_file(target, "card"));
    ASSERT_TRUE(write_card_file(dangling, "card"));

    EXPECT_TRUE(S_ISREG(mode_of(target)));
    EXPECT_EQ(test::read_text(target), "card");
    EXPECT_EQ(test::read_text(victim), "keep me");
    EXPECT_TRUE(S_ISREG(mode_of(dangling)));
    EXPECT_EQ(names_in(elsewhere), std::set<std::string>{"victim.txt"});
}

TEST(CardFile, AFailureLeavesNothingBehindAndTheOldFileIntact) {
    test::TempDir dir;
    // No such folder: nothing can be staged.
    auto missing = write_card_file(dir.path() / "gone" / "Track.ostrel.svg", "card");
    ASSERT_FALSE(missing);
    // Creating the staging file in a missing folder fails with ENOENT, which is passed on
    // unchanged.
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    // A directory in the way: the rename fails after the staging file was
    // written, and that file goes again.
    fs::create_directory(dir.path() / "Track.ostrel.svg");
    auto blocked = write_card_file(dir.path() / "Track.ostrel.svg", "card");
    ASSERT_FALSE(blocked);
    // Renaming a file over a directory fails with EISDIR; the directory stays empty, which shows
    // nothing was written inside it.
    EXPECT_EQ(blocked.error(), std::errc::is_a_directory);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"Track.ostrel.svg"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "Track.ostrel.svg"));
}

// A full disk, as a file size limit: the write fails part way.
TEST(CardFile, AWriteThatFailsPartWayRemovesTheStagingFile) {
    test::TempDir dir;
    const fs::path target = dir.path() / "Track.ostrel.png";
    test::write_text(target, "old card");

    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // 4096 bytes is far below the 100000 bytes written, so the failure comes part way through
    // write_all.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = write_card_file(target, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::errc::file_too_large);
    EXPECT_EQ(test::read_text(target), "old card");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"Track.ostrel.png"});
}

}  // namespace
}  // namespace ostrel

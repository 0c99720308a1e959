// The target store: built-ins always there, user targets in "targets.json",
// refused operations changing nothing in memory or on disk.
#include "ostrel-targets/target_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel-core/atomic_file.hpp"
#include "ostrel-core/captured_reports.hpp"
#include "ostrel-core/hostile_files.hpp"
#include "ostrel-core/test_golden.hpp"
#include "ostrel-targets/test_targets.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

// Only id and name are set; every other field keeps its default.
ReferenceTarget user(const char* id, const char* name) {
    ReferenceTarget t;
    t.id = std::string(id);
    t.name = std::string(name);
    return t;
}

// Each test gets its own TempHome, whose config() directory holds the targets file. put and
// on_disk write and read that file as raw text.
class TargetStoreTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return home_.config() / "targets.json"; }
    std::string on_disk() const { return test::read_text(file()); }
    void put(const std::string& text) const { test::write_text(file(), text); }
    std::vector<std::string> user_names(const TargetStore& s) const {
        std::vector<std::string> names;
        for (const auto& t : s.users) names.push_back(t.name);
        return names;
    }

    test::TempHome home_;
};

// With no file there are no reports, the 17 built-ins come in their fixed order, and concatenating
// them with no users gives the built-ins unchanged.
TEST_F(TargetStoreTest, NoFileGivesTheBuiltinsAndNoError) {
    test::CapturedReports reports;
    TargetStore s = target_store_load(file());
    EXPECT_TRUE(reports.all().empty());
    EXPECT_EQ(s.builtins.size(), 17u);
    EXPECT_EQ(s.builtins.front().id, "spotify");
    EXPECT_EQ(s.builtins.back().id, "raw-default");
    EXPECT_TRUE(s.users.empty());
    EXPECT_FALSE(s.load_error);
    auto all = targets_concat(s.builtins, s.users);
    EXPECT_EQ(all, s.builtins);
}

// Each upsert saves, so after the second one the file must match the golden text byte for byte and
// no ".tmp" file may be left. On reload the same users follow the 17 built-ins, at indexes 17 and
// 18.
TEST_F(TargetStoreTest, SavesOneTargetOfEachModeAsTheGoldenFile) {
    TargetStore s = target_store_load(file());
    ASSERT_TRUE(target_store_upsert(s, test::user_ceiling_target()));
    ASSERT_TRUE(target_store_upsert(s, test::user_center_target()));
    EXPECT_EQ(on_disk(), test::golden("ostrel-targets/testdata/targets_one_of_each.json"));
    EXPECT_FALSE(std::filesystem::exists(home_.config() / "targets.json.tmp"));

    TargetStore again = target_store_load(file());
    EXPECT_FALSE(again.load_error);
    EXPECT_EQ(again.users, s.users);
    auto all = targets_concat(again.builtins, again.users);
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all[17].id, "my-master");
    EXPECT_EQ(all[18].id, "radio");
}

// A version of 7 and a builtin flag of true load without error but are dropped. The loaded user is
// not built-in, an upserted target that claims builtin is stored as not built-in, and the save
// writes version 1 with no true builtin flag.
TEST_F(TargetStoreTest, FileFlagsAndVersionAreNotTrusted) {
    put(R"({"version": 7, "presets": [{"id": "a", "name": "A", "builtin": true}]})");
    TargetStore s = target_store_load(file());
    ASSERT_FALSE(s.load_error);
    ASSERT_EQ(s.users.size(), 1u);
    EXPECT_FALSE(s.users[0].builtin);

    ReferenceTarget claimed = user("b", "B");
    claimed.builtin = true;
    ASSERT_TRUE(target_store_upsert(s, claimed));
    EXPECT_FALSE(s.users[1].builtin);
    EXPECT_NE(on_disk().find("\"version\": 1,"), std::string::npos);
    EXPECT_EQ(on_disk().find("\"builtin\": true"), std::string::npos);
}

// Memory and the disk text are captured first. Every refused call must leave both unchanged:
// upsert and delete of a built-in id, delete of an absent id, and deletes of ids that differ from
// "a" only by case or by a trailing space.
TEST_F(TargetStoreTest, RefusedOperationsChangeNothing) {
    put(R"({"version": 1, "presets": [{"id": "a", "name": "A"}]})");
    const std::string before = on_disk();
    TargetStore s = target_store_load(file());
    const auto users = s.users;

    auto up = target_store_upsert(s, user("spotify", "Changed"));
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error().kind, TargetErrorKind::ImmutableBuiltin);
    EXPECT_EQ(target_error_text(up.error()),
              "builtin target 'spotify' is immutable \u2014 duplicate it to edit");
    auto del = target_store_delete(s, "spotify");
    ASSERT_FALSE(del);
    EXPECT_EQ(del.error().kind, TargetErrorKind::ImmutableBuiltin);
    auto missing = target_store_delete(s, "nobody");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, TargetErrorKind::NotFound);
    EXPECT_EQ(target_error_text(missing.error()), "no target with id 'nobody'");
    // Ids compare as exact bytes.
    EXPECT_FALSE(target_store_delete(s, "A"));
    EXPECT_FALSE(target_store_delete(s, "a "));

    EXPECT_EQ(s.users, users);
    EXPECT_EQ(on_disk(), before);
}

// A target picked from the list is the one judged: an id that a built-in or
// an earlier user target has is replaced in memory by a free one, never by
// an id stored later in the file, and the file stays as it is until a save.
TEST_F(TargetStoreTest, RepeatedIdsGoByFreeIdsAndAreReported) {
    // The file order is "dup", a built-in id, "dup", "dup-2", "dup". All stored ids are reserved,
    // so the second "dup" skips "dup-2" and takes "dup-3", and the last "dup" takes "dup-4". The
    // built-in duplicate gets its id plus "-2", which makes three changes in one report.
    put(R"({"version": 1, "presets": [{"id": "dup", "name": "Dup A"},
        {"id": "spotify", "name": "Fake Spotify"}, {"id": "dup", "name": "Dup B"},
        {"id": "dup-2", "name": "Dup C"}, {"id": "dup", "name": "Dup\nD"}]})");
    const std::string before = on_disk();
    test::CapturedReports reports;
    TargetStore s = target_store_load(file());
    std::vector<std::string> ids;
    for (const auto& t : s.users) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"dup", "spotify-2", "dup-3", "dup-2", "dup-4"}));
    // Loading never rewrites the file; the renamed ids exist only in memory.
    EXPECT_EQ(on_disk(), before);
    // One line for all, however many there are.
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].kind, SettingsProblemKind::Amended);
    EXPECT_EQ(reports.all()[0].reason,
              "3 targets have the id of a built-in or an earlier target and go by other ids; the "
              "first: the target \"Fake Spotify\" has the id \"spotify\" of a built-in target; "
              "it goes by \"spotify-2\" instead");

    // The renamed ones are targets of their own: edited and deleted alone.
    ASSERT_TRUE(target_store_upsert(s, user("spotify-2", "Mine")));
    // The upsert before this replaced only the former built-in duplicate, and this delete removes
    // only "Dup B", because every id is now distinct. These saves write the in-memory ids, so a
    // reload gives exactly the same users.
    ASSERT_TRUE(target_store_delete(s, "dup-3"));
    EXPECT_EQ(user_names(s), (std::vector<std::string>{"Dup A", "Mine", "Dup C", "Dup\nD"}));
    EXPECT_EQ(target_store_load(file()).users, s.users);

    // A single one is told alone, its name quoted so that it keeps to its line.
    put(R"({"version": 1, "presets": [{"id": "dup", "name": "A"}, {"id": "dup", "name": "B\nC"}]})");
    // The reports are cleared so that only the second load's report is counted.
    reports.all().clear();
    (void)target_store_load(file());
    ASSERT_EQ(reports.all().size(), 1u);
    // With a single change, the report is that change alone, and the name's newline shows as a
    // backslash and n inside the quotes.
    EXPECT_EQ(reports.all()[0].reason,
              "the target \"B\\nC\" has the id \"dup\" of an earlier target; it goes by \"dup-2\" "
              "instead");
}

// The file is set to mode 0600 and must keep exactly that mode after a save, and it must still
// read back.
TEST_F(TargetStoreTest, APrivateTargetsFileStaysPrivate) {
    put(R"({"version": 1, "presets": []})");
    ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
    TargetStore s = target_store_load(file());
    ASSERT_TRUE(target_store_upsert(s, user("mine", "Mine")));
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(user_names(target_store_load(file())), (std::vector<std::string>{"Mine"}));
}

// Upsert of an existing id replaces that target where it stands and a new id is appended. Deleting
// every user leaves the pretty-printed file with an empty presets array and no trailing newline.
TEST_F(TargetStoreTest, UpsertReplacesInPlaceOrAppendsAndDeleteRemoves) {
    put(R"({"version": 1, "presets": [{"id": "d", "name": "D1"}, {"id": "e", "name": "E"}]})");
    TargetStore s = target_store_load(file());
    ASSERT_TRUE(target_store_upsert(s, user("d", "D3")));
    EXPECT_EQ(user_names(s), (std::vector<std::string>{"D3", "E"}));
    ASSERT_TRUE(target_store_upsert(s, user("f", "F")));
    EXPECT_EQ(user_names(s), (std::vector<std::string>{"D3", "E", "F"}));
    ASSERT_TRUE(target_store_delete(s, "d"));
    EXPECT_EQ(user_names(s), (std::vector<std::string>{"E", "F"}));
    EXPECT_EQ(user_names(target_store_load(file())), user_names(s));
    ASSERT_TRUE(target_store_delete(s, "e"));
    ASSERT_TRUE(target_store_delete(s, "f"));
    EXPECT_EQ(on_disk(), "{\n  \"version\": 1,\n  \"presets\": []\n}");
}

// Each damaged file must set load_error with the expected kind and message start. It must be
// reported once with the file's path and the same text, and must leave only the built-ins. Bad
// UTF-8 is expected as Io, not Json.
TEST_F(TargetStoreTest, UnreadableFilesAreReportedAndKeptAsideOnSave) {
    struct Case {
        const char* name;
        std::string text;
        TargetErrorKind kind;
        const char* text_start;
    };
    const Case cases[] = {
        {"bad json", "{\"version\": 1, \"presets\": [", TargetErrorKind::Json,
         "target file is not valid JSON: "},
        {"missing name", R"({"version": 1, "presets": [{"id": "x"}]})", TargetErrorKind::Json,
         "target file is not valid JSON: missing field `name` at line 1 column "},
        {"not utf-8", "{\"version\": 1, \"presets\": [{\"id\": \"x\", \"name\": \"\xff\"}]}",
         TargetErrorKind::Io, "target file I/O failed: "},
    };
    test::CapturedReports reports;
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.text);
        reports.all().clear();
        TargetStore s = target_store_load(file());
        ASSERT_TRUE(s.load_error);
        EXPECT_EQ(s.load_error->kind, c.kind);
        EXPECT_EQ(target_error_text(*s.load_error).rfind(c.text_start, 0), 0u)
            << target_error_text(*s.load_error);
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(reports.all()[0].file, file());
        EXPECT_EQ(reports.all()[0].reason, target_error_text(*s.load_error));
        EXPECT_TRUE(s.users.empty());
        EXPECT_EQ(s.builtins.size(), 17u);

        // The first save after a damaged load puts the damaged text aside. kept counts 0, 1, 2
        // across the cases, so each copy sits at its own unreadable_copy_path and must still hold
        // its case's text.
        ASSERT_TRUE(target_store_upsert(s, user("new", "New")));
        // Each damaged file under its own name, the earlier ones untouched.
        EXPECT_EQ(test::read_text(unreadable_copy_path(file(), kept++)), c.text);
        // After the save, the file reads again and holds only the new user.
        EXPECT_EQ(target_store_load(file()).users.size(), 1u);
    }
}

// A fifo, a link to /dev/zero and an oversized file must each fail at once as an Io error with
// exactly the text given, and then be put aside on the next save.
TEST_F(TargetStoreTest, WhatIsNotATargetFileIsAnIoErrorAtOnceAndKeptAsideOnSave) {
    test::HangGuard guard(20);
    const std::pair<test::Hostile, const char*> cases[] = {
        {test::Hostile::Fifo, "target file I/O failed: not a regular file"},
        {test::Hostile::LinkToDevZero, "target file I/O failed: not a regular file"},
        {test::Hostile::TooLarge, "target file I/O failed: larger than 4 MiB"},
    };
    int kept = 0;
    for (const auto& [hostile, text] : cases) {
        SCOPED_TRACE(test::hostile_name(hostile));
        test::make_hostile(file(), hostile);
        TargetStore s = target_store_load(file());
        ASSERT_TRUE(s.load_error);
        EXPECT_EQ(target_error_text(*s.load_error), text);
        ASSERT_TRUE(target_store_upsert(s, user("new", "New")));
        // symlink_status checks the kept entry itself without following it, so a kept link counts
        // even though it is not a regular file.
        EXPECT_TRUE(std::filesystem::exists(
            std::filesystem::symlink_status(unreadable_copy_path(file(), kept++))));
        EXPECT_EQ(target_store_load(file()).users.size(), 1u);
    }
}

// A directory at the file's path loads as an Io error. The upsert's save fails as Io too, yet the
// new user stays in memory and the directory is left in place.
TEST_F(TargetStoreTest, DirectoryInPlaceIsAnIoErrorAndSaveFailsKeepingMemory) {
    std::filesystem::create_directories(file());
    TargetStore s = target_store_load(file());
    ASSERT_TRUE(s.load_error);
    EXPECT_EQ(s.load_error->kind, TargetErrorKind::Io);
    auto r = target_store_upsert(s, user("x", "X"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, TargetErrorKind::Io);
    EXPECT_EQ(s.users.size(), 1u);  // the change stays in memory
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

// With a plain file where the config directory should be, the save fails with an Io error and that
// file's content is left untouched.
TEST_F(TargetStoreTest, PlainFileWhereTheDirectoryShouldBe) {
    test::write_text(home_.config(), "in the way");
    TargetStore s = target_store_load(file());
    auto r = target_store_upsert(s, user("x", "X"));
    ASSERT_FALSE(r);
    EXPECT_EQ(target_error_text(r.error()).rfind("target file I/O failed: ", 0), 0u);
    EXPECT_EQ(test::read_text(home_.config()), "in the way");
}

}  // namespace
}  // namespace ostrel

// Saving settings files: whole files only, even when the saving process is
// killed, and the previous file intact after every failure.
#include "ostrel-core/atomic_file.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-core/captured_reports.hpp"
#include "ostrel-core/config_dir.hpp"
#include "ostrel-core/hostile_files.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-core/layout_presets.hpp"
#include "ostrel-core/test_golden.hpp"
#include "ostrel-core/update_prefs.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

// Version i of a record whose size varies with i, so that a torn write
// could not pass for a whole one.
AudioPrefs version(int i) {
    AudioPrefs p;
    // Length 100 + (i % 50) * 300: version 1 has 400 'b's and version 49 has 14800 'x's, so
    // neighbouring versions differ in size; output_device carries i so a reader can rebuild the
    // record it should match.
    p.input_device = std::string(100 + (i % 50) * 300, static_cast<char>('a' + i % 26));
    p.output_device = std::to_string(i);
    p.monitor_mute = i % 2 == 0;
    return p;
}

// Runs `body` in a child process and returns its exit status.
template <class F>
int in_child(F body) {
    pid_t pid = fork();
    // The body's return value becomes the exit status; _exit skips the test framework's teardown
    // in the child.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus its number, e.g. 109 for SIGKILL, so it cannot
    // pass for the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(AtomicSave, KilledSaverNeverLeavesAPartFile) {
    test::TempHome home;
    ASSERT_TRUE(save_audio_prefs(version(0)));
    const auto path = *audio_prefs_path();
    std::mt19937 rng(128);
    for (int round = 0; round < 40; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // The saver never returns; it saves ever newer versions until it is killed.
            for (int i = 1;; ++i) (void)save_audio_prefs(version(i));
        }
        // The fixed seed gives the same delays, 0 to 19999 microseconds, on every run, so the kill
        // lands at varied points of the write and rename.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        for (int reads = 0; reads < 20; ++reads) {
            auto text = read_settings_bytes(path);
            ASSERT_TRUE(text) << text.error().message();
            auto read = settings_from_text<AudioPrefs>(text.value());
            ASSERT_TRUE(read) << "round " << round << ": " << text.value().substr(0, 80);
            // A file mixing two versions would not equal the version its own output_device names.
            ASSERT_EQ(*read, version(std::stoi(read->output_device.value())));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // After the kill, whatever save was cut short, the file must still read as one whole
        // version.
        auto after = settings_from_text<AudioPrefs>(read_settings_bytes(path).value());
        ASSERT_TRUE(after);
        ASSERT_EQ(*after, version(std::stoi(after->output_device.value())));
    }
}

TEST(AtomicSave, SuccessfulSaveLeavesNoStagingFile) {
    test::TempHome home;
    ASSERT_TRUE(save_audio_prefs(AudioPrefs{}));
    EXPECT_EQ(test::read_text(home.config() / "audio.json"),
              test::golden("ostrel-core/testdata/audio_prefs_default.json"));
    // The rename consumed the staging file, so nothing named audio.json.tmp remains.
    EXPECT_FALSE(std::filesystem::exists(home.config() / "audio.json.tmp"));
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
}

mode_t permission_bits(const std::filesystem::path& p) {
    struct stat st {};
    // 07777 keeps the set-id and sticky bits too, so a stray one would show; 0 when lstat fails.
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the process's file-creation mask for a scope.
class UmaskScope {
  public:
    // umask returns the mask it replaced, which the destructor puts back.
    explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(before_); }

  private:
    mode_t before_;
};

// A file the user made private stays so after a save; a new one is made as
// the umask says.
TEST(AtomicSave, SavesKeepTheFileModeAndNewFilesFollowTheUmask) {
    // 0400 still saves: the staging file is written through the descriptor opened when it was
    // created, and the rename needs only the directory to be writable.
    for (const mode_t before : {0600, 0640, 0400, 0666}) {
        SCOPED_TRACE(before);
        // With umask 022, 0666 can only come back through the fchmod after creation, since the
        // file is made 0644.
        UmaskScope mask(022);
        test::TempHome home;
        const auto path = home.config() / "defaults.json";
        ASSERT_TRUE(save_instance_defaults(InstanceState{}));
        ASSERT_EQ(::chmod(path.c_str(), before), 0);
        InstanceState changed;
        changed.theme = "paper";
        ASSERT_TRUE(save_instance_defaults(changed));
        EXPECT_EQ(permission_bits(path), before);
        EXPECT_EQ(load_instance_defaults(), changed);
    }
    // Each pair is umask and expected mode: 0666 less 022 is 0644, less 077 is 0600, less 002 is
    // 0664.
    const std::pair<mode_t, mode_t> made[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& [mask, mode] : made) {
        SCOPED_TRACE(mask);
        UmaskScope scope(mask);
        test::TempHome home;
        ASSERT_TRUE(save_audio_prefs(version(1)));
        EXPECT_EQ(permission_bits(home.config() / "audio.json"), mode);
    }
}

TEST(AtomicSave, PlainFileWhereTheDirectoryShouldBe) {
    test::TempHome home;
    // A plain file named .config stops the config directory from being made below it.
    test::write_text(home.root() / ".config", "not a directory");
    // Both saves fail, the file in the way is untouched, and loading falls back to the defaults.
    EXPECT_FALSE(save_audio_prefs(version(1)));
    EXPECT_FALSE(save_layout_presets({}));
    EXPECT_EQ(test::read_text(home.root() / ".config"), "not a directory");
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});

    test::TempHome other;
    // Here the config directory's own path is a plain file.
    test::write_text(other.config(), "in the way");
    EXPECT_FALSE(save_update_prefs(UpdatePrefs{}));
    EXPECT_EQ(test::read_text(other.config()), "in the way");
}

TEST(AtomicSave, ReadOnlyDirectoryGivesAnErrorAndKeepsTheFile) {
    test::TempHome home;
    ASSERT_TRUE(save_audio_prefs(version(1)));
    std::filesystem::permissions(home.root(), std::filesystem::perms(0755));
    std::filesystem::permissions(home.root() / ".config", std::filesystem::perms(0755));
    // Only the config directory is made read-only, so the staging file cannot be created, while
    // the parents stay searchable and the old file readable.
    std::filesystem::permissions(home.config(), std::filesystem::perms(0555));
    const std::string before = test::read_text(home.config() / "audio.json");
    int status = in_child([] {
        // Root writes anywhere; drop to an ordinary account for the attempt.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
            return 2;
        }
        // Exit 0 means the save failed as it should; 1 means it wrongly succeeded; 2 that dropping
        // to the other account failed.
        return save_audio_prefs(version(2)) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    // The earlier file is unchanged and no staging file was left behind.
    EXPECT_EQ(test::read_text(home.config() / "audio.json"), before);
    EXPECT_FALSE(std::filesystem::exists(home.config() / "audio.json.tmp"));
}

TEST(AtomicSave, FailedSaveLeavesNoStagingFileAndSaysWhy) {
    namespace fs = std::filesystem;
    test::TempHome home;
    test::CapturedReports reports;
    const fs::path defaults = home.config() / "defaults.json";
    // defaults.json is a non-empty directory: the staging file is written, but renaming it over
    // the directory fails with is_a_directory.
    fs::create_directories(defaults / "inside");
    // A second attempt shows the staging file left by the first failure does not change the
    // outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto saved = save_instance_defaults(InstanceState{});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), std::errc::is_a_directory);
    }
    // symlink_status also catches a dangling link left under the staging name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.config() / "defaults.json.tmp")));
    // The directory and its contents survive both failed saves.
    EXPECT_TRUE(fs::is_directory(defaults / "inside"));
    // Each attempt is handed on; the logger says it once.
    ASSERT_EQ(reports.all().size(), 2u);
    EXPECT_EQ(reports.all()[0].file, defaults);
    EXPECT_EQ(reports.all()[0].reason, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_EQ(reports.all()[0].kind, SettingsProblemKind::NotSaved);
}

TEST(AtomicSave, TextItsLoaderWouldRefuseIsNeverWritten) {
    test::TempHome home;
    test::CapturedReports reports;
    ASSERT_TRUE(save_audio_prefs(version(1)));
    const auto path = home.config() / "audio.json";
    const std::string before = test::read_text(path);
    AudioPrefs huge;
    // input_device alone is as long as the read limit, so the whole serialized text is over it.
    huge.input_device = std::string(kSettingsFileMaxBytes, 'x');
    const std::pair<const char*, std::function<SaveResult()>> cases[] = {
        {"over the read limit", [&] { return save_audio_prefs(huge); }},
        {"does not read back",
         [&] {
             // Called directly with a text the AudioPrefs check refuses; the save must fail before
             // anything is written.
             return save_file_atomically(path, "{\"monitor_mute\": 1}",
                                         &settings_text_readable<AudioPrefs>);
         }},
    };
    const SettingsReadError expected[] = {SettingsReadError::TooLarge,
                                          SettingsReadError::WouldNotReadBack};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        auto saved = cases[i].second();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), make_error_code(expected[i]));
        EXPECT_EQ(test::read_text(path), before);
        EXPECT_FALSE(std::filesystem::exists(home.config() / "audio.json.tmp"));
    }
    // Each refused save is reported once, both counted in the capture.
    EXPECT_EQ(reports.all().size(), 2u);
}

// A compact defaults file with one kind repeated until it is near the read
// limit: pretty-printed as it was read, it would pass the limit and the
// next start would lose every default.
TEST(AtomicSave, DefaultsWithARepeatedKindLoadAndSaveSmall) {
    test::TempHome home;
    std::string order = "\"spectrum\"";
    // 349999 commas each followed by a 10-character quoted name, plus the first name, make 3849999
    // bytes, still below the limit as asserted next.
    for (int i = 1; i < 350000; ++i) order += ",\"spectrum\"";
    const std::string text = "{\"v\":2,\"layout\":{\"order\":[" + order + "]},\"theme\":\"paper\"}";
    ASSERT_LT(text.size(), kSettingsFileMaxBytes);
    test::write_text(home.config() / "defaults.json", text);
    auto loaded = load_instance_defaults();
    ASSERT_TRUE(loaded);
    // The repeated kinds collapse to one on load, which is why the saved file stays under 4096
    // bytes.
    EXPECT_EQ(loaded->layout.order, std::vector<PanelKind>{PanelKind::Spectrum});
    EXPECT_EQ(loaded->theme, "paper");
    ASSERT_TRUE(save_instance_defaults(*loaded));
    EXPECT_LT(std::filesystem::file_size(home.config() / "defaults.json"), 4096u);
    EXPECT_EQ(load_instance_defaults(), loaded);
}

TEST(AtomicSave, FileSizeLimitGivesAnErrorAndKeepsTheFile) {
    test::TempHome home;
    ASSERT_TRUE(save_audio_prefs(version(0)));
    const std::string before = test::read_text(home.config() / "audio.json");
    int status = in_child([] {
        // With SIGXFSZ ignored, writing past the limit makes write fail with file_too_large
        // instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes is far below version 49's 14800-character device name.
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        auto r = save_audio_prefs(version(49));
        if (r) return 1;
        // Exit 3 marks a failure with another reason than file_too_large.
        return r.error() == std::errc::file_too_large ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::read_text(home.config() / "audio.json"), before);
    // The partly written staging file is removed on the write error, and the old file stays.
    EXPECT_FALSE(std::filesystem::exists(home.config() / "audio.json.tmp"));
}

TEST(AtomicSave, FileThatFailedToLoadIsKeptAsideBeforeItIsReplaced) {
    test::TempHome home;
    const auto layouts = home.config() / "layouts.json";
    const auto kept = home.config() / "layouts.json.unreadable";
    // A preset with only a name fails to load, so the loader gives an empty list; the file is
    // damaged in this sense.
    test::write_text(layouts, "{\"version\": 1, \"presets\": [{\"name\": \"lost?\"}]}");
    EXPECT_TRUE(load_layout_presets().empty());

    std::vector<LayoutPreset> presets = {{"Mine", compact_layout()}};
    // Before the rename, the damaged file is kept under layouts.json.unreadable.
    ASSERT_TRUE(save_layout_presets(presets));
    EXPECT_EQ(test::read_text(kept), "{\"version\": 1, \"presets\": [{\"name\": \"lost?\"}]}");
    EXPECT_EQ(load_layout_presets(), presets);

    // A file that reads is replaced without a copy, and the copy stays.
    presets.push_back({"Other", LayoutState{}});
    ASSERT_TRUE(save_layout_presets(presets));
    EXPECT_EQ(load_layout_presets(), presets);
    EXPECT_EQ(test::read_text(kept), "{\"version\": 1, \"presets\": [{\"name\": \"lost?\"}]}");

    // No audio.json existed, so nothing is kept aside for it.
    ASSERT_TRUE(save_audio_prefs(AudioPrefs{}));
    EXPECT_FALSE(std::filesystem::exists(home.config() / "audio.json.unreadable"));
}

TEST(AtomicSave, KeptAsideCopiesAreNeverOverwritten) {
    test::TempHome home;
    const auto layouts = home.config() / "layouts.json";
    // Index 1 is taken in advance; the three copies must take 0, 2 and 3 and leave it alone.
    test::write_text(home.config() / "layouts.json.unreadable.1", "someone else's");
    const std::string damaged[] = {"{\"version\": 1", "[1, 2", "{\"presets\": 7}"};
    for (const std::string& text : damaged) {
        test::write_text(layouts, text);
        // Each saved empty list reads fine; only the rewrite on the line before makes the file
        // damaged again.
        ASSERT_TRUE(save_layout_presets({}));
    }
    EXPECT_EQ(test::read_text(unreadable_copy_path(layouts, 0)), damaged[0]);
    EXPECT_EQ(test::read_text(unreadable_copy_path(layouts, 1)), "someone else's");
    EXPECT_EQ(test::read_text(unreadable_copy_path(layouts, 2)), damaged[1]);
    EXPECT_EQ(test::read_text(unreadable_copy_path(layouts, 3)), damaged[2]);
    EXPECT_EQ(unreadable_copy_path(layouts, 2), home.config() / "layouts.json.unreadable.2");
    EXPECT_FALSE(std::filesystem::exists(unreadable_copy_path(layouts, 4)));
}

TEST(AtomicSave, WhatIsNotASettingsFileIsKeptAsItIsAndReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        test::Hostile hostile;
        bool (*kept_as_it_was)(const fs::path&);
    };
    // A FIFO and a link are kept by a hard link to themselves; the file one byte over the limit
    // fails to read and is kept the same way.
    const Case cases[] = {
        {test::Hostile::Fifo, [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {test::Hostile::LinkToDevZero,
         [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }},
        {test::Hostile::TooLarge,
         [](const fs::path& p) { return fs::file_size(p) == kSettingsFileMaxBytes + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::hostile_name(c.hostile));
        test::TempHome home;
        test::HangGuard guard(20);
        const auto path = home.config() / "audio.json";
        test::make_hostile(path, c.hostile);
        ASSERT_TRUE(save_audio_prefs(version(1)));
        // The hostile entry is replaced by a regular file holding the saved record.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(load_audio_prefs(), version(1));
        EXPECT_TRUE(c.kept_as_it_was(unreadable_copy_path(path, 0)));
    }
}

TEST(AtomicSave, LeftoverStagingFileIsReplacedNeverWrittenThrough) {
    namespace fs = std::filesystem;
    test::TempHome home;
    test::HangGuard guard(20);
    const auto staging = home.config() / "audio.json.tmp";
    const auto elsewhere = home.root() / "elsewhere.txt";
    test::write_text(elsewhere, "not yours");
    // A FIFO under the staging name would block a writer that opened it; the save unlinks it
    // first.
    test::make_hostile(staging, test::Hostile::Fifo);
    ASSERT_TRUE(save_audio_prefs(version(1)));
    EXPECT_EQ(load_audio_prefs(), version(1));
    // A link under the staging name is also unlinked, not written through, so elsewhere.txt keeps
    // its text.
    fs::create_symlink(elsewhere, staging);
    ASSERT_TRUE(save_audio_prefs(version(2)));
    EXPECT_EQ(load_audio_prefs(), version(2));
    EXPECT_EQ(test::read_text(elsewhere), "not yours");
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
}

TEST(AtomicSave, LinksStayLinksAndTheFileTheyLeadToIsSaved) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* link_text;  // of config/audio.json; dotfiles/ is beside config/
        std::function<void(const fs::path& dotfiles)> before;
        const char* saved_in;  // below the home directory
    };
    const std::string damaged = "{\"monitor_mute\": 1}";
    const Case cases[] = {
        {"absolute link to a settings file", "",
         [](const fs::path& d) { test::write_text(d / "audio.json", "{}"); },
         "dotfiles/audio.json"},
        {"relative link", "../../dotfiles/audio.json",
         [](const fs::path& d) { test::write_text(d / "audio.json", "{}"); },
         "dotfiles/audio.json"},
        {"link to a link", "../../dotfiles/first.json",
         [](const fs::path& d) {
             test::write_text(d / "audio.json", "{}");
             // The second link is relative to dotfiles, the directory it sits in, not to the
             // config directory.
             fs::create_symlink("audio.json", d / "first.json");
         },
         "dotfiles/audio.json"},
        {"link to a file without the json extension", "../../dotfiles/ostrel-audio",
         [](const fs::path& d) { test::write_text(d / "ostrel-audio", "{}"); },
         "dotfiles/ostrel-audio"},
        {"dangling link into an existing directory", "../../dotfiles/audio.json",
         [](const fs::path& d) { fs::create_directories(d); }, "dotfiles/audio.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const fs::path dotfiles = home.root() / "dotfiles";
        const fs::path link = home.config() / "audio.json";
        c.before(dotfiles);
        fs::create_directories(home.config());
        // An empty link_text stands for the absolute path of dotfiles/audio.json.
        const fs::path text = *c.link_text ? fs::path(c.link_text) : dotfiles / "audio.json";
        fs::create_symlink(text, link);

        ASSERT_TRUE(save_audio_prefs(version(1)));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), text);
        EXPECT_EQ(settings_from_text<AudioPrefs>(test::read_text(home.root() / c.saved_in)),
                  version(1));
        EXPECT_EQ(load_audio_prefs(), version(1));
        // Staging happens beside the final file, so neither directory may keep a .tmp entry.
        for (const fs::path& dir : {home.config(), dotfiles}) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            }
        }
    }
}

TEST(AtomicSave, DamagedFileBehindALinkIsKeptBesideIt) {
    namespace fs = std::filesystem;
    test::TempHome home;
    const fs::path dotfile = home.root() / "dotfiles" / "audio.json";
    // Text that does not parse makes the target damaged, so a copy is kept beside the target, not
    // beside the link.
    test::write_text(dotfile, "<<<<<<< HEAD");
    fs::create_directories(home.config());
    fs::create_symlink(dotfile, home.config() / "audio.json");
    ASSERT_TRUE(save_audio_prefs(version(1)));
    EXPECT_EQ(test::read_text(unreadable_copy_path(dotfile, 0)), "<<<<<<< HEAD");
    EXPECT_EQ(load_audio_prefs(), version(1));
    EXPECT_TRUE(fs::is_symlink(home.config() / "audio.json"));
}

TEST(AtomicSave, LinksThatLeadNowhereUsable) {
    namespace fs = std::filesystem;
    test::TempHome home;
    const fs::path link = home.config() / "audio.json";
    fs::create_directories(home.config());

    // Into a directory that is not there (a drive not mounted): nothing is
    // made there and the link stays as it is.
    fs::create_symlink(home.root() / "unmounted" / "dotfiles" / "audio.json", link);
    // The link's directory is missing, so the save fails with no_such_file_or_directory and
    // creates nothing.
    EXPECT_FALSE(save_audio_prefs(version(1)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(home.root() / "unmounted"));

    // A loop, or a link to a directory, cannot hold the file: the link is
    // kept aside as it is and a regular file takes its place.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"loop",
         [&] {
             fs::create_symlink("other.json", link);
             // audio.json and other.json point at each other; following the chain fails, so the
             // link itself is replaced.
             fs::create_symlink("audio.json", home.config() / "other.json");
         }},
        {"directory", [&] { fs::create_symlink(home.root(), link); }},
    };
    int kept = 0;
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Removes the entry left by the previous step: the unmounted link first, then the regular
        // file saved by the prior case.
        fs::remove(link);
        make();
        const fs::path link_text = fs::read_symlink(link);
        ASSERT_TRUE(save_audio_prefs(version(2)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
        EXPECT_EQ(load_audio_prefs(), version(2));
        // The loop's copy takes .unreadable, so the directory case's copy takes .unreadable.1.
        const fs::path copy = unreadable_copy_path(link, kept++);
        ASSERT_TRUE(fs::is_symlink(copy));
        EXPECT_EQ(fs::read_symlink(copy), link_text);
    }
}

TEST(AtomicSave, WithoutAHomeDirectoryNothingIsWrittenAndAllIsWell) {
    // With no home directory, saving succeeds without writing and loading yields nothing.
    EXPECT_TRUE(save_settings_file(std::nullopt, version(3)));
    EXPECT_EQ(load_settings_file<AudioPrefs>(std::nullopt), std::nullopt);
}

TEST(SettingsLoad, MissingOrUnreadableFilesGiveTheDefaults) {
    test::TempHome home;
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
    EXPECT_EQ(load_update_prefs(), UpdatePrefs{});
    EXPECT_TRUE(load_layout_presets().empty());
    // A directory in place of update.json loads as the defaults, without an error.
    std::filesystem::create_directories(home.config() / "update.json");
    EXPECT_EQ(load_update_prefs(), UpdatePrefs{});
    test::write_text(home.config() / "audio.json", "{\"monitor_mute\": true}");
    EXPECT_TRUE(load_audio_prefs().monitor_mute);
    // Text after the JSON object makes the whole file fail, giving the defaults rather than the
    // parsed part.
    test::write_text(home.config() / "audio.json", "{\"monitor_mute\": true} trailing");
    EXPECT_EQ(load_audio_prefs(), AudioPrefs{});
    // Loading never touches the file.
    EXPECT_EQ(test::read_text(home.config() / "audio.json"), "{\"monitor_mute\": true} trailing");
}

}  // namespace
}  // namespace ostrel

// File names, extension hints and lossy UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "ostrel-media/path_text.hpp"

namespace ostrel {
namespace {

// The table covers a hidden name, a trailing dot, a trailing slash, a trailing "/.", "..", the
// root and the empty path.
TEST(PathText, NameAndExtension) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"/music/song.flac", "song.flac", "flac"},
        {"song.tar.wav", "song.tar.wav", "wav"},
        {"/music/.hidden", ".hidden", ""},
        {"/music/noext", "noext", ""},
        {"/music/trailing.", "trailing.", ""},
        {"/music/album/", "album", ""},
        {"/music/a.wav/.", "a.wav", "wav"},
        {"/music/..", "", ""},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
        EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
    }
}

// Each broken prefix becomes exactly one U+FFFD, so a cut-off sequence gives one, while bytes that
// can never continue a sequence give one each.
TEST(PathText, LossyUtf8ReplacesEachBrokenSequenceOnce) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(lossy_utf8("plain"), "plain");
    // A valid two-byte and a valid four-byte character must pass through unchanged.
    EXPECT_EQ(lossy_utf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"), "caf\xC3\xA9 \xF0\x9F\x8E\xB5");
    EXPECT_EQ(lossy_utf8("a\xFF"
                         "b"),
              "a" + fffd + "b");
    EXPECT_EQ(lossy_utf8("a\xE2\x82"), "a" + fffd);             // a cut-off three-byte sequence
    EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), fffd + fffd + fffd);  // an encoded surrogate
    EXPECT_EQ(lossy_utf8("\xC0\xAF"), fffd + fffd);             // an overlong form
}

}  // namespace
}  // namespace ostrel

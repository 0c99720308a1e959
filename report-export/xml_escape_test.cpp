/*
 * Checks xml_escape against a table of inputs and the exact outputs expected, covering markup,
 * control characters, XML's excluded non-characters and ill-formed UTF-8.
 */
#include "report-export/xml_escape.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct EscapeCase {
    const char* what;
    std::string in;
    std::string out;
};

TEST(XmlEscape, ReplacesMarkupAndEveryCharacterXmlRefuses) {
    const std::string kFffd = "\xEF\xBF\xBD";
    // The table expects one U+FFFD for each byte of a lone surrogate (three) and of an overlong
    // sequence (two), but a single U+FFFD for a truncated sequence. Double and single quotes stay
    // unescaped.
    const EscapeCase cases[] = {
        {"plain text", "Track 01", "Track 01"},
        {"markup", "A & B <C> \"d\" 'e'", "A &amp; B &lt;C&gt; \"d\" 'e'"},
        {"an entity is escaped again", "&amp;", "&amp;amp;"},
        {"NUL", std::string("a\0b", 3), "a" + kFffd + "b"},
        {"C0 controls", "\x01\x1B\x1F", kFffd + kFffd + kFffd},
        {"tab, line feed and carriage return stay on one line", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"DEL and C1 controls are allowed", "\x7F\xC2\x85", "\x7F\xC2\x85"},
        {"multi-byte characters", "Ünïcødé — ✓ \xF0\x9F\x8E\xB5", "Ünïcødé — ✓ \xF0\x9F\x8E\xB5"},
        {"U+FFFD itself", kFffd, kFffd},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},
        {"highest allowed of the BMP, U+FFFD's neighbour U+FFFC", "\xEF\xBF\xBC", "\xEF\xBF\xBC"},
        {"a lone surrogate as UTF-8 bytes", "a\xED\xA0\x80z", "a" + kFffd + kFffd + kFffd + "z"},
        {"a byte that is not UTF-8", "T\xFF.wav", "T" + kFffd + ".wav"},
        {"a truncated sequence before markup", "\xE2\x82<", kFffd + "&lt;"},
        {"overlong encoding of \"<\"", "\xC0\xBC", kFffd + kFffd},
        {"empty", "", ""},
    };
    // The case label goes into the failure message, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace ostrel

/*
 * Derives target ids from names. The name is decoded with ICU, lower-cased in the root locale, and
 * reduced to its letters and digits joined by single dashes. unique_target_id then asks
 * first_free_id for a form of that slug that no target uses as its id.
 */
#include "ostrel-ui/targets/target_slug.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "ostrel-targets/target_ids.hpp"

namespace ostrel {
namespace {

constexpr const char* kEmptySlug = "target";

// Uses the Unicode Alphabetic property plus decimal, letter and other numbers, so "٣" and "Ⅻ" are
// kept.
bool is_alphanumeric(UChar32 c) {
    if (u_isUAlphabetic(c)) return true;
    switch (u_charType(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string target_slug(std::string_view name) {
    // Invalid UTF-8 becomes U+FFFD here, which is no letter or digit.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
    text.toLower(icu::Locale::getRoot());

    icu::UnicodeString slug;
    bool pending_dash = false;
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (!is_alphanumeric(c)) {
            // A separator marks a dash only once something has been kept, so leading separators
            // add none and a trailing one is never written: "  My Mix!! " gives "my-mix".
            pending_dash = !slug.isEmpty();
            continue;
        }
        if (pending_dash) slug.append(u'-');
        pending_dash = false;
        slug.append(c);
    }
    if (slug.isEmpty()) return kEmptySlug;
    std::string out;
    slug.toUTF8String(out);
    return out;
}

std::string unique_target_id(std::string_view name, std::span<const ReferenceTarget> targets) {
    return first_free_id(target_slug(name), [&](const std::string& id) {
        return std::any_of(targets.begin(), targets.end(),
                           [&](const ReferenceTarget& t) { return t.id == id; });
    });
}

}  // namespace ostrel

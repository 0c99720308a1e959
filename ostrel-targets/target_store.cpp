/*
 * Loads, edits and saves the user's reference targets next to the fixed built-in list. Loading
 * reads the file's bytes, rejects text that is not UTF-8, parses the JSON, clears any builtin flag
 * the file sets, then makes the ids distinct and sends any problem to the settings problem sink,
 * so it never fails outright. Upsert and delete refuse built-in ids before they touch memory,
 * change the users vector, then call target_store_save. That writes the whole list through
 * save_file_atomically and passes target_text_readable as the test of whether a file already there
 * reads.
 */
#include "ostrel-targets/target_store.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ostrel-core/atomic_file.hpp"
#include "ostrel-core/settings_read.hpp"
#include "ostrel-core/settings_report.hpp"
#include "ostrel-targets/builtin_targets.hpp"
#include "ostrel-targets/target_ids.hpp"

namespace ostrel {

namespace {

// Decodes one sequence per step. The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2,
// 1110xxxx is 3 and 11110xxx is 4, and any other byte, such as a lone continuation byte, is
// refused. Each later byte must be 10xxxxxx, and its six payload bits are gathered into cp. For
// example, C3 A9 gives len 2 and cp 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is not below 0x80,
// so it passes.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
        if (len == 0 || i + len > s.size()) return false;
        // 0x7F >> len keeps the lead byte's payload bits: 5 for two bytes, 4 for three and 3 for
        // four.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMinForLen[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, which is below the 0x80 least value for two bytes, so it is refused.
        if (cp < kMinForLen[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += len;
    }
    return true;
}

// Parses into a TargetFile that is thrown away and keeps only whether the parse succeeded.
bool target_text_readable(std::string_view text) {
    TargetFile file;
    return static_cast<bool>(read_json_text(text, file));
}

// A linear scan with exact byte comparison, so an id that differs in case or by a trailing space
// is a different id.
bool is_builtin_id(const TargetStore& store, std::string_view id) {
    return std::any_of(store.builtins.begin(), store.builtins.end(),
                       [&](const ReferenceTarget& t) { return t.id == id; });
}

// The user targets of the file, or why there are none; a missing file is
// no error.
std::optional<TargetError> read_user_targets(const std::filesystem::path& path,
                                             std::vector<ReferenceTarget>& users) {
    // Only a missing file counts as no user targets and no error; every other read failure becomes
    // an Io error that carries its code.
    auto bytes = read_settings_bytes(path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory) return std::nullopt;
        return TargetError::io_error(bytes.error());
    }
    // Bad UTF-8 is reported as an Io error with illegal_byte_sequence, not as a JSON error.
    if (!valid_utf8(bytes.value())) {
        return TargetError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
    }
    TargetFile file;
    if (auto r = read_json_text(bytes.value(), file); !r) return TargetError::json_error(r.error());
    // Clearing the flag means no user target can pass as a built-in. `users` is assigned only
    // after the whole parse has succeeded, so on any error it is left as the caller passed it.
    for (ReferenceTarget& t : file.presets) t.builtin = false;
    users = std::move(file.presets);
    return std::nullopt;
}

// The texts are quoted with their control characters escaped: a name from
// the file cannot break the log's line.
std::string id_change_text(const IdChange& c) {
    // {:?} writes each string quoted and escaped, so a name holding a newline comes out as "B\nC".
    return fmt::format("the target {:?} has the id {:?} of {}; it goes by {:?} instead", c.name,
                       c.stored_id, c.builtin_had_it ? "a built-in target" : "an earlier target",
                       c.id);
}

// One line for all of them, however many the file repeats: the count and
// the first.
std::string id_changes_text(const std::vector<IdChange>& changes) {
    // front() is read on both paths, so this is called only with a non-empty list;
    // target_store_load checks for that first.
    if (changes.size() == 1) return id_change_text(changes.front());
    return fmt::format(
        "{} targets have the id of a built-in or an earlier target and go by other ids; the "
        "first: {}",
        changes.size(), id_change_text(changes.front()));
}

}  // namespace

// Each factory fills only the field that its kind uses; the other fields are value-initialized.
TargetError TargetError::immutable_builtin(std::string id) {
    return {TargetErrorKind::ImmutableBuiltin, std::move(id), {}, {}};
}
TargetError TargetError::not_found(std::string id) {
    return {TargetErrorKind::NotFound, std::move(id), {}, {}};
}
TargetError TargetError::io_error(std::error_code ec) { return {TargetErrorKind::Io, {}, ec, {}}; }
TargetError TargetError::json_error(JsonError e) {
    return {TargetErrorKind::Json, {}, {}, std::move(e)};
}

// The switch covers every kind; the final return is reached only for a value outside the enum.
std::string target_error_text(const TargetError& e) {
    switch (e.kind) {
        case TargetErrorKind::ImmutableBuiltin:
            return "builtin target '" + e.id + "' is immutable \u2014 duplicate it to edit";
        case TargetErrorKind::NotFound:
            return "no target with id '" + e.id + "'";
        case TargetErrorKind::Io:
            return "target file I/O failed: " + e.io.message();
        case TargetErrorKind::Json:
            return "target file is not valid JSON: " + json_error_text(e.json);
    }
    return {};
}

// A load error is reported first, then the id changes. make_user_ids_distinct still runs after a
// load error, but users is empty then, so it reports nothing.
TargetStore target_store_load(const std::filesystem::path& path) {
    TargetStore store{path, builtin_targets(), {}, std::nullopt};
    store.load_error = read_user_targets(path, store.users);
    if (store.load_error) report_settings_problem({path, target_error_text(*store.load_error)});
    const std::vector<IdChange> changes = make_user_ids_distinct(store.builtins, store.users);
    if (!changes.empty())
        report_settings_problem({path, id_changes_text(changes), SettingsProblemKind::Amended});
    return store;
}

// The version written is always 1, whatever the file held. Users are written in memory order with
// their in-memory ids, so renamed ids become the stored ones from this save on. Any failure maps
// to the Io kind.
TargetResult target_store_save(const TargetStore& store) {
    std::string text = write_json_text(TargetFile{1, store.users}, JsonStyle::Pretty);
    if (auto r = save_file_atomically(store.path, text, &target_text_readable); !r) {
        return Err{TargetError::io_error(r.error())};
    }
    return Unit{};
}

// The built-in check comes before any change, so a refused call leaves memory as it was. If the
// save fails afterwards, the change still stays in memory.
TargetResult target_store_upsert(TargetStore& store, ReferenceTarget target) {
    if (is_builtin_id(store, target.id)) return Err{TargetError::immutable_builtin(target.id)};
    target.builtin = false;
    auto same = std::find_if(store.users.begin(), store.users.end(),
                             [&](const ReferenceTarget& t) { return t.id == target.id; });
    if (same != store.users.end()) {
        *same = std::move(target);
    } else {
        store.users.push_back(std::move(target));
    }
    return target_store_save(store);
}

TargetResult target_store_delete(TargetStore& store, std::string_view id) {
    if (is_builtin_id(store, id)) return Err{TargetError::immutable_builtin(std::string(id))};
    // erase_if removes every match; when it removes none, the result is NotFound and nothing is
    // saved.
    auto removed = std::erase_if(store.users, [&](const ReferenceTarget& t) { return t.id == id; });
    if (removed == 0) return Err{TargetError::not_found(std::string(id))};
    return target_store_save(store);
}

std::vector<ReferenceTarget> targets_concat(const std::vector<ReferenceTarget>& first,
                                            const std::vector<ReferenceTarget>& second) {
    std::vector<ReferenceTarget> all;
    all.reserve(first.size() + second.size());
    all.insert(all.end(), first.begin(), first.end());
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

}  // namespace ostrel

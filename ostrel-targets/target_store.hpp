#pragma once
// The built-in targets plus the user's own, kept in "targets.json". Every
// change is written at once; built-in targets can never be changed or
// removed through the store.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/result.hpp"
#include "ostrel-core/json_tree.hpp"
#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

enum class TargetErrorKind : std::uint8_t { ImmutableBuiltin, NotFound, Io, Json };

struct TargetError {
    TargetErrorKind kind;
    std::string id;      // ImmutableBuiltin and NotFound
    std::error_code io;  // Io
    JsonError json;      // Json

    static TargetError immutable_builtin(std::string id);
    static TargetError not_found(std::string id);
    static TargetError io_error(std::error_code ec);
    static TargetError json_error(JsonError e);
};

// The text the user sees after "target save failed: ".
std::string target_error_text(const TargetError& e);

struct TargetStore {
    std::filesystem::path path;             // of "targets.json"
    std::vector<ReferenceTarget> builtins;  // document order, `builtin` true
    std::vector<ReferenceTarget> users;     // file order, `builtin` false
    std::optional<TargetError> load_error;  // why the file could not be read
};

using TargetResult = Result<Unit, TargetError>;

// Never fails: a missing file means no user targets, any other problem is
// kept in `load_error` with no user targets and reported to the settings
// problem sink. A user target whose id a built-in or an earlier user target
// has goes by a free id in memory (make_user_ids_distinct), reported once
// as Amended with their count; the file keeps what it holds until the next
// save.
TargetStore target_store_load(const std::filesystem::path& path);
// Writes the user targets to the file (an Io error only). A file that exists
// but does not read is kept beside it first, as "targets.json.unreadable"
// or, when that is taken, "targets.json.unreadable.1", ".2", ...
TargetResult target_store_save(const TargetStore& store);
// Replaces the first user target with the same id in place, else appends;
// then saves. Refused for a built-in id, changing nothing.
TargetResult target_store_upsert(TargetStore& store, ReferenceTarget target);
// Removes every user target with the id, then saves. Refused for a built-in
// id, or when no user target has it, changing nothing.
TargetResult target_store_delete(TargetStore& store, std::string_view id);

// Copies of every record of `first`, then of `second`.
std::vector<ReferenceTarget> targets_concat(const std::vector<ReferenceTarget>& first,
                                            const std::vector<ReferenceTarget>& second);

}  // namespace ostrel

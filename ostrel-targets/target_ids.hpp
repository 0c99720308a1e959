#pragma once
// Target ids that no other target has. Ids compare as exact byte strings.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

// `base` when `taken` says it is free, else the first of `base` followed by
// "-2", "-3", … that is.
std::string first_free_id(std::string_view base,
                          const std::function<bool(const std::string&)>& taken);

// A user target that had to take another id than the one it was stored with.
struct IdChange {
    std::string name;
    std::string stored_id;
    std::string id;
    bool builtin_had_it;  // else an earlier user target had it
};

// Gives every user target an id that no built-in target and no other user
// target has, so that choosing a target never judges against another. The
// first user target with an id keeps it (unless a built-in has it); each
// later one takes the first free id made from it, which no id stored in the
// file has either, so the choice is the same on every start.
std::vector<IdChange> make_user_ids_distinct(std::span<const ReferenceTarget> builtins,
                                             std::vector<ReferenceTarget>& users);

}  // namespace ostrel

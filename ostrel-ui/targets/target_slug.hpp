#pragma once
// Ids for the targets the user makes: derived from the name, unique among
// the targets that exist. Ids compare as exact byte strings.
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

struct ReferenceTarget;

// The name lower-cased (full Unicode lower-casing, root locale), every run of
// characters other than Unicode letters and digits turned into one "-", none
// at either end; "target" when nothing is left. Bytes that are not UTF-8
// count as characters other than letters and digits.
std::string target_slug(std::string_view name);

// The slug of the name when no target has it as its id, else the first of
// the slug followed by "-2", "-3", … that no target has.
std::string unique_target_id(std::string_view name, std::span<const ReferenceTarget> targets);

}  // namespace ostrel

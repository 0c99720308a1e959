#pragma once
// The 17 built-in targets, parsed from the document compiled into the
// program ("builtin_targets.json") each time they are asked for.
#include <string_view>
#include <vector>

#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

// The embedded document's text.
std::string_view builtin_targets_json();

// In document order, each with `builtin` true. A document that does not
// read is a broken build: the program stops with
// "builtin_targets.json must parse".
std::vector<ReferenceTarget> builtin_targets();

}  // namespace ostrel

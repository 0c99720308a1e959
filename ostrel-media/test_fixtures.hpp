#pragma once
// Test helper: the audio fixtures, made at test time by make_fixtures.sh in a
// temporary directory that is removed when the test program ends.
#include <string>

namespace ostrel::test {

// The directory holding fixture set `set` ("formats", "long" or "conformance"); made
// on first use. Aborts the test program when the tools fail.
const std::string& fixture_dir(const std::string& set);

// fixture_dir(set) + "/" + name.
std::string fixture(const std::string& set, const std::string& name);

}  // namespace ostrel::test

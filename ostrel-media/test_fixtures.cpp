/*
 * Makes each fixture set on its first request by running make_fixtures.sh into a fresh temporary
 * directory, then returns that same directory on every later request for the set. One process-wide
 * registry maps set names to their directories and is guarded by a mutex. When the program ends,
 * the registry's destructor deletes every directory it made.
 */
#include "ostrel-media/test_fixtures.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/fatal.hpp"

namespace ostrel::test {

namespace {

struct Dirs {
    std::mutex lock;
    std::map<std::string, std::string> made;
    // Removal errors go into a local error code and are dropped, so cleanup at exit cannot throw
    // out of a destructor.
    ~Dirs() {
        for (const auto& [set, dir] : made) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

Dirs& dirs() {
    static Dirs d;
    return d;
}

std::string make_set(const std::string& set) {
    const char* root = std::getenv("OSTREL_SOURCE_DIR");
    const std::string script = std::string(root ? root : ".") + "/ostrel-media/make_fixtures.sh";
    // The trailing XXXXXX is the template that mkdtemp rewrites in place in the string's own
    // buffer, so afterwards `dir` names the directory it created.
    std::string dir = (std::filesystem::temp_directory_path() / "ostrel-media-XXXXXX").string();
    if (!mkdtemp(dir.data())) fatal(("mkdtemp: " + std::string(std::strerror(errno))).c_str());
    // The script and directory are wrapped in single quotes so that paths containing spaces reach
    // the script as single arguments.
    const std::string cmd = "'" + script + "' '" + dir + "' " + set;
    if (std::system(cmd.c_str()) != 0) fatal(("fixture set " + set + " could not be made").c_str());
    return dir;
}

}  // namespace

const std::string& fixture_dir(const std::string& set) {
    Dirs& d = dirs();
    const std::lock_guard guard(d.lock);
    auto it = d.made.find(set);
    // The lock stays held while the script runs, so two threads asking for one set build it only
    // once. std::map nodes do not move, so the reference returned stays valid as more sets are
    // added.
    if (it == d.made.end()) it = d.made.emplace(set, make_set(set)).first;
    return it->second;
}

std::string fixture(const std::string& set, const std::string& name) {
    return fixture_dir(set) + "/" + name;
}

}  // namespace ostrel::test

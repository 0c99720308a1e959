#include "ostrel-targets/target_ids.hpp"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

namespace {

using IdSet = std::unordered_set<std::string>;

// first_free_id for many targets at once. The ids taken only ever grow, so
// a suffix found taken for a base stays taken: each base goes on from the
// suffix after the last one it gave, and a file that repeats one id
// thousands of times is read in one pass.
class FreeIds {
  public:
    explicit FreeIds(IdSet& taken) : taken_(taken) {}

    std::string take(const std::string& base) {
        std::size_t& n = next_suffix_.try_emplace(base, 2).first->second;
        std::string id = base;
        while (taken_.contains(id)) id = fmt::format("{}-{}", base, n++);
        taken_.insert(id);
        return id;
    }

  private:
    IdSet& taken_;
    std::unordered_map<std::string, std::size_t> next_suffix_;
};

}  // namespace

std::string first_free_id(std::string_view base,
                          const std::function<bool(const std::string&)>& taken) {
    std::string id(base);
    // Each taken id rules out at most one suffix, so this ends.
    for (std::size_t n = 2; taken(id); ++n) id = fmt::format("{}-{}", base, n);
    return id;
}

std::vector<IdChange> make_user_ids_distinct(std::span<const ReferenceTarget> builtins,
                                             std::vector<ReferenceTarget>& users) {
    IdSet builtin_ids;
    for (const ReferenceTarget& t : builtins) builtin_ids.insert(t.id);
    // Every id the file holds stays reserved, so a renamed target never
    // takes the id of one that comes after it.
    IdSet taken = builtin_ids;
    for (const ReferenceTarget& t : users) taken.insert(t.id);
    FreeIds free_ids(taken);
    IdSet kept;
    std::vector<IdChange> changes;
    for (ReferenceTarget& t : users) {
        const bool builtin_had_it = builtin_ids.contains(t.id);
        if (!builtin_had_it && kept.insert(t.id).second) continue;
        std::string id = free_ids.take(t.id);
        changes.push_back({t.name, t.id, id, builtin_had_it});
        t.id = std::move(id);
    }
    return changes;
}

}  // namespace ostrel

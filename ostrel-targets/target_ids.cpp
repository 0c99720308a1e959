#include "ostrel-targets/target_ids.hpp"

#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

std::string first_free_id(std::string_view base,
                          const std::function<bool(const std::string&)>& taken) {
    std::string id(base);
    // Each taken id rules out at most one suffix, so this ends.
    for (std::size_t n = 2; taken(id); ++n) id = fmt::format("{}-{}", base, n);
    return id;
}

std::vector<IdChange> make_user_ids_distinct(std::span<const ReferenceTarget> builtins,
                                             std::vector<ReferenceTarget>& users) {
    std::unordered_set<std::string> builtin_ids;
    for (const ReferenceTarget& t : builtins) builtin_ids.insert(t.id);
    // Every id the file holds stays reserved, so a renamed target never
    // takes the id of one that comes after it.
    std::unordered_set<std::string> taken = builtin_ids;
    for (const ReferenceTarget& t : users) taken.insert(t.id);
    std::unordered_set<std::string> kept;
    std::vector<IdChange> changes;
    for (ReferenceTarget& t : users) {
        const bool builtin_had_it = builtin_ids.contains(t.id);
        if (!builtin_had_it && kept.insert(t.id).second) continue;
        std::string id =
            first_free_id(t.id, [&](const std::string& s) { return taken.contains(s); });
        taken.insert(id);
        changes.push_back({t.name, t.id, id, builtin_had_it});
        t.id = std::move(id);
    }
    return changes;
}

}  // namespace ostrel

// Distinct ids for the user's targets: the same ids on every start, however
// often the file repeats one.
#include "ostrel-targets/target_ids.hpp"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "ostrel-targets/builtin_targets.hpp"

namespace ostrel {
namespace {

// Builds user targets in the given order with only id and name set. Each name is made from its id,
// so repeated ids give repeated names.
std::vector<ReferenceTarget> with_ids(const std::vector<std::string>& ids) {
    std::vector<ReferenceTarget> users;
    for (const std::string& id : ids) {
        ReferenceTarget t;
        t.id = id;
        t.name = "name of " + id;
        users.push_back(t);
    }
    return users;
}

// The ids as every earlier version gave them: each repeat searched from
// "-2" up among all the ids taken so far.
std::vector<std::string> ids_searched_from_two(std::span<const ReferenceTarget> builtins,
                                               const std::vector<ReferenceTarget>& users) {
    // The slow reference. For each repeat, first_free_id probes from "-2" upward against a set
    // that holds all built-in ids, all stored ids and every id handed out so far. FreeIds, which
    // resumes from its saved suffix, must give the same result.
    std::unordered_set<std::string> builtin_ids, taken, kept;
    for (const ReferenceTarget& t : builtins) builtin_ids.insert(t.id);
    taken = builtin_ids;
    for (const ReferenceTarget& t : users) taken.insert(t.id);
    std::vector<std::string> ids;
    for (const ReferenceTarget& t : users) {
        if (!builtin_ids.contains(t.id) && kept.insert(t.id).second) {
            ids.push_back(t.id);
            continue;
        }
        ids.push_back(first_free_id(t.id, [&](const std::string& s) { return taken.contains(s); }));
        taken.insert(ids.back());
    }
    return ids;
}

// Each round builds a file of 60 ids drawn from a pool whose suffixed forms collide. It checks
// that the fast pass matches the reference, that no id repeats among built-ins and users, and that
// there is one IdChange per target whose id changed.
TEST(UserTargetIds, RepeatsTakeTheIdsTheyAlwaysTook) {
    const std::vector<ReferenceTarget> builtins = builtin_targets();
    // Ids that collide with each other's suffixed forms and with built-ins.
    const std::vector<std::string> pool = {"a",  "a-2",     "a-3",       "a-2-2",
                                           "b",  "spotify", "spotify-2", "a-",
                                           "-2", "",        "spotify-3", "a-10"};
    // A fixed seed makes the 50 rounds the same on every run, so a failing round number can be run
    // again.
    std::mt19937 rng(29);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> ids;
        for (int i = 0; i < 60; ++i) ids.push_back(pool[rng() % pool.size()]);
        std::vector<ReferenceTarget> users = with_ids(ids);
        const std::vector<std::string> want = ids_searched_from_two(builtins, users);
        const std::vector<IdChange> changes = make_user_ids_distinct(builtins, users);

        std::vector<std::string> got;
        std::unordered_set<std::string> distinct;
        for (const ReferenceTarget& t : users) got.push_back(t.id);
        ASSERT_EQ(got, want) << "round " << round;
        for (const ReferenceTarget& t : builtins) distinct.insert(t.id);
        for (const std::string& id : got) EXPECT_TRUE(distinct.insert(id).second) << id;
        std::size_t changed = 0;
        // A kept target gets no IdChange, and a renamed one cannot keep its stored id because that
        // id is taken. So the count of changed ids must equal the number of changes.
        for (std::size_t i = 0; i < ids.size(); ++i) changed += ids[i] != got[i];
        EXPECT_EQ(changes.size(), changed);
    }
}

// The file holds 5000 copies of "dup" and then "dup-3". Copy 0 keeps "dup" and copy 1 gets
// "dup-2". "dup-3" is reserved from the start and so is skipped, which means copy k for k ≥ 2 gets
// "dup-(k+2)", for example "dup-5001" for k = 4999. The last target keeps "dup-3", because no
// earlier target held it.
TEST(UserTargetIds, ThousandsOfOneIdCountUpInOrder) {
    std::vector<ReferenceTarget> users = with_ids(std::vector<std::string>(5000, "dup"));
    users.push_back(with_ids({"dup-3"}).front());
    const std::vector<IdChange> changes = make_user_ids_distinct(builtin_targets(), users);
    ASSERT_EQ(changes.size(), 4999u);
    EXPECT_EQ(users[0].id, "dup");
    EXPECT_EQ(users[1].id, "dup-2");
    EXPECT_EQ(users[2].id, "dup-4");  // "dup-3" is stored later in the file
    EXPECT_EQ(users[4999].id, "dup-5001");
    EXPECT_EQ(users[5000].id, "dup-3");
    EXPECT_EQ(changes[1].stored_id, "dup");
    EXPECT_EQ(changes[1].id, "dup-4");
    EXPECT_FALSE(changes[1].builtin_had_it);
}

}  // namespace
}  // namespace ostrel

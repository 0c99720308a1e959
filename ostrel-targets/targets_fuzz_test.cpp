// Damaged "targets.json" files never crash the store: it opens with the
// built-ins and either every user target of the file or none and an error.
#include <gtest/gtest.h>

#include "ostrel-core/test_golden.hpp"
#include "ostrel-targets/target_store.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel {
namespace {

TEST(TargetsFuzz, DamagedFilesOpenWholeOrWithAnError) {
    test::TempHome home;
    const auto path = home.config() / "targets.json";
    const std::string golden = test::golden("ostrel-targets/testdata/targets_one_of_each.json");
    std::mt19937 rng(1008);
    for (int i = 0; i < 3000; ++i) {
        std::string text = test::mutate(golden, rng);
        TargetFile file;
        const bool reads = static_cast<bool>(read_json_text(text, file));
        if (i % 10 == 0) {
            test::write_text(path, text);
            TargetStore s = target_store_load(path);
            ASSERT_EQ(s.builtins.size(), 17u);
            EXPECT_EQ(s.load_error.has_value(), !reads);
            EXPECT_EQ(s.users.size(), reads ? file.presets.size() : 0u);
        }
        if (!reads) continue;
        for (const ReferenceTarget& t : file.presets) {
            ReferenceTarget back;
            ASSERT_TRUE(read_json_text(write_json_text(t, JsonStyle::Pretty), back)) << text;
            EXPECT_EQ(write_json_text(back, JsonStyle::Compact),
                      write_json_text(t, JsonStyle::Compact));
        }
    }
}

}  // namespace
}  // namespace ostrel

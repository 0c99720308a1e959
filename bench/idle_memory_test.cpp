// When the idle samples are taken, as OSTREL_BENCH_IDLE_MINUTES gives it:
// a typo must fail the run, never sample at a time nobody asked for.
#include "bench/idle_memory.hpp"

#include <gtest/gtest.h>

namespace ostrel::bench {
namespace {

TEST(ParseIdleMinutes, TakesTwoRisingPositiveMinutes) {
    for (const auto& [text, first, second] :
         {std::tuple{"1,10", 1.0, 10.0}, {"0.2,0.5", 0.2, 0.5}, {"1.5,2", 1.5, 2.0}}) {
        const auto at = parse_idle_minutes(text);
        ASSERT_TRUE(at) << text << ": " << at.error();
        EXPECT_EQ(at.value().first, first) << text;
        EXPECT_EQ(at.value().second, second) << text;
    }
}

TEST(ParseIdleMinutes, RefusesAnythingElse) {
    for (const char* text : {"", "1", "1,", ",10", "10,1", "1,1", "0,1", "-1,1", "1,10,20", "1,10x",
                             "1;10", "nan,1", "1,inf", "a,b"})
        EXPECT_FALSE(parse_idle_minutes(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace ostrel::bench

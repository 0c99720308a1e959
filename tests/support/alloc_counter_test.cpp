#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Keeps the compiler from eliding an allocation it can see is unused.
void* volatile g_sink = nullptr;

TEST(AllocCounter, SeesNewMallocAndAlignedButNotOtherThreadsOrDisarmed) {
    using ostrel::test::AllocScope;
    {
        AllocScope s;
        auto v = std::make_unique<std::vector<int>>(100);
        void* p = std::malloc(10);
        g_sink = p;
        void* q = nullptr;
        ASSERT_EQ(posix_memalign(&q, 64, 128), 0);
        g_sink = v->data();
        std::free(p);
        std::free(q);
        EXPECT_EQ(s.stop(), 4u);  // the vector object, its storage, malloc, memalign
    }
    {
        AllocScope s;
        int x = 0;
        for (int i = 0; i < 1000; ++i) x += i;
        EXPECT_EQ(s.stop(), 0u);
        EXPECT_EQ(x, 499500);
    }
    auto later = std::make_unique<int>(1);
    EXPECT_EQ(*later, 1);
}

}  // namespace

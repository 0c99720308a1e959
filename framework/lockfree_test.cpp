// The lock-free hand-offs with a real producer and consumer thread; also
// built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/spsc_ring.hpp"
#include "framework/swap_shared.hpp"
#include "framework/triple_slot.hpp"

namespace ostrel::fw {
namespace {

struct Wide {
    std::uint64_t a = 0, b = 0, c = 0, d = 0;  // all equal unless torn
};

TEST(TripleSlot, ReaderGetsOnlyTheNewestOfSeveralPublishes) {
    auto [writer, reader] = make_triple_slot<int>(7);
    // Before any publish the reader gets the value given to make_triple_slot.
    EXPECT_EQ(reader.read(), 7);
    writer.publish(1);
    writer.publish(2);
    writer.publish(3);
    // Three publishes with no read between them leave only the last one visible.
    EXPECT_EQ(reader.read(), 3);
    EXPECT_EQ(reader.read(), 3);  // nothing new: the previous value stays
    writer.publish(4);
    EXPECT_EQ(reader.read(), 4);
}

TEST(TripleSlot, ConcurrentReaderSeesWholeValuesInOrder) {
    auto [writer, reader] = make_triple_slot<Wide>(Wide{});
    constexpr std::uint64_t kCount = 200000;
    // The writer half is moved into the producer thread, so only it publishes while this thread
    // reads.
    std::thread producer([&, w = std::move(writer)]() mutable {
        for (std::uint64_t i = 1; i <= kCount; ++i) w.publish({i, i, i, i});
    });
    std::uint64_t last = 0;
    while (last < kCount) {
        const Wide v = reader.read();
        ASSERT_TRUE(v.a == v.b && v.b == v.c && v.c == v.d) << "torn value";
        // GE, not GT: a read with nothing new returns the same value again.
        ASSERT_GE(v.a, last);
        last = v.a;
    }
    producer.join();
}

TEST(SpscRing, FullRingDropsTheNewestItem) {
    SpscRing<int> ring(4);
    // Capacity 4: the pushes of 4 and 5 find the ring full and are dropped, so 0 to 3 remain.
    for (int i = 0; i < 6; ++i) ring.push(i);
    EXPECT_EQ(ring.size(), 4u);
    std::vector<int> got;
    int v;
    while (ring.pop(v)) got.push_back(v);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(ring.pop(v));
}

TEST(SpscRing, ConcurrentConsumerGetsEveryItemInOrder) {
    auto [producer, consumer] = make_spsc_ring<std::uint64_t>(1024);
    constexpr std::uint64_t kCount = 500000;
    std::thread t([&, p = std::move(producer)]() mutable {
        // push returns false when full and the loop retries the same i, so no item is lost and the
        // consumer can expect every value.
        for (std::uint64_t i = 0; i < kCount;)
            if (p.push(i)) ++i;
    });
    std::uint64_t expected = 0, v = 0;
    while (expected < kCount)
        if (consumer.pop(v)) {
            ASSERT_EQ(v, expected++);
        }
    t.join();
}

TEST(SpscRing, DroppingProducerNeverBlocksAndKeepsOrder) {
    auto [producer, consumer] = make_spsc_ring<std::uint64_t>(64);
    constexpr std::uint64_t kCount = 200000;
    std::atomic<bool> done{false};
    std::thread t([&, p = std::move(producer)]() mutable {
        // The push result is ignored, so items are dropped when the consumer lags; only their
        // order is checked.
        for (std::uint64_t i = 1; i <= kCount; ++i) p.push(i);
        done.store(true);
    });
    std::uint64_t last = 0, v = 0;
    for (;;) {
        // done is read before pop: if it was already true and pop then finds nothing, every push
        // has happened and the ring is drained.
        const bool finished = done.load();
        if (consumer.pop(v)) {
            // Strictly greater: dropped items leave gaps, but a value never repeats or goes back.
            ASSERT_GT(v, last);
            last = v;
        } else if (finished) {
            break;
        }
    }
    t.join();
}

struct Tracked {
    explicit Tracked(std::uint64_t v, std::atomic<int>* freed_on_reader,
                     const std::atomic<std::thread::id>* reader)
        : value(v), freed_on_reader(freed_on_reader), reader(reader) {}
    ~Tracked() {
        // Counts frees done on the reader thread; the test requires there be none.
        if (std::this_thread::get_id() == reader->load()) freed_on_reader->fetch_add(1);
    }
    std::uint64_t value;
    // Declared after value, so it is built from it; 64 copies let the reader see whether a value
    // changed or was freed while it read.
    std::vector<std::uint64_t> payload = std::vector<std::uint64_t>(64, value);
    std::atomic<int>* freed_on_reader;
    const std::atomic<std::thread::id>* reader;
};

TEST(SwapShared, ReaderUsesValuesWhileWritersSwapAndNeverFreesOne) {
    SwapShared<Tracked> swap;
    std::atomic<int> freed_on_reader{0};
    std::atomic<std::thread::id> reader_id;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        reader_id.store(std::this_thread::get_id());
        while (!stop.load()) {
            auto guard = swap.read();
            if (const Tracked* t = guard.get()) {
                for (std::uint64_t x : t->payload) ASSERT_EQ(x, t->value);
            }
        }
    });
    while (reader_id.load() == std::thread::id{}) std::this_thread::yield();
    std::thread writer2([&] {
        for (std::uint64_t i = 0; i < 2000; ++i)
            swap.store(std::make_shared<Tracked>(i + 100000, &freed_on_reader, &reader_id));
    });
    for (std::uint64_t i = 0; i < 2000; ++i) {
        swap.store(std::make_shared<Tracked>(i, &freed_on_reader, &reader_id));
        // Storing null every third round makes the reader also meet the empty case.
        if (i % 3 == 0) swap.store(nullptr);
    }
    writer2.join();
    stop.store(true);
    reader.join();
    // With the reader stopped, clearing and collecting frees the retained values on this thread.
    swap.store(nullptr);
    swap.collect();
    EXPECT_EQ(freed_on_reader.load(), 0);
    EXPECT_EQ(swap.load(), nullptr);
}

TEST(SwapShared, ValueHeldByReaderOutlivesItsReplacement) {
    SwapShared<int> swap;
    auto first = std::make_shared<const int>(1);
    std::weak_ptr<const int> watch = first;
    swap.store(std::move(first));
    {
        // The guard keeps value 1 alive across its replacement and a collect.
        auto guard = swap.read();
        swap.store(std::make_shared<const int>(2));
        swap.collect();
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(*guard.get(), 1);
    }
    // With the guard gone, this collect releases the last owner.
    swap.collect();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace ostrel::fw

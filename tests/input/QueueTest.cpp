// The locked event queue and the event tables; the concurrent case runs under ThreadSanitizer.
#include "InputTestUtil.h"

#include "Input/InputEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Makes an event that belongs to the caller until it is pushed. EXPECT is used because ASSERT
// works only in functions that return void.
IOEVE* Event(uint32_t message) {
    IOEVE* e = NewEvent();
    EXPECT_NE(e, nullptr);
    e->message = message;
    return e;
}

// The size is a number the caller passes along; the queue stores it and gives it back without
// checking it, as the 7 for an ordinary event shows.
TEST(EventQueue, FifoOrderLengthAndSizes) {
    MTX_QLIST* q = QueueCreate();
    ASSERT_NE(q, nullptr);
    // Starts at 99 so that the check below proves an empty pop writes 0 and does not just leave
    // the variable alone.
    uint32_t size = 99;
    EXPECT_EQ(QueuePop(q, &size), nullptr); // empty
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(QueueLength(q), 0);

    IOEVE* a = Event(1);
    IOEVE* b = Event(2);
    IOEVE* c = Event(3);
    ASSERT_EQ(QueuePush(q, a, 40), 0);
    ASSERT_EQ(QueuePush(q, b, 40), 0);
    ASSERT_EQ(QueuePush(q, c, 7), 0);
    EXPECT_EQ(QueueLength(q), 3);
    // 40 + 40 + 7.
    EXPECT_EQ(q->total_size, 87u);

    EXPECT_EQ(QueuePop(q, &size), a);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(QueuePop(q, nullptr), b);
    EXPECT_EQ(QueuePop(q, &size), c);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(QueuePop(q, &size), nullptr);
    EXPECT_EQ(QueueLength(q), 0);
    // Both ends must be cleared when the last entry goes, or the next push would link to a node
    // that is gone.
    EXPECT_EQ(q->head, nullptr);
    EXPECT_EQ(q->tail, nullptr);
    FreeMem(a);
    FreeMem(b);
    FreeMem(c);
    EXPECT_EQ(QueueDestroy(q, 0), 0);
    EXPECT_EQ(QueueLength(nullptr), 0);
    EXPECT_EQ(QueuePush(nullptr, a, 40), -1);
}

// From 0, 1, 2, 3 the middle removal leaves 0, 2, 3 and the tail removal 0, 2. The tail must then
// point to 2, otherwise the next push would be appended to the removed node and lost.
TEST(EventQueue, RemoveDataKeepsTheChainWhole) {
    MTX_QLIST* q = QueueCreate();
    // Plain stack variables, so the queue must be destroyed with mode 0.
    int items[4] = {};
    for (int& i : items)
        ASSERT_EQ(QueuePush(q, &i, 4), 0);
    EXPECT_EQ(QueueRemoveData(q, &items[1]), 0); // middle
    EXPECT_EQ(QueueRemoveData(q, &items[3]), 0); // tail
    EXPECT_EQ(QueueRemoveData(q, &items[3]), -1);
    EXPECT_EQ(QueueLength(q), 2);
    ASSERT_EQ(QueuePush(q, &items[3], 4), 0); // appends after the new tail
    EXPECT_EQ(QueuePop(q, nullptr), &items[0]);
    EXPECT_EQ(QueuePop(q, nullptr), &items[2]);
    EXPECT_EQ(QueuePop(q, nullptr), &items[3]);
    EXPECT_EQ(QueueRemoveData(q, &items[0]), -1); // empty
    EXPECT_EQ(QueueDestroy(q, 0), 0);
}

TEST(EventQueue, DestroyFreesWhatIsLeft) {
    // Mode 1 frees the events still queued (the leak checker sees any that stay); mode 0 leaves
    // the data to its owner.
    MTX_QLIST* q = QueueCreate();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(QueuePush(q, Event(IOMSG_MOUSEMOVE), IOEVE_PUSH_SIZE), 0);
    EXPECT_EQ(QueueDestroy(q, 1), 0);

    q = QueueCreate();
    IOEVE* kept = Event(IOMSG_KEYDOWN);
    ASSERT_EQ(QueuePush(q, kept, IOEVE_PUSH_SIZE), 0);
    EXPECT_EQ(QueueDestroy(q, 0), 0);
    EXPECT_EQ(kept->message, IOMSG_KEYDOWN); // still the caller's
    FreeMem(kept);
}

// The same address is pushed again and again, which the queue allows. The queue is full again when
// it is destroyed, and mode 0 is needed because the item was not allocated.
TEST(EventQueue, AFullQueueRefusesAndTheCallerKeepsTheData) {
    MTX_QLIST* q = QueueCreate();
    static char item;
    for (int i = 0; i < MTX_QLIST_MAX_LENGTH; ++i)
        ASSERT_EQ(QueuePush(q, &item, 1), 0);
    EXPECT_EQ(QueueLength(q), MTX_QLIST_MAX_LENGTH);
    EXPECT_EQ(QueuePush(q, &item, 1), -1); // the 16-bit length does not wrap
    EXPECT_EQ(QueueLength(q), MTX_QLIST_MAX_LENGTH);
    // One pop makes room for exactly the one push that follows.
    EXPECT_NE(QueuePop(q, nullptr), nullptr);
    EXPECT_EQ(QueuePush(q, &item, 1), 0);
    EXPECT_EQ(QueueDestroy(q, 0), 0);
}

// In the rows that apply, buttons is one bit per group of three (0x08, 0x10 or 0x20) plus 0x01,
// 0x02 or 0x05; 0x0D is 0x08 + 0x05. Where the result is -1, the event stays untouched, yet the
// message can still have a channel, as 0x0200 has 6.
TEST(EventTables, ButtonBitsAndChannels) {
    struct Case {
        uint32_t message;
        int16_t apply; // ApplyButtonMessage result
        uint32_t type, buttons;
        int32_t channel;
    };
    const Case cases[] = {
        {0x0201, 0, 0x02, 0x09, 0}, {0x0202, 0, 0x02, 0x0A, 3}, {0x0203, 0, 0x02, 0x0D, 0},
        {0x0204, 0, 0x02, 0x11, 2}, {0x0205, 0, 0x02, 0x12, 5}, {0x0206, 0, 0x02, 0x15, 2},
        {0x0207, 0, 0x02, 0x21, 1}, {0x0208, 0, 0x02, 0x22, 4}, {0x0209, 0, 0x02, 0x25, 1},
        {0x0200, -1, 0, 0, 6},      {0x0100, -1, 0, 0, 8},      {0x0101, -1, 0, 0, 7},
        {0x0102, -1, 0, 0, 12},     {0x020A, -1, 0, 0, 13},     {0x0104, -1, 0, 0, -1},
        {0x0000, -1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // A new event per row, since bits are added to type: 0x10 becomes 0x12.
        IOEVE e{};
        e.type = 0x10; // bits already set are kept
        EXPECT_EQ(ApplyButtonMessage(&e, c.message), c.apply) << std::hex << c.message;
        EXPECT_EQ(e.type, 0x10u | c.type) << std::hex << c.message;
        EXPECT_EQ(e.buttons, c.buttons) << std::hex << c.message;
        EXPECT_EQ(ChannelOf(c.message), c.channel) << std::hex << c.message;
    }
}

TEST(EventQueue, ProducersAndConsumerOnOtherThreads) {
    // Three producer threads push numbered items while the consumer pops: nothing is lost and
    // each producer's items come out in the order it pushed them.
    constexpr int kProducers = 3;
    constexpr int kEach = 3000;
    MTX_QLIST* q = QueueCreate();
    ASSERT_NE(q, nullptr);
    std::atomic<int> started{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([q, p, &started] {
            started++;
            for (int i = 0; i < kEach; ++i) {
                IOEVE* e = NewEvent();
                // key holds the producer's number and raw its running count, which together let
                // the consumer check the order for each producer.
                e->key = static_cast<uint32_t>(p);
                e->raw = static_cast<uint32_t>(i);
                // A refused push leaves the event with the producer, which tries again until the
                // consumer has made room.
                while (QueuePush(q, e, IOEVE_PUSH_SIZE) != 0)
                    std::this_thread::yield();
            }
        });
    }
    int next[kProducers] = {};
    int total = 0;
    bool ordered = true;
    while (total < kProducers * kEach) {
        auto* e = static_cast<IOEVE*>(QueuePop(q, nullptr));
        // Empty just means that the producers are behind; the loop ends by count, after 3 * 3000 =
        // 9000 events.
        if (e == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // next holds the count expected from each producer, so a gap, a repeat or a swap clears
        // the flag. The key is tested first because it is used as an index.
        if (e->key >= kProducers || static_cast<int>(e->raw) != next[e->key]) ordered = false;
        if (e->key < kProducers) next[e->key] = static_cast<int>(e->raw) + 1;
        FreeMem(e);
        ++total;
    }
    // All producers must have ended before the queue's fields are read directly and the queue is
    // destroyed.
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(QueueLength(q), 0);
    // Pops do not subtract from total_size: the queue is empty here, and the sum still covers all
    // 9000 pushes.
    EXPECT_EQ(q->total_size, static_cast<uint32_t>(kProducers * kEach) * IOEVE_PUSH_SIZE);
    EXPECT_EQ(QueueDestroy(q, 1), 0);
}

} // namespace

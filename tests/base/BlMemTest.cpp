/*
 * Covers the memory layer: GetMem and GetMemDebug with their free calls, the global operator new
 * that ends up in the same place, the BLMEM record and the copy and fill helpers. BlMemSetFailure
 * makes requests fail from a given size upwards, so running out of memory can be tested without
 * using any up. A failed request returns null, or throws from plain new, and is reported through
 * BlError.
 */
#include "BaseTestUtil.h"

#include "Base/BlError.h"
#include "Base/BlMem.h"

#include <cstdint>
#include <cstring>
#include <new>

using basetest::BaseTest;
using basetest::CaptureMessages;
using basetest::Messages;

namespace {

class BlMemTest : public BaseTest {};

// An empty request still yields a block of its own, so null always means failure here and both
// pointers have to be freed. Freeing null succeeds and does nothing visible.
TEST_F(BlMemTest, ZeroByteAllocationsAreValidDistinctBlocks) {
    void* a = GetMem(0);
    void* b = GetMemDebug(0, __LINE__, __FILE__);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(FreeMem(a), 0);
    EXPECT_EQ(FreeMemDebug(b, __LINE__, __FILE__), 0);
    char* c = new char[0];
    ASSERT_NE(c, nullptr);
    delete[] c;
    EXPECT_EQ(FreeMem(nullptr), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BlMemTest, FailedAllocationPrintsTheErrorLine) {
    SetOutputs(BLERR_OUT_CONSOLE);
    // The limit itself is included: a request of exactly 100000000 bytes fails, as does 200000000
    // further down, while 4096 passes.
    BlMemSetFailure(100000000);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetMem(100000000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: BASELIB MEM BL_OrgGetMem : Can not alloc dOS memory. (SIZE: 100000000).\n");

    // Goes back to collecting messages in the list after the console check.
    CaptureMessages();
    EXPECT_EQ(GetMemDebug(200000000, 10, "x.cpp"), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "ERROR: BASELIB MEM BL_DebugGetMem : Can not alloc dOS memory. (SIZE: 200000000).");
    // Smaller requests are not affected.
    void* p = GetMem(4096);
    EXPECT_NE(p, nullptr);
    FreeMem(p);
}

TEST_F(BlMemTest, NthFailureHitsOnlyThatCall) {
    // With a second argument of 2, only the second request of at least 1000 bytes fails: 2000
    // passes, 3000 fails, and the next 2000 passes again.
    BlMemSetFailure(1000, 2);
    void* first = GetMem(2000);
    void* second = GetMem(3000);
    void* third = GetMem(2000);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    FreeMem(first);
    FreeMem(third);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("(SIZE: 3000)."), std::string::npos);
}

// The alignment of 256 rounds the 300 bytes up to a size of 512, and makes new take the forms that
// receive an alignment.
struct alignas(256) Wide {
    char bytes[300];
};

// Keeps the compiler from eliding the allocations under test.
void* volatile gSink = nullptr;

TEST_F(BlMemTest, OperatorNewGoesThroughTheLayer) {
    Wide* w = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 256, 0u);
    delete w;
    Wide* ws = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ws) % 256, 0u);
    delete[] ws;

    // The limit is 1048576 bytes. The char arrays need 2097152 and the 4000 Wide objects 2048000,
    // so all three requests fail. Each one leaves a message, also the nothrow form, which returns
    // null instead of throwing.
    BlMemSetFailure(1 << 20);
    EXPECT_THROW(gSink = new char[2 << 20], std::bad_alloc);
    gSink = new (std::nothrow) char[2 << 20];
    EXPECT_EQ(gSink, nullptr);
    EXPECT_THROW(gSink = new Wide[4000], std::bad_alloc);
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[0],
              "ERROR: BASELIB MEM BL_DebugGetMem : Can not alloc dOS memory. (SIZE: 2097152).");
}

TEST_F(BlMemTest, RecordAndStatistics) {
    BLMEM record{};
    // A value other than zero shows that InitBLMEM clears the counter.
    record.getmem_count = 7;
    EXPECT_EQ(InitBLMEM(&record, 0x10000), 0);
    EXPECT_EQ(record.flags, 1u);
    EXPECT_EQ(record.getmem_count, 0u);
    void* p = GetMem(100);
    FreeMem(p);
    BLMEM_STATISTICS s;
    // Filled with a pattern first, so the zeros found below must have been written by
    // GetMemStatistics.
    std::memset(&s, 0xAB, sizeof s);
    EXPECT_EQ(GetMemStatistics(&s), 0);
    // The layer does not count.
    EXPECT_EQ(s.reserved0, 0u);
    EXPECT_EQ(s.current_memory, 0);
    EXPECT_EQ(s.getmem_count, 0u);
    EXPECT_EQ(s.freemem_count, 0u);
    EXPECT_EQ(s.highest_memory, 0);
    EXPECT_EQ(GetMemStatistics(nullptr), -1);
    // Null stands for the current record: the layer kept the address from InitBLMEM and clears the
    // flags there, so the record has to live until this call.
    EXPECT_EQ(FreeBLMEM(nullptr), 0);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_EQ(InitBLMEM(nullptr, 0), 0);
    EXPECT_EQ(FreeBLMEM(nullptr), 0);
}

TEST_F(BlMemTest, CopyAndFillTouchExactlyTheirBytes) {
    unsigned char buf[16];
    for (int i = 0; i < 16; ++i)
        buf[i] = static_cast<unsigned char>(i);
    // The source comes first, then the destination. The areas overlap, and a plain copy from the
    // front would read bytes it had already overwritten and repeat 0, 1 all the way.
    CopyMem(buf, buf + 2, 10); // overlapping, forwards
    const unsigned char copied[16] = {0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
    EXPECT_EQ(std::memcmp(buf, copied, 16), 0);

    for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 13u}) {
        unsigned char fill[16];
        std::memset(fill, 0x11, sizeof fill);
        // Starts one byte in, so there is a guard byte on either side; with the largest count, 13,
        // the rear one is fill[14].
        FillMem(fill + 1, 0xEE, count);
        EXPECT_EQ(fill[0], 0x11);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(fill[1 + i], 0xEE) << count;
        EXPECT_EQ(fill[1 + count], 0x11) << count;
    }
}

} // namespace

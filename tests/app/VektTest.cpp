// The callback system: channels, registration and dispatch.
#include "App/Vekt.h"

#include "Base/Thread.h"
#include "Input/InputEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps its value between tests in one process, so a test zeroes it right before the dispatch it
// measures.
int g_calls = 0;
int CountCall(IOEVE*) {
    ++g_calls;
    return 0;
}
int g_other = 0;
int OtherCall(IOEVE*) {
    ++g_other;
    return 0;
}

// A failed ASSERT returns from the test at once; the owning pointer still destroys the control
// then.
struct VektDeleter {
    void operator()(VEKT_CONTROL* v) const { VektDestroy(v); }
};
using VektPtr = std::unique_ptr<VEKT_CONTROL, VektDeleter>;

// Whether another thread can take the lock at once (it is free).
bool LockFree(MTX* m) {
    bool got = false;
    // The probe needs its own thread, because a recursive lock would look free to a caller already
    // holding it. The join makes the read of got safe.
    std::thread t([&] {
        got = MutexLock(m, 0) == 1;
        if (got) MutexUnlock(m);
    });
    t.join();
    return got;
}

} // namespace

TEST(Vekt, CountZeroMakesTheDefaultAndDefaultChannelsComeOnce) {
    VektPtr v(VektCreate(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->channel_count, VEKT_DEFAULT_CHANNELS);
    EXPECT_EQ(VektCreateDefaultChannels(v.get()), 0);
    for (int c = 0; c < VEKT_INPUT_CHANNELS; ++c)
        EXPECT_EQ(v->channels[c].flags, VEKT_CHANNEL_ALLOCATED) << c;
    EXPECT_EQ(v->channels[14].flags, VEKT_CHANNEL_FREE);
    EXPECT_EQ(VektCreateDefaultChannels(v.get()), -1); // the channels are no longer free
    EXPECT_EQ(VektAllocChannel(v.get(), -1), 14);      // the first free one
    // Channel 14 was taken by the line above. The next two requests are one past the last channel
    // and one below -1, the value that asks for any free channel.
    EXPECT_EQ(VektAllocChannel(v.get(), 14), -1);
    EXPECT_EQ(VektAllocChannel(v.get(), VEKT_DEFAULT_CHANNELS), -1);
    EXPECT_EQ(VektAllocChannel(v.get(), -2), -1);
}

TEST(Vekt, RegisteringOnAnUnallocatedChannelFailsAndLeavesTheLockFree) {
    VektPtr v(VektCreate(64));
    ASSERT_EQ(VektCreateDefaultChannels(v.get()), 0);
    // Of 64 channels, 20 is in range but not allocated; -1, 64 and 1000 are out of range; 13 is
    // the last default channel, so only it succeeds.
    const struct {
        int channel;
        int16_t result;
    } cases[] = {{20, -1}, {-1, -1}, {64, -1}, {1000, -1}, {13, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VektRegister(v.get(), c.channel, CountCall), c.result) << c.channel;
        EXPECT_TRUE(LockFree(v->lock)) << c.channel;
    }
    EXPECT_EQ(VektDispatch(v.get(), -1, nullptr), -1);
    EXPECT_EQ(VektDispatch(v.get(), 64, nullptr), -1);
    EXPECT_EQ(VektUnregister(v.get(), -1, CountCall), -1);
}

TEST(Vekt, DoubleRegistrationRunsTwiceAndOneUnregisterRemovesOne) {
    VektPtr v(VektCreate(64));
    ASSERT_EQ(VektCreateDefaultChannels(v.get()), 0);
    ASSERT_EQ(VektRegister(v.get(), 0, CountCall), 0);
    ASSERT_EQ(VektRegister(v.get(), 0, OtherCall), 0);
    ASSERT_EQ(VektRegister(v.get(), 0, CountCall), 0);
    IOEVE e{};
    g_calls = g_other = 0;
    // The channel holds CountCall, OtherCall, CountCall, so one dispatch counts 2 and 1. Removing
    // one CountCall takes the callback count from 3 to 2, and the next dispatch counts 1 and 1.
    EXPECT_EQ(VektDispatch(v.get(), 0, &e), 0);
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_other, 1);
    EXPECT_EQ(VektUnregister(v.get(), 0, CountCall), 0);
    EXPECT_EQ(VektCallbackCount(v.get(), 0), 2);
    g_calls = g_other = 0;
    VektDispatch(v.get(), 0, &e);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_other, 1);
    // unregistering what is not there changes nothing
    EXPECT_EQ(VektUnregister(v.get(), 5, CountCall), 0);
    EXPECT_EQ(VektCallbackCount(v.get(), 0), 2);
    EXPECT_TRUE(LockFree(v->lock));
}

TEST(Vekt, MiddleButtonEventsReachNoCallback) {
    VektPtr v(VektCreate(64));
    ASSERT_EQ(VektCreateDefaultChannels(v.get()), 0);
    // Channel 1 is left out on purpose: middle button events map to it, and dispatching to a
    // channel without callbacks still returns 0.
    for (int c : {0, 3, 2, 5, 6, 12, 7, 8})
        ASSERT_EQ(VektRegister(v.get(), c, CountCall), 0);
    IOEVE e{};
    e.message = IOMSG_MBUTTONDOWN;
    g_calls = 0;
    EXPECT_EQ(ChannelOf(e.message), 1);
    EXPECT_EQ(VektDispatch(v.get(), ChannelOf(e.message), &e), 0);
    EXPECT_EQ(g_calls, 0);
    // The control case: the same event with a left button message does reach a callback, so the
    // zero above is not due to failed registration.
    e.message = IOMSG_LBUTTONDOWN;
    VektDispatch(v.get(), ChannelOf(e.message), &e);
    EXPECT_EQ(g_calls, 1);
}

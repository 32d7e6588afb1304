// Mutex objects, signal boxes, threads, time-outs and the game clock.
#include "Base/Thread.h"
#include "Base/Timer.h"
#include "Platform/Base/PlatBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <pthread.h>
#include <set>
#include <vector>

namespace {

// Tests that move time by hand: the manual clock, and the tick count placed where a case needs it.
class ManualTime : public ::testing::Test {
protected:
    void SetUp() override { plat::SetManualClock(true); }
    void TearDown() override {
        plat::SetManualClock(false);
        plat::TestSetTickOffset(0);
        plat::ClearFailPoints();
    }
    static void SetTicks(uint32_t v) { plat::TestSetTickOffset(v - (plat::Ticks() - plat::TickOffset())); }
};

// ---- mutex objects ------------------------------------------------------------------------
struct LockArg {
    MTX* m;
    std::atomic<int> result{-1};
};

// Tries the mutex once from another thread: 1 acquired, 0 not.
int LockElsewhere(MTX* m) {
    LockArg arg{m};
    THREAD t{};
    if (Thread_Create(
            &t,
            [](void* p) {
                LockArg* a = static_cast<LockArg*>(p);
                const int r = MutexLock(a->m, 0);
                if (r == 1) MutexUnlock(a->m);
                a->result = r;
            },
            &arg, 1) != 0)
        return -2;
    while (arg.result.load() < 0)
        SleepMs(1);
    ThreadClose(&t);
    return arg.result.load();
}

TEST(Mtx, CreateModesStateAndUnlock) {
    MTX* held = MutexCreate(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->state.load(), 2u);
    EXPECT_EQ(LockElsewhere(held), 0);
    EXPECT_EQ(MutexUnlock(held), 0);
    EXPECT_EQ(held->state.load(), 1u);
    EXPECT_EQ(LockElsewhere(held), 1);
    EXPECT_EQ(MutexUnlock(held), -1); // not held by this thread any more
    EXPECT_EQ(MutexDestroy(held, true), 0);

    MTX* m = MutexCreate(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state.load(), 1u);
    EXPECT_EQ(MutexLock(m, -1), 1);
    EXPECT_EQ(MutexLock(m, 0), 1); // recursive
    EXPECT_EQ(m->state.load(), 2u);
    EXPECT_EQ(MutexUnlock(m), 0);
    EXPECT_EQ(MutexUnlock(m), 0);
    EXPECT_EQ(MutexDestroy(m, true), 0);

    EXPECT_EQ(MutexLock(nullptr, 0), 0);
    EXPECT_EQ(MutexUnlock(nullptr), -1);
    EXPECT_EQ(MutexDestroy(nullptr, true), -1);
}

TEST(Mtx, FailPaths) {
    plat::SetFailPoint("mutex.create");
    EXPECT_EQ(MutexCreate(0), nullptr);
    EXPECT_EQ(SignalCreate(), nullptr); // its mutex fails; the box is freed again
    plat::ClearFailPoints();

    MTX* m = MutexCreate(1);
    ASSERT_NE(m, nullptr);
    plat::SetFailPoint("mutex.unlock", 1);
    EXPECT_EQ(MutexUnlock(m), -1);
    EXPECT_EQ(m->state.load(), 1u); // set before the release is tried
    EXPECT_EQ(MutexUnlock(m), 0);
    plat::SetFailPoint("mutex.close", 1);
    EXPECT_EQ(MutexDestroy(m, false), -1);
    EXPECT_EQ(m->handle, nullptr);
    EXPECT_EQ(MutexLock(m, 0), 0); // closed
    EXPECT_EQ(MutexDestroy(m, true), 0);
    plat::ClearFailPoints();
}

// ---- signal box ---------------------------------------------------------------------------
TEST(Signal, PostsMergeUntilTakenAndSidesAreSeparate) {
    SIGNAL_BOX* box = SignalCreate();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->changed, 0u);
    EXPECT_EQ(SignalPost(box, SIG_INBOX_START, 1), 0);
    EXPECT_EQ(SignalPost(box, SIG_INBOX_STOP, 1), 0);
    EXPECT_EQ(box->changed, 1u);
    EXPECT_EQ(SignalPost(box, SIG_OUTBOX_ENDED, 2), 0);
    EXPECT_EQ(SignalTake(box, 2), 0x30u); // side 2 takes the inbox
    EXPECT_EQ(box->changed, 0u);
    EXPECT_EQ(SignalTake(box, 2), 0u);
    EXPECT_EQ(SignalTake(box, 1), 0x80u); // side 1 takes the outbox
    EXPECT_EQ(SignalTake(box, 1), 0u);
    SignalDestroy(box);
    SignalDestroy(nullptr);
    EXPECT_EQ(SignalPost(nullptr, 1, 1), -1);
    EXPECT_EQ(SignalTake(nullptr, 1), 0u);
}

TEST(Signal, ConcurrentPostsAreAllSeen) {
    SIGNAL_BOX* box = SignalCreate();
    ASSERT_NE(box, nullptr);
    struct Arg {
        SIGNAL_BOX* box;
        uint32_t bit;
        std::atomic<int>* done;
    };
    std::atomic<int> done{0};
    Arg args[8];
    THREAD threads[8] = {};
    for (int i = 0; i < 8; ++i) {
        args[i] = {box, 1u << i, &done};
        ASSERT_EQ(Thread_Create(
                      &threads[i],
                      [](void* p) {
                          Arg* a = static_cast<Arg*>(p);
                          for (int k = 0; k < 200; ++k)
                              SignalPost(a->box, a->bit, 2);
                          a->done->fetch_add(1);
                      },
                      &args[i], 1),
                  0);
    }
    uint32_t seen = 0;
    while (seen != 0xFF)
        seen |= SignalTake(box, 1) & 0xFF;
    while (done.load() < 8)
        YieldSlice();
    for (THREAD& t : threads)
        ThreadClose(&t);
    SignalDestroy(box);
}

// ---- threads ------------------------------------------------------------------------------
struct Worker {
    THREAD t{};
    std::atomic<int> ran{0};
    std::atomic<uint32_t> idSeen{0};
    std::atomic<uint32_t> idStored{0};
    std::atomic<bool> release{false};
    std::atomic<bool> ignoreStop{false};
    std::atomic<size_t> stack{0};
    std::atomic<bool> ended{false}; // set after ThreadExit
    // The thread still runs a moment after reporting its end: keep the object until it is done.
    ~Worker() {
        if (ran.load())
            while (!ended.load())
                YieldSlice();
    }
};

// Records what it sees, then reports its end when asked to stop (or at once without waiting).
void WorkerMain(void* p) {
    Worker* w = static_cast<Worker*>(p);
    w->idSeen = plat::CurrentThreadId();
    w->idStored = w->t.thread_id;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        size_t size = 0;
        pthread_attr_getstacksize(&attr, &size);
        w->stack = size;
        pthread_attr_destroy(&attr);
    }
    THREAD self = w->t; // complete before the start (the owner may clear its copy later)
    w->ran = 1;
    while (!w->release.load() && (w->ignoreStop.load() || !(SignalTake(self.signals, 2) & SIG_INBOX_STOP)))
        SleepMs(1);
    ThreadExit(&self, 0);
    w->ended = true;
}

TEST(Threads, CreatedThreadSeesItsCompleteObjectAndStops) {
    Worker w;
    ASSERT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1), 0);
    while (w.ran.load() == 0)
        SleepMs(1);
    EXPECT_EQ(w.idStored.load(), w.idSeen.load());
    EXPECT_NE(w.idSeen.load(), plat::CurrentThreadId());
    EXPECT_EQ(ThreadStop(&w.t, 5000), 0); // the stop request makes it report
    ThreadClose(&w.t);
    EXPECT_EQ(w.t.signals, nullptr);
    EXPECT_EQ(w.t.handle, nullptr);
}

TEST(Threads, SuspendedUntilResumedAndCreatedBit) {
    Worker w;
    w.release = true;
    ASSERT_EQ(Thread_Create(&w.t, WorkerMain, &w, 0, 8u << 20), 0);
    SleepMs(30);
    EXPECT_EQ(w.ran.load(), 0);
    ThreadResume(&w.t);
    while (w.ran.load() == 0)
        SleepMs(1);
    uint32_t bits = 0;
    while (!(bits & SIG_OUTBOX_ENDED))
        bits |= SignalTake(w.t.signals, 1);
    EXPECT_EQ(bits, SIG_OUTBOX_CREATED | SIG_OUTBOX_ENDED);
    EXPECT_GE(w.stack.load(), 8u << 20); // the requested stack
    ThreadClose(&w.t);
}

TEST(Threads, CreateFailureLeavesNothing) {
    Worker w;
    plat::SetFailPoint("thread.create", 1);
    EXPECT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1), -1);
    EXPECT_EQ(w.t.signals, nullptr);
    plat::SetFailPoint("thread.search", 1);
    EXPECT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1, 0, "thread.search"), -1);
    plat::SetFailPoint("mutex.create", 1); // the signal box cannot be made
    EXPECT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1), -1);
    plat::ClearFailPoints();
    SleepMs(20);
    EXPECT_EQ(w.ran.load(), 0);
    EXPECT_EQ(Thread_Create(nullptr, WorkerMain, &w, 1), -1);
}

TEST_F(ManualTime, ThreadStopOnAnEndedThreadReturnsAtTheFirstPoll) {
    Worker w;
    w.release = true;
    ASSERT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1), 0);
    while (!w.ended.load())
        YieldSlice(); // the manual clock does not move
    const uint32_t before = plat::Ticks();
    EXPECT_EQ(ThreadStop(&w.t, 5000), 0);
    EXPECT_EQ(plat::Ticks(), before); // no 50 ms sleep happened
    ThreadClose(&w.t);
}

// ThreadStop gives up on a thread that does not answer; the thread runs on, still posts into its
// box after ThreadClose, and the box goes when the thread ends (ASan sees any use after free).
TEST(Threads, ClosedWhileStillRunning) {
    Worker w;
    w.ignoreStop = true;
    ASSERT_EQ(Thread_Create(&w.t, WorkerMain, &w, 1), 0);
    while (w.ran.load() == 0)
        SleepMs(1);
    EXPECT_EQ(ThreadStop(&w.t, 0), -1);
    ThreadClose(&w.t);
    SleepMs(20);
    w.release = true; // now it reports its end into the box it still owns
}

TEST_F(ManualTime, ThreadStopGivesUpAfterItsTimeout) {
    SIGNAL_BOX* box = SignalCreate(); // a thread that never answers: nobody takes the inbox
    ASSERT_NE(box, nullptr);
    THREAD t{};
    t.signals = box;
    const uint32_t before = plat::Ticks();
    EXPECT_EQ(ThreadStop(&t, 200), -1);
    EXPECT_EQ(plat::Ticks() - before, 200u); // polled every 50 ms until the limit
    EXPECT_EQ(SignalTake(box, 2), SIG_INBOX_STOP);
    EXPECT_EQ(ThreadStop(nullptr, 10), -1);
    SignalDestroy(box);
}

// ---- time-outs ----------------------------------------------------------------------------
TEST_F(ManualTime, TimeoutExpiredAcrossTheWrap) {
    struct Case {
        uint32_t start;
        uint32_t duration;
        uint32_t now;
        bool expired;
    };
    const Case cases[] = {
        // end >= start
        {1000, 100, 1000, false},
        {1000, 100, 1099, false},
        {1000, 100, 1100, true},
        {1000, 100, 999, true}, // tick count went below the start: wrapped
        {1000, 0, 1000, true},
        {0xFFFFFF00u, 0x50, 0xFFFFFF4Fu, false},
        {0xFFFFFF00u, 0x50, 0x10, true},
        // end wrapped past 2^32
        {0xFFFFFF00u, 0x200, 0xFFFFFF00u, false},
        {0xFFFFFF00u, 0x200, 0xFFFFFFFFu, false},
        {0xFFFFFF00u, 0x200, 0x0, false},
        {0xFFFFFF00u, 0x200, 0xFF, false},
        {0xFFFFFF00u, 0x200, 0x100, true},
        {0xFFFFFF00u, 0x200, 0x80000000u, true},
    };
    for (const Case& c : cases) {
        SetTicks(c.start);
        TIMEOUT t;
        TimeoutStart(&t, c.duration);
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.end, c.start + c.duration);
        EXPECT_EQ(t.duration, c.duration);
        SetTicks(c.now);
        EXPECT_EQ(TimeoutExpired(&t), c.expired)
            << std::hex << c.start << " +" << c.duration << " at " << c.now;
    }
}

TEST_F(ManualTime, SleepAndSeed) {
    const uint32_t before = plat::Ticks();
    SleepMs(0);
    YieldSlice();
    EXPECT_EQ(plat::Ticks(), before);
    SleepMs(70);
    EXPECT_EQ(plat::Ticks(), before + 70);

    SeedRandom(1);
    EXPECT_EQ(plat::Rand(), 41);
    SetTicks(12345);
    SeedRandom(0); // the tick count
    EXPECT_EQ(plat::Rand(), 7584);
}

// ---- game clock ---------------------------------------------------------------------------
TEST(Clock, RingFollowsTheGenerator) {
    TIMER clock;
    clock.Reseed(1);
    // Entries are the generator's values from seed 1; a draw adds the next entry into the
    // current one, moves on and answers the new current entry.
    EXPECT_EQ(clock.Random(), 18467);
    EXPECT_EQ(clock.Random(), 6334);
    EXPECT_EQ(clock.Random(), 26500);
    for (int i = 3; i < 255; ++i)
        clock.Random();
    EXPECT_EQ(clock.Random(), 41 + 18467); // position 255 + entry 256, then back to entry 0
}

TEST(Clock, RandomRangeBounds) {
    TIMER clock;
    clock.Reseed(99);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        for (auto [a, b] : {std::pair{5, 2}, std::pair{2, 5}}) {
            const int32_t v = clock.RandomRange(a, b);
            ASSERT_GE(v, 2);
            ASSERT_LE(v, 5);
            seen.insert(v);
        }
    }
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(clock.RandomRange(7, 7), 7);
    EXPECT_EQ(clock.RandomRange(-3, -3), -3);
    // Wider than one draw: still inside the range.
    for (auto [a, b] : {std::pair{0, INT32_MAX}, std::pair{INT32_MIN, 0}, std::pair{INT32_MIN + 1, INT32_MAX},
                        std::pair{-1, INT32_MAX}}) {
        for (int i = 0; i < 50; ++i) {
            const int32_t v = clock.RandomRange(a, b);
            ASSERT_GE(v, a);
            ASSERT_LE(v, b);
        }
    }
}

TEST(Clock, FullRangeGivesZeroWithoutDrawing) {
    TIMER a;
    TIMER b;
    a.Reseed(7);
    b.Reseed(7);
    EXPECT_EQ(a.RandomRange(INT32_MIN, INT32_MAX), 0);
    EXPECT_EQ(a.RandomRange(INT32_MAX, INT32_MIN), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Random(), b.Random());
}

TEST_F(ManualTime, PausedClockHoldsAndContinuesAfterResume) {
    TIMER clock;
    EXPECT_EQ(clock.Now(), 0);
    plat::AdvanceManualClock(100);
    clock.Update();
    EXPECT_EQ(clock.Now(), 100);
    EXPECT_EQ(clock.Resume(), 0u); // not paused
    clock.Pause();
    EXPECT_FALSE(clock.Running());
    plat::AdvanceManualClock(500);
    clock.Update();
    EXPECT_EQ(clock.Now(), 100);
    clock.Pause(); // a second pause keeps the first moment
    plat::AdvanceManualClock(250);
    EXPECT_EQ(clock.Resume(), 750u);
    EXPECT_TRUE(clock.Running());
    clock.Update();
    EXPECT_EQ(clock.Now(), 100);
    plat::AdvanceManualClock(30);
    clock.Update();
    EXPECT_EQ(clock.Now(), 130);
}

TEST_F(ManualTime, PauseAtTickZeroStillPauses) {
    SetTicks(0xFFFFFFF0u);
    TIMER clock;
    plat::AdvanceManualClock(0x10); // the tick count is 0 now
    clock.Update();
    EXPECT_EQ(clock.Now(), 0x10);
    clock.Pause();
    plat::AdvanceManualClock(40);
    clock.Update();
    EXPECT_EQ(clock.Now(), 0x10);
    EXPECT_EQ(clock.Resume(), 40u);
    plat::AdvanceManualClock(5);
    clock.Update();
    EXPECT_EQ(clock.Now(), 0x15);
}

TEST_F(ManualTime, SpeedScalesElapsedTimeFromThePresentValue) {
    TIMER clock;
    plat::AdvanceManualClock(100);
    clock.Update();
    clock.SetSpeed(2.0f);
    plat::AdvanceManualClock(50);
    clock.Update();
    EXPECT_EQ(clock.Now(), 200);
    clock.Update();
    EXPECT_EQ(clock.Now(), 200); // no time passed: no change
    clock.SetSpeed(0.5f);
    plat::AdvanceManualClock(9);
    clock.Update();
    EXPECT_EQ(clock.Now(), 204); // truncated
    clock.SetSpeed(1.0f);
    plat::AdvanceManualClock(10);
    clock.Update();
    EXPECT_EQ(clock.Now(), 214);
    clock.SetSpeed(-1.0f); // ignored
    EXPECT_EQ(clock.Speed(), 1.0f);
}

TEST_F(ManualTime, ClocksCreatedInTheSameMillisecondShareTheirRing) {
    TIMER a;
    TIMER b;
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(a.Random(), b.Random()) << i;
    plat::AdvanceManualClock(1);
    TIMER c;
    TIMER d;
    d.Reseed(plat::Ticks() - 1); // the ring of a clock made one millisecond earlier
    int same = 0;
    for (int i = 0; i < 20; ++i)
        same += c.Random() == d.Random();
    EXPECT_LT(same, 20);
}

TEST_F(ManualTime, UpdateRefreshesTheCurrentEntryOnlyWhileRunning) {
    int seed3[2];
    plat::SrandAndDraw(3, seed3, 2);
    int fresh = 0;
    plat::SrandAndDraw(77, &fresh, 1);

    TIMER a;
    TIMER b;
    a.Reseed(3);
    b.Reseed(3);
    a.Pause();
    a.Update(); // paused: the ring is untouched
    a.Resume();
    plat::Srand(77);
    a.Update(); // entry 0 gets the generator's next value
    // The first draw answers entry 1 (unchanged) and leaves entry 0 + entry 1 in entry 0, which
    // comes round again at the 256th draw.
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(a.Random(), b.Random()) << i;
    EXPECT_EQ(a.Random(), fresh + seed3[1]);
    EXPECT_EQ(b.Random(), seed3[0] + seed3[1]);
}

TEST(Clock, GameClockIsProcessWide) {
    TIMER& c = GameClock();
    EXPECT_EQ(&c, &GameClock());
    c.Update();
    for (int i = 0; i < 100; ++i) {
        const int32_t v = TimerRandomRange(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
    }
}

// The search thread draws while the main thread updates, pauses and resumes (run under TSan).
TEST(Clock, DrawsAndUpdatesFromSeveralThreads) {
    TIMER clock;
    struct Arg {
        TIMER* clock;
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        std::atomic<int> done{0};
    } arg{&clock};
    THREAD drawers[2] = {};
    for (THREAD& t : drawers) {
        ASSERT_EQ(Thread_Create(
                      &t,
                      [](void* p) {
                          Arg* a = static_cast<Arg*>(p);
                          while (!a->stop.load()) {
                              const int32_t v = a->clock->RandomRange(-10, 10);
                              if (v < -10 || v > 10) a->bad.fetch_add(1);
                              if (a->clock->Random() < 0) a->bad.fetch_add(1);
                              (void)a->clock->Now();
                              (void)a->clock->Running();
                              (void)TimerRandomRange(0, 3);
                          }
                          a->done.fetch_add(1);
                      },
                      &arg, 1),
                  0);
    }
    for (int i = 0; i < 2000; ++i) {
        clock.Update();
        GameClock().Update();
        if (i % 100 == 0) {
            clock.Pause();
            clock.Update();
            clock.Resume();
        }
        if (i % 500 == 0) clock.Reseed(static_cast<uint32_t>(i));
    }
    arg.stop = true;
    while (arg.done.load() < 2)
        SleepMs(1);
    for (THREAD& t : drawers)
        ThreadClose(&t);
    EXPECT_EQ(arg.bad.load(), 0);
}

// Many threads contend for one mutex object; the count shows no update was lost.
TEST(Mtx, ContendedCounter) {
    struct Arg {
        MTX* m;
        long count = 0;
        std::atomic<int> done{0};
    } arg{MutexCreate(0)};
    ASSERT_NE(arg.m, nullptr);
    THREAD threads[4] = {};
    for (THREAD& t : threads)
        ASSERT_EQ(Thread_Create(
                      &t,
                      [](void* p) {
                          Arg* a = static_cast<Arg*>(p);
                          for (int i = 0; i < 2000; ++i) {
                              if (MutexLock(a->m, -1) == 1) {
                                  ++a->count;
                                  MutexUnlock(a->m);
                              }
                          }
                          a->done.fetch_add(1);
                      },
                      &arg, 1),
                  0);
    while (arg.done.load() < 4)
        SleepMs(1);
    for (THREAD& t : threads)
        ThreadClose(&t);
    EXPECT_EQ(arg.count, 8000);
    EXPECT_EQ(MutexDestroy(arg.m, true), 0);
}

} // namespace

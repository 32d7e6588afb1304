// Threads, mutexes, signal boxes and time-outs.
#pragma once

#include <cstdint>

namespace plat {
struct Mutex;
struct Thread;
}

struct MTX {
    uint32_t state;  // 1 free, 2 held by the last locker
    plat::Mutex* handle;
};

MTX* MutexCreate(int mode);  // mode 1: held by the creating thread
int MutexLock(MTX* m, int32_t timeoutMs);  // -1 infinite; 1 acquired, else 0
int16_t MutexUnlock(MTX* m);
int16_t MutexDestroy(MTX* m, bool freeObject);

enum : uint32_t {
    SIG_INBOX_START = 0x10,
    SIG_INBOX_STOP = 0x20,
    SIG_OUTBOX_CREATED = 0x200,
    SIG_OUTBOX_ENDED = 0x80,
    SIG_OUTBOX_SUSPEND = 0x08,
    SIG_OUTBOX_RESUME = 0x10,
};

struct SIGNAL_BOX {
    MTX* lock;
    uint32_t inbox;
    uint32_t outbox;
    uint32_t changed;
};

SIGNAL_BOX* SignalCreate();
void SignalDestroy(SIGNAL_BOX* box);
int16_t SignalPost(SIGNAL_BOX* box, uint32_t bits, int side);
uint32_t SignalTake(SIGNAL_BOX* box, int side);

using ThreadStartFn = void (*)(void* parameter);

struct THREAD {
    uint32_t unused;
    SIGNAL_BOX* signals;
    plat::Thread* handle;
    uint32_t thread_id;
    SIGNAL_BOX* create_flag;
};

// mode 1: runs at once; otherwise created suspended (plat::ThreadResume starts it).
// stackBytes 0: the platform default.
int16_t Thread_Create(THREAD* t, ThreadStartFn fn, void* parameter, int mode, uint32_t stackBytes = 0);
// Posts 0x80 into the outbox. The caller then returns from its start function (the thread ends there).
void ThreadExit(THREAD* t, int exitCode);
int16_t ThreadStop(THREAD* t, uint32_t timeoutMs);

struct TIMEOUT {
    uint32_t start;
    uint32_t end;
    uint32_t duration;
};

void TimeoutStart(TIMEOUT* t, uint32_t ms);
bool TimeoutExpired(const TIMEOUT* t);
void SleepMs(uint32_t ms);
void YieldSlice();
void SeedRandom(uint32_t seed);

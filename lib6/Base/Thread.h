// Threads, mutexes, signal boxes and time-outs: the lowest threading and timing primitives of
// the library (the log, the locked queue, the main thread and the start-up are built on them).
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {
struct Mutex;
struct Thread;
} // namespace plat

// ---- mutex --------------------------------------------------------------------------------
// A recursive mutex bound to the thread that holds it.
struct MTX {
    std::atomic<uint32_t> state; // 1 free, 2 held by the last locker
    plat::Mutex* handle;
};

// mode 1: held by the creating thread; any other mode: free. Null on failure.
MTX* MutexCreate(int mode);
// timeoutMs -1: wait without limit. 1 when acquired (also when the previous holder's thread ended
// without releasing it), else 0.
int MutexLock(MTX* m, int32_t timeoutMs);
// 0, or -1 when the release failed (state is set to 1 first in either case).
int16_t MutexUnlock(MTX* m);
// Locks the mutex (no limit), closes it and frees the object when freeObject is set. -1 when
// closing failed; the operating-system mutex is gone in either case (handle becomes null).
int16_t MutexDestroy(MTX* m, bool freeObject);

// ---- signal box ---------------------------------------------------------------------------
// Two threads exchange sticky bit flags: side 1 (the thread owning the box) posts into the inbox
// and takes the outbox; side 2 (the thread the box belongs to) posts into the outbox and takes
// the inbox. Posts between two takes merge; a take returns all bits and clears them.
enum : uint32_t {
    SIG_INBOX_START = 0x10,
    SIG_INBOX_STOP = 0x20,
    SIG_OUTBOX_CREATED = 0x200,
    SIG_OUTBOX_ENDED = 0x80,
    SIG_OUTBOX_SUSPEND = 0x08,
    SIG_OUTBOX_RESUME = 0x10,
};

struct SIGNAL_BOX {
    MTX* lock;        // guards the three words below
    uint32_t inbox;   // written by side 1, read and cleared by side 2
    uint32_t outbox;  // written by side 2, read and cleared by side 1
    uint32_t changed; // 1 after a post, 0 after a take
};

SIGNAL_BOX* SignalCreate();          // null on failure
void SignalDestroy(SIGNAL_BOX* box); // accepts null
// side 1 posts into the inbox, any other side into the outbox. 0, or -1 when the lock failed.
int16_t SignalPost(SIGNAL_BOX* box, uint32_t bits, int side);
// side 1 takes the outbox, any other side the inbox. 0 when the box is null or the lock failed.
uint32_t SignalTake(SIGNAL_BOX* box, int side);

// ---- thread -------------------------------------------------------------------------------
using ThreadStartFn = void (*)(void* parameter);

struct THREAD {
    uint32_t unused;
    SIGNAL_BOX* signals; // made by Thread_Create
    plat::Thread* handle;
    uint32_t thread_id;
    SIGNAL_BOX* create_flag; // made by the creator before Thread_Create, freed at the end
};

// Creates the thread's signal box and the thread; mode 1 runs it at once, any other mode creates
// it suspended (ThreadResume starts it). signals, handle and thread_id are set, and 0x200 is in
// the outbox, before the start function can run. stackBytes 0: the platform default (the
// search of the computer opponent asks for a large one). failPoint: an extra fail-point name for
// tests. 0, or -1 after freeing what was made.
int16_t Thread_Create(THREAD* t, ThreadStartFn fn, void* parameter, int mode, uint32_t stackBytes = 0,
                      const char* failPoint = nullptr);
void ThreadResume(THREAD* t);
// The thread's last act: posts 0x80 into the outbox. The caller then returns from its start
// function, which ends the thread (it must not touch t afterwards: the owner may free it).
void ThreadExit(THREAD* t, int exitCode);
// Posts the stop request 0x20 and polls the outbox every 50 ms for 0x80 until timeoutMs has
// passed: 0 when the thread reported its end (the outbox is looked at least once), else -1.
// A thread that does not report is not killed.
int16_t ThreadStop(THREAD* t, uint32_t timeoutMs);
// Releases what Thread_Create made: the handle, and the signal box once the thread's start
// function has returned (at once when it already has). A thread still running runs on detached;
// a thread never resumed is let go without running. Sets signals and handle to null; does not
// touch create_flag. Every successful Thread_Create needs one ThreadClose.
void ThreadClose(THREAD* t);

// ---- time-outs and sleeping ---------------------------------------------------------------
struct TIMEOUT {
    uint32_t start;    // tick count at the start (ms)
    uint32_t end;      // start + duration, may wrap
    uint32_t duration; // ms
};

void TimeoutStart(TIMEOUT* t, uint32_t ms);
// Unsigned 32-bit comparison of the tick count t with start and end: when end >= start,
// expired if t < start (the tick count wrapped) or t >= end; when end < start (the end wrapped),
// not expired while t >= start, else expired if t >= end.
bool TimeoutExpired(const TIMEOUT* t);
void SleepMs(uint32_t ms); // nothing for 0
void YieldSlice();         // gives up the rest of the time slice
// Seeds the 15-bit generator (plat::Rand) with seed, or with the tick count when seed is 0.
void SeedRandom(uint32_t seed);

// Threads, mutexes, signal boxes and time-outs over the platform layer.
#include "Base/Thread.h"

#include "Base/BlMem.h"
#include "Platform/Base/PlatBase.h"

#include <new>

namespace {
// The records here are plain memory from the memory manager, named by this file and the line.
void* Alloc(size_t size, int line) {
    return GetMemDebug(static_cast<uint32_t>(size), line, __FILE__);
}
void Free(void* p, int line) {
    FreeMemDebug(p, line, __FILE__);
}
} // namespace

// ---- mutex --------------------------------------------------------------------------------
MTX* MutexCreate(int mode) {
    void* mem = Alloc(sizeof(MTX), __LINE__);
    if (mem == nullptr) return nullptr;
    MTX* m = static_cast<MTX*>(mem);
    m->handle = plat::MutexCreate(mode == 1);
    if (m->handle == nullptr) {
        Free(mem, __LINE__);
        return nullptr;
    }
    ::new (&m->state) std::atomic<uint32_t>(mode == 1 ? 2u : 1u);
    return m;
}

int MutexLock(MTX* m, int32_t timeoutMs) {
    if (m == nullptr || m->handle == nullptr) return 0;
    if (!plat::MutexLock(m->handle, timeoutMs < 0 ? -1 : timeoutMs)) return 0;
    m->state.store(2, std::memory_order_relaxed);
    return 1;
}

int16_t MutexUnlock(MTX* m) {
    if (m == nullptr || m->handle == nullptr) return -1;
    m->state.store(1, std::memory_order_relaxed);
    return plat::MutexUnlock(m->handle) ? 0 : -1;
}

int16_t MutexDestroy(MTX* m, bool freeObject) {
    if (m == nullptr) return -1;
    int16_t result = 0;
    if (m->handle != nullptr) {
        plat::MutexLock(m->handle, -1);
        // The platform mutex is released together with its handle, also when closing fails.
        if (!plat::MutexDestroy(m->handle)) result = -1;
        m->handle = nullptr;
        m->state.store(1, std::memory_order_relaxed);
    }
    if (freeObject) {
        m->state.~atomic();
        Free(m, __LINE__);
    }
    return result;
}

// ---- signal box ---------------------------------------------------------------------------
SIGNAL_BOX* SignalCreate() {
    void* mem = Alloc(sizeof(SIGNAL_BOX), __LINE__);
    if (mem == nullptr) return nullptr;
    SIGNAL_BOX* box = static_cast<SIGNAL_BOX*>(mem);
    box->lock = MutexCreate(0);
    if (box->lock == nullptr) {
        Free(mem, __LINE__);
        return nullptr;
    }
    box->inbox = 0;
    box->outbox = 0;
    box->changed = 0;
    return box;
}

void SignalDestroy(SIGNAL_BOX* box) {
    if (box == nullptr) return;
    MutexDestroy(box->lock, true);
    box->lock = nullptr;
    Free(box, __LINE__);
}

int16_t SignalPost(SIGNAL_BOX* box, uint32_t bits, int side) {
    if (box == nullptr || MutexLock(box->lock, -1) != 1) return -1;
    if (side == 1)
        box->inbox |= bits;
    else
        box->outbox |= bits;
    box->changed = 1;
    MutexUnlock(box->lock);
    return 0;
}

uint32_t SignalTake(SIGNAL_BOX* box, int side) {
    if (box == nullptr || MutexLock(box->lock, -1) != 1) return 0;
    uint32_t bits;
    if (side == 1) {
        bits = box->outbox;
        box->outbox = 0;
    } else {
        bits = box->inbox;
        box->inbox = 0;
    }
    box->changed = 0;
    MutexUnlock(box->lock);
    return bits;
}

// ---- thread -------------------------------------------------------------------------------
int16_t Thread_Create(THREAD* t, ThreadStartFn fn, void* parameter, int mode, uint32_t stackBytes,
                      const char* failPoint) {
    if (t == nullptr || fn == nullptr) return -1;
    t->signals = SignalCreate();
    if (t->signals == nullptr) return -1;
    // Always created at the start gate, so that the thread object is complete (handle, id,
    // 0x200) before the start function can look at it; mode 1 opens the gate right away.
    plat::Thread* h = plat::ThreadStart(fn, parameter, stackBytes, true, failPoint);
    if (h == nullptr) {
        SignalDestroy(t->signals);
        t->signals = nullptr;
        return -1;
    }
    t->handle = h;
    t->thread_id = plat::ThreadId(h);
    SignalPost(t->signals, SIG_OUTBOX_CREATED, 2);
    if (mode == 1) plat::ThreadResume(h);
    return 0;
}

void ThreadResume(THREAD* t) {
    if (t != nullptr) plat::ThreadResume(t->handle);
}

void ThreadExit(THREAD* t, int exitCode) {
    (void)exitCode; // nobody reads it: the end is reported through the signal box
    if (t != nullptr) SignalPost(t->signals, SIG_OUTBOX_ENDED, 2);
}

int16_t ThreadStop(THREAD* t, uint32_t timeoutMs) {
    if (t == nullptr || t->signals == nullptr) return -1;
    SignalPost(t->signals, SIG_INBOX_STOP, 1);
    TIMEOUT limit;
    TimeoutStart(&limit, timeoutMs);
    for (;;) {
        if (SignalTake(t->signals, 1) & SIG_OUTBOX_ENDED) return 0;
        if (TimeoutExpired(&limit)) return -1;
        SleepMs(50);
    }
}

void ThreadClose(THREAD* t) {
    if (t == nullptr) return;
    // A thread that is still running (ThreadStop gave up on it) may post into its box later:
    // the box then goes when the thread's start function has returned.
    plat::ThreadRelease(
        t->handle, [](void* box) { SignalDestroy(static_cast<SIGNAL_BOX*>(box)); }, t->signals);
    t->handle = nullptr;
    t->signals = nullptr;
}

// ---- time-outs and sleeping ---------------------------------------------------------------
void TimeoutStart(TIMEOUT* t, uint32_t ms) {
    if (t == nullptr) return;
    t->start = plat::Ticks();
    t->duration = ms;
    t->end = t->start + ms;
}

bool TimeoutExpired(const TIMEOUT* t) {
    if (t == nullptr) return true;
    const uint32_t now = plat::Ticks();
    if (t->end >= t->start) return now < t->start || now >= t->end;
    if (now >= t->start) return false;
    return now >= t->end;
}

void SleepMs(uint32_t ms) {
    if (ms != 0) plat::Sleep(ms);
}

void YieldSlice() {
    plat::Sleep(0);
}

void SeedRandom(uint32_t seed) {
    plat::Srand(seed != 0 ? seed : plat::Ticks());
}

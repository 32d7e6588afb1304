// Threads over pthreads and the recursive, owner-bound mutex with time-outs.
#include "Platform/Base/PlatBase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace plat {

uint32_t CurrentThreadId() {
    // The kernel's thread id: unique among the live threads of the system, stable for the
    // thread's life and cheap enough; cached per thread.
    static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void SetCurrentThreadName(const char* name) {
    if (name == nullptr) return;
    char cut[16]; // the kernel keeps 15 characters
    std::snprintf(cut, sizeof cut, "%s", name);
    pthread_setname_np(pthread_self(), cut);
}

// ---- threads ------------------------------------------------------------------------------
struct Thread {
    ThreadFn fn = nullptr;
    void* arg = nullptr;
    std::mutex lock;
    std::condition_variable cv;
    uint32_t id = 0; // set by the new thread before anything else
    bool idKnown = false;
    bool released = false;      // start gate open
    bool cancelled = false;     // handle released while the gate was still closed: do not run
    bool finished = false;      // the start function has returned (or was never run)
    ThreadFn cleanup = nullptr; // run once the thread has finished, on whichever side is last
    void* cleanupArg = nullptr;
    int refs = 2; // the creator's handle and the running thread
};

namespace {

void DropRef(Thread* t) {
    bool last = false;
    {
        std::lock_guard<std::mutex> lk(t->lock);
        last = --t->refs == 0;
    }
    if (last) delete t;
}

void* ThreadMain(void* p) {
    Thread* t = static_cast<Thread*>(p);
    bool run = false;
    {
        std::unique_lock<std::mutex> lk(t->lock);
        t->id = CurrentThreadId();
        t->idKnown = true;
        t->cv.notify_all();
        t->cv.wait(lk, [t] { return t->released || t->cancelled; });
        run = !t->cancelled;
    }
    if (run) t->fn(t->arg);
    ThreadFn cleanup = nullptr;
    void* cleanupArg = nullptr;
    {
        std::lock_guard<std::mutex> lk(t->lock);
        t->finished = true;
        cleanup = t->cleanup;
        cleanupArg = t->cleanupArg;
        t->cleanup = nullptr;
    }
    if (cleanup != nullptr) cleanup(cleanupArg);
    DropRef(t);
    return nullptr;
}

size_t RoundStack(size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096u;
    size_t minimum = PTHREAD_STACK_MIN;
    bytes = std::max(bytes, minimum);
    if (bytes > SIZE_MAX - pageSize) return 0;
    return (bytes + pageSize - 1) / pageSize * pageSize;
}

} // namespace

Thread* ThreadStart(ThreadFn fn, void* arg, size_t stackBytes, bool suspended, const char* failPoint) {
    if (fn == nullptr || FailPoint("thread.create") || (failPoint != nullptr && FailPoint(failPoint)))
        return nullptr;
    Thread* t = new (std::nothrow) Thread;
    if (t == nullptr) return nullptr;
    t->fn = fn;
    t->arg = arg;
    t->released = !suspended;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete t;
        return nullptr;
    }
    bool ok = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
    if (ok && stackBytes != 0) {
        const size_t rounded = RoundStack(stackBytes);
        ok = rounded != 0 && pthread_attr_setstacksize(&attr, rounded) == 0;
    }
    pthread_t th;
    ok = ok && pthread_create(&th, &attr, ThreadMain, t) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) {
        delete t;
        return nullptr;
    }
    // The id is part of what the creator gets back: wait until the thread has published it.
    std::unique_lock<std::mutex> lk(t->lock);
    t->cv.wait(lk, [t] { return t->idKnown; });
    return t;
}

void ThreadResume(Thread* t) {
    if (t == nullptr) return;
    std::lock_guard<std::mutex> lk(t->lock);
    t->released = true;
    t->cv.notify_all();
}

uint32_t ThreadId(Thread* t) {
    if (t == nullptr) return 0;
    std::lock_guard<std::mutex> lk(t->lock);
    return t->id;
}

void ThreadRelease(Thread* t, ThreadFn cleanup, void* cleanupArg) {
    if (t == nullptr) {
        if (cleanup != nullptr) cleanup(cleanupArg);
        return;
    }
    bool now = false;
    {
        std::lock_guard<std::mutex> lk(t->lock);
        if (!t->released) {
            // Never resumed: let the thread leave its gate without running the function rather
            // than waiting there for the rest of the process.
            t->cancelled = true;
            t->cv.notify_all();
        }
        if (cleanup != nullptr) {
            if (t->finished) {
                now = true;
            } else {
                t->cleanup = cleanup;
                t->cleanupArg = cleanupArg;
            }
        }
    }
    if (now) cleanup(cleanupArg);
    DropRef(t);
}

// ---- mutex --------------------------------------------------------------------------------
// A recursive mutex bound to the thread that holds it, with time-outs. When a thread ends
// while holding mutexes they are abandoned: the next locker gets them (as the callers expect).
struct Mutex {
    std::mutex lock;
    std::condition_variable cv;
    uint32_t owner = 0; // thread id, 0 when free
    uint32_t depth = 0;
};

namespace {

// The mutexes the current thread holds; at thread exit each one is abandoned.
struct HeldMutexes {
    std::vector<Mutex*> held;
    ~HeldMutexes() {
        for (Mutex* m : held) {
            std::lock_guard<std::mutex> lk(m->lock);
            m->owner = 0;
            m->depth = 0;
            m->cv.notify_one();
        }
    }
};

HeldMutexes& Held() {
    static thread_local HeldMutexes h;
    return h;
}

void Forget(Mutex* m) {
    auto& v = Held().held;
    auto it = std::find(v.begin(), v.end(), m);
    if (it != v.end()) v.erase(it);
}

} // namespace

Mutex* MutexCreate(bool heldByCaller) {
    if (FailPoint("mutex.create")) return nullptr;
    Mutex* m = new (std::nothrow) Mutex;
    if (m == nullptr) return nullptr;
    if (heldByCaller) {
        m->owner = CurrentThreadId();
        m->depth = 1;
        Held().held.push_back(m);
    }
    return m;
}

bool MutexLock(Mutex* m, int32_t ms) {
    if (m == nullptr) return false;
    const uint32_t self = CurrentThreadId();
    std::unique_lock<std::mutex> lk(m->lock);
    if (m->owner == self) {
        if (m->depth == UINT32_MAX) return false;
        ++m->depth;
        return true;
    }
    auto isFree = [m] { return m->owner == 0; };
    if (ms < 0) {
        m->cv.wait(lk, isFree);
    } else if (!m->cv.wait_for(lk, std::chrono::milliseconds(ms), isFree)) {
        return false;
    }
    m->owner = self;
    m->depth = 1;
    lk.unlock();
    Held().held.push_back(m);
    return true;
}

bool MutexUnlock(Mutex* m) {
    if (m == nullptr) return false;
    if (FailPoint("mutex.unlock")) return false; // as a failed release: the mutex stays held
    const uint32_t self = CurrentThreadId();
    bool freed = false;
    {
        std::lock_guard<std::mutex> lk(m->lock);
        if (m->owner != self) return false; // only the holder may release
        if (--m->depth == 0) {
            m->owner = 0;
            freed = true;
            m->cv.notify_one();
        }
    }
    if (freed) Forget(m);
    return true;
}

bool MutexHeldByCaller(Mutex* m) {
    if (m == nullptr) return false;
    std::lock_guard<std::mutex> lk(m->lock);
    return m->owner == CurrentThreadId();
}

bool MutexDestroy(Mutex* m) {
    if (m == nullptr) return false;
    const bool fail = FailPoint("mutex.close");
    Forget(m);
    delete m;
    return !fail;
}

} // namespace plat

// Tick count, sleeping, the 15-bit random generator and the fail points.
//
// Everything here may be called from static initialisers of other translation units (the
// process-wide game clock is one), so the state is either constant-initialised (atomics,
// std::mutex, std::once_flag) or built on first use behind a function-local static.
#include "Platform/Base/PlatBase.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <string>
#include <vector>

namespace plat {

// ---- time ---------------------------------------------------------------------------------
namespace {

std::atomic<uint32_t> gTickOffset{0};
std::once_flag gTickOffsetEnv;
std::atomic<bool> gManual{false};
std::atomic<uint32_t> gManualTicks{0};

uint32_t RawTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

// CORV_TICK_OFFSET is read once, on the first use of the tick count or of the offset hook.
// Decimal, 0x-hex or negative values are accepted; they are taken modulo 2^32.
void ReadTickOffsetEnv() {
    std::call_once(gTickOffsetEnv, [] {
        const char* s = std::getenv("CORV_TICK_OFFSET");
        if (s == nullptr || *s == '\0') return;
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(s, &end, 0);
        if (errno != 0 || end == s || *end != '\0') return;
        gTickOffset.store(static_cast<uint32_t>(v), std::memory_order_relaxed);
    });
}

} // namespace

uint32_t Ticks() {
    ReadTickOffsetEnv();
    const uint32_t base =
        gManual.load(std::memory_order_acquire) ? gManualTicks.load(std::memory_order_acquire) : RawTicks();
    return base + gTickOffset.load(std::memory_order_relaxed);
}

void TestSetTickOffset(uint32_t offset) {
    ReadTickOffsetEnv(); // an explicit setting wins over the environment, also when made first
    gTickOffset.store(offset, std::memory_order_relaxed);
}

uint32_t TickOffset() {
    ReadTickOffsetEnv();
    return gTickOffset.load(std::memory_order_relaxed);
}

void SetManualClock(bool on) {
    if (on == gManual.load(std::memory_order_acquire)) return;
    if (on) gManualTicks.store(RawTicks(), std::memory_order_release); // no jump when switching over
    gManual.store(on, std::memory_order_release);
}

void AdvanceManualClock(uint32_t ms) {
    gManualTicks.fetch_add(ms, std::memory_order_acq_rel);
}

bool ManualClock() {
    return gManual.load(std::memory_order_acquire);
}

void Sleep(uint32_t ms) {
    if (ManualClock()) {
        AdvanceManualClock(ms);
        sched_yield();
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

// ---- random -------------------------------------------------------------------------------
namespace {

std::mutex gRandLock;
uint32_t gRandState = 1; // the generator's state before the first seed

int NextRand() {
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int>((gRandState >> 16) & 0x7FFFu);
}

} // namespace

void Srand(uint32_t seed) {
    std::lock_guard<std::mutex> lk(gRandLock);
    gRandState = seed;
}

int Rand() {
    std::lock_guard<std::mutex> lk(gRandLock);
    return NextRand();
}

void SrandAndDraw(uint32_t seed, int* out, size_t count) {
    std::lock_guard<std::mutex> lk(gRandLock);
    gRandState = seed;
    for (size_t i = 0; i < count; ++i)
        out[i] = NextRand();
}

uint32_t RandState() {
    std::lock_guard<std::mutex> lk(gRandLock);
    return gRandState;
}

void SetRandState(uint32_t state) {
    std::lock_guard<std::mutex> lk(gRandLock);
    gRandState = state;
}

// ---- fail points --------------------------------------------------------------------------
namespace {

struct FailEntry {
    std::string name;
    int nth;   // 0: every call; N: only the N-th call
    int calls; // calls seen since the point was set
};

struct FailTable {
    std::mutex lock;
    std::vector<FailEntry> points;
    std::atomic<bool> any{false};

    FailTable() {
        // CORV_FAILPOINTS="name,name:N,...": parsed on first use of any fail point.
        const char* env = std::getenv("CORV_FAILPOINTS");
        if (env == nullptr) return;
        std::string all(env);
        size_t pos = 0;
        while (pos <= all.size()) {
            size_t comma = all.find(',', pos);
            if (comma == std::string::npos) comma = all.size();
            std::string item = all.substr(pos, comma - pos);
            pos = comma + 1;
            if (item.empty()) continue;
            int nth = 0;
            const size_t colon = item.rfind(':');
            if (colon != std::string::npos) {
                char* end = nullptr;
                const long v = std::strtol(item.c_str() + colon + 1, &end, 10);
                if (end != item.c_str() + colon + 1 && *end == '\0' && v >= 0 && v <= 0x7FFFFFFF) {
                    nth = static_cast<int>(v);
                    item.resize(colon);
                }
            }
            if (!item.empty()) points.push_back({item, nth, 0});
        }
        any.store(!points.empty(), std::memory_order_release);
    }
};

FailTable& Fails() {
    static FailTable table;
    return table;
}

} // namespace

bool FailPoint(const char* name) {
    if (name == nullptr) return false;
    FailTable& t = Fails();
    if (!t.any.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lk(t.lock);
    for (FailEntry& e : t.points) {
        if (e.name != name) continue;
        ++e.calls;
        return e.nth == 0 || e.calls == e.nth;
    }
    return false;
}

void SetFailPoint(const char* name, int nth) {
    if (name == nullptr || *name == '\0') return;
    FailTable& t = Fails();
    std::lock_guard<std::mutex> lk(t.lock);
    if (nth < 0) nth = 0;
    for (FailEntry& e : t.points) {
        if (e.name == name) {
            e.nth = nth;
            e.calls = 0;
            return;
        }
    }
    t.points.push_back({name, nth, 0});
    t.any.store(true, std::memory_order_release);
}

void ClearFailPoint(const char* name) {
    if (name == nullptr) return;
    FailTable& t = Fails();
    std::lock_guard<std::mutex> lk(t.lock);
    for (size_t i = 0; i < t.points.size(); ++i) {
        if (t.points[i].name == name) {
            t.points.erase(t.points.begin() + static_cast<long>(i));
            break;
        }
    }
    t.any.store(!t.points.empty(), std::memory_order_release);
}

void ClearFailPoints() {
    FailTable& t = Fails();
    std::lock_guard<std::mutex> lk(t.lock);
    t.points.clear();
    t.any.store(false, std::memory_order_release);
}

} // namespace plat

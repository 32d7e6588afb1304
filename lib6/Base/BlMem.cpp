// Memory manager over the standard library's heap, and the program-wide operator new/delete.
//
// operator new/delete live in this file on purpose: every program that allocates through the
// library pulls this object in, so object allocation and GetMem share one heap and one failure
// report. The layer keeps no per-block bookkeeping (the statistics stay 0); blocks come straight
// from malloc/posix_memalign and go back through free, which keeps the sanitizers' checks exact.
#include "Base/BlMem.h"

#include "Base/BlError.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

BLMEM gBuiltinRecord{};
BLMEM* gCurrent = &gBuiltinRecord;

// Test failure injection (BlMemSetFailure): minimum size (0 off), nth call and the calls seen.
std::atomic<uint64_t> gFailMin{0};
std::atomic<int> gFailNth{0};
std::atomic<int> gFailCalls{0};

struct FailureFromEnvironment {
    FailureFromEnvironment() {
        const char* env = std::getenv("CORV_MEMFAIL");
        if (env == nullptr || *env == '\0') return;
        char* end = nullptr;
        const unsigned long long size = std::strtoull(env, &end, 0);
        long nth = 0;
        if (*end == ':') nth = std::strtol(end + 1, nullptr, 10);
        if (size > 0 && size <= 0xFFFFFFFFull && nth >= 0 && nth <= 0x7FFFFFFF)
            BlMemSetFailure(static_cast<uint32_t>(size), static_cast<int>(nth));
    }
} gFailureFromEnvironment;

bool InjectedFailure(size_t size) {
    const uint64_t minSize = gFailMin.load(std::memory_order_acquire);
    if (minSize == 0 || size < minSize) return false;
    const int nth = gFailNth.load(std::memory_order_relaxed);
    const int call = gFailCalls.fetch_add(1, std::memory_order_relaxed) + 1;
    return nth == 0 || call == nth;
}

void ReportFailure(size_t size, const char* function) {
    SetErrorData("SIZE: %ld", static_cast<long>(size));
    SetLocation(nullptr, "BASELIB MEM", function);
    SendDataErrorMsg(BLERR_ERROR, 4, 27, 3, 35, 14);
}

void* Allocate(size_t size, size_t align, const char* function) {
    void* p = nullptr;
    if (!InjectedFailure(size)) {
        const size_t n = size == 0 ? 1 : size; // a 0-byte request still gets its own block
        if (align <= alignof(std::max_align_t)) {
            p = std::malloc(n);
        } else if (posix_memalign(&p, align, n) != 0) {
            p = nullptr;
        }
    }
    if (p == nullptr) ReportFailure(size, function);
    return p;
}

// operator new: retries through the new-handler, then throws as the language requires.
void* NewObject(size_t size, size_t align) {
    for (;;) {
        if (void* p = Allocate(size, align, "BL_DebugGetMem")) // GetMemDebug(size, 44, "Newdel")
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* NewObjectNoThrow(size_t size, size_t align) noexcept {
    try {
        return NewObject(size, align);
    } catch (...) {
        return nullptr;
    }
}

void DeleteObject(void* p) noexcept {
    FreeMemDebug(p, 49, "Newdel");
}

} // namespace

int16_t InitBLMEM(BLMEM* record, int32_t poolSize) {
    (void)poolSize; // accepted for the callers' sake; the heap needs no pool
    BLMEM* r = record != nullptr ? record : &gBuiltinRecord;
    *r = BLMEM{};
    r->flags = 1;
    gCurrent = r;
    return 0;
}

int16_t FreeBLMEM(BLMEM* record) {
    BLMEM* r = record != nullptr ? record : gCurrent;
    if (r != nullptr && (r->flags & 1)) r->flags &= ~1u; // nothing is tracked, so nothing is left to release
    return 0;
}

void* GetMem(uint32_t size) {
    return Allocate(size, 0, "BL_OrgGetMem");
}

void* GetMemDebug(uint32_t size, int line, const char* file) {
    (void)line; // the call site identifies the request; it is not stored
    (void)file;
    return Allocate(size, 0, "BL_DebugGetMem");
}

int16_t FreeMem(void* p) {
    std::free(p);
    return 0;
}

int16_t FreeMemDebug(void* p, int line, const char* file) {
    (void)line;
    (void)file;
    std::free(p);
    return 0;
}

void CopyMem(const void* source, void* destination, uint32_t count) {
    if (count > 0 && source != nullptr && destination != nullptr) std::memmove(destination, source, count);
}

void FillMem(void* destination, uint8_t byte, uint32_t count) {
    if (count > 0 && destination != nullptr) std::memset(destination, byte, count);
}

int16_t GetMemStatistics(BLMEM_STATISTICS* snapshot) {
    if (snapshot == nullptr) return -1;
    const BLMEM* r = gCurrent != nullptr ? gCurrent : &gBuiltinRecord;
    *snapshot = BLMEM_STATISTICS{};
    snapshot->current_memory = r->current_memory;
    snapshot->getmem_count = r->getmem_count;
    snapshot->freemem_count = r->freemem_count;
    snapshot->highest_memory = r->highest_memory;
    return 0;
}

void BlMemSetFailure(uint32_t minSize, int nth) {
    gFailMin.store(0, std::memory_order_release);
    gFailNth.store(nth < 0 ? 0 : nth, std::memory_order_relaxed);
    gFailCalls.store(0, std::memory_order_relaxed);
    gFailMin.store(minSize, std::memory_order_release);
}

// ---- object allocation ----------------------------------------------------------------------
void* operator new(size_t size) {
    return NewObject(size, 0);
}
void* operator new[](size_t size) {
    return NewObject(size, 0);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return NewObjectNoThrow(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return NewObjectNoThrow(size, 0);
}
void* operator new(size_t size, std::align_val_t align) {
    return NewObject(size, static_cast<size_t>(align));
}
void* operator new[](size_t size, std::align_val_t align) {
    return NewObject(size, static_cast<size_t>(align));
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewObjectNoThrow(size, static_cast<size_t>(align));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewObjectNoThrow(size, static_cast<size_t>(align));
}

void operator delete(void* p) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p) noexcept {
    DeleteObject(p);
}
void operator delete(void* p, size_t) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p, size_t) noexcept {
    DeleteObject(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    DeleteObject(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    DeleteObject(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    DeleteObject(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteObject(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteObject(p);
}

/*
 * Hands out integer ids, each with a data pointer, from two arrays of equal length: the entries
 * and a stack of free ids. Alloc pops, Release pushes, and an empty stack makes Alloc call Grow.
 * Only unused ids are on the stack, each once, so a push cannot pass the end of the array.
 */
#include "Containers/Pfid.h"

#include "Base/BlMem.h"

#include <cstdint>
#include <cstring>

bool PFID::Grow(int32_t n) {
    // Compared by subtraction, because count + n itself could overflow.
    if (n <= 0 || count > INT32_MAX - n) return false;
    const int32_t newCount = count + n;
    const uint64_t entryBytes = static_cast<uint64_t>(newCount) * sizeof(PFID_ENTRY);
    const uint64_t idBytes = static_cast<uint64_t>(newCount) * sizeof(int32_t);
    if (entryBytes > 0xFFFFFFFFu) return false;
    auto* e = static_cast<PFID_ENTRY*>(CORV_GETMEM(static_cast<uint32_t>(entryBytes)));
    auto* ids = static_cast<int32_t*>(CORV_GETMEM(static_cast<uint32_t>(idBytes)));
    if (e == nullptr || ids == nullptr) {
        // The members are still untouched here, so a failed growth leaves existing ids valid.
        CORV_FREEMEM(e);
        CORV_FREEMEM(ids);
        return false;
    }
    if (count > 0) {
        std::memcpy(e, entries, sizeof(PFID_ENTRY) * static_cast<size_t>(count));
        std::memcpy(ids, free_ids, sizeof(int32_t) * static_cast<size_t>(top + 1));
    }
    for (int32_t i = count; i < newCount; ++i) {
        e[i].data = nullptr;
        e[i].used = 0;
    }
    // Push the new ids highest first so that the lowest ends on top.
    for (int32_t id = newCount - 1; id >= count; --id)
        ids[++top] = id;
    CORV_FREEMEM(entries);
    CORV_FREEMEM(free_ids);
    entries = e;
    free_ids = ids;
    count = newCount;
    return true;
}

// After a first growth by 100 the stack holds 99 down to 0, so the first id is 0.
int32_t PFID::Alloc() {
    if (top < 0 && !Grow(grow_step > 0 ? grow_step : 100)) return -1;
    const int32_t id = free_ids[top--];
    entries[id].used = 1;
    entries[id].data = nullptr;
    ++used_count;
    return id;
}

void PFID::Release(int32_t id) {
    // The used test makes a second release do nothing; otherwise the id would be stacked twice and
    // given to two callers.
    if (id < 0 || id >= count || !entries[id].used) return;
    entries[id].data = nullptr;
    entries[id].used = 0;
    --used_count;
    free_ids[++top] = id;
}

void* PFID::Get(int32_t id) const {
    if (id < 0 || id >= count || !entries[id].used) return nullptr;
    return entries[id].data;
}

bool PFID::Set(int32_t id, void* data) {
    if (id < 0 || id >= count || !entries[id].used) return false;
    entries[id].data = data;
    return true;
}

void PFID::Free() {
    CORV_FREEMEM(entries);
    CORV_FREEMEM(free_ids);
    entries = nullptr;
    free_ids = nullptr;
    count = 0;
    used_count = 0;
    top = -1;
}

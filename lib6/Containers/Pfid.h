// PFID: a table of ids with a data pointer each and a stack of free ids. Ids are handed out
// lowest first; a released id is the next one handed out.
#pragma once

#include <cstdint>

struct PFID_ENTRY {
    void* data;
    int32_t used;
};

class PFID {
public:
    PFID() = default;
    ~PFID() { Free(); }
    PFID(const PFID&) = delete;
    PFID& operator=(const PFID&) = delete;

    int32_t Alloc();                  // id, or -1 when the table cannot grow
    void Release(int32_t id);         // only a used id
    void* Get(int32_t id) const;      // null for an unused or out-of-range id
    bool Set(int32_t id, void* data); // only for a used id
    bool Grow(int32_t n);             // n more ids, the lowest new id on top of the stack
    void Free();

    int32_t Count() const { return count; }
    int32_t UsedCount() const { return used_count; }
    int16_t grow_step = 100;

private:
    PFID_ENTRY* entries = nullptr;
    int32_t count = 0;
    int32_t used_count = 0;
    int32_t* free_ids = nullptr;
    int32_t top = -1;
};

// Memory manager: every allocation of the programs goes through GetMem/GetMemDebug, and the
// language's object allocation (operator new/delete, defined in BlMem.cpp) is routed to them.
// A failed allocation sends "Can not alloc DOS memory." with the size through the error texts
// (BlError) and returns null; operator new then throws std::bad_alloc.
#pragma once

#include <cstdint>

struct BLMEM {
    uint32_t flags; // 0x1: initialised
    uint32_t reserved;
    uint32_t getmem_count;  // the layer does not count: stays 0
    uint32_t freemem_count; // stays 0
    int32_t current_memory; // stays 0
    int32_t highest_memory; // stays 0
};

struct BLMEM_STATISTICS {
    uint32_t reserved0;
    uint32_t reserved1;
    int32_t current_memory;
    uint32_t getmem_count;
    uint32_t freemem_count;
    int32_t highest_memory;
};

constexpr int32_t BLMEM_DEFAULT_POOL = 8192; // used when 0 or less is requested

// record null: the built-in record. Makes it current, zeroes the counters, sets flags = 1; 0.
int16_t InitBLMEM(BLMEM* record, int32_t poolSize);
// record null: the current one. Clears its flags; 0 (-1 when the release of tracked memory fails).
int16_t FreeBLMEM(BLMEM* record);
// size bytes (0 gives a valid, freeable block) or null after the error message.
void* GetMem(uint32_t size);
void* GetMemDebug(uint32_t size, int line, const char* file);
int16_t FreeMem(void* p); // null is accepted
int16_t FreeMemDebug(void* p, int line, const char* file);
// Copies count bytes; the areas may overlap.
void CopyMem(const void* source, void* destination, uint32_t count);
void FillMem(void* destination, uint8_t byte, uint32_t count);
int16_t GetMemStatistics(BLMEM_STATISTICS* snapshot);

// Tests: from now on the nth GetMem/GetMemDebug/operator new (counting from 1; 0: every one) of
// at least minSize bytes fails as if the heap were exhausted. minSize 0 switches it off.
// CORV_MEMFAIL="minSize[:nth]" in the environment sets it at start.
void BlMemSetFailure(uint32_t minSize, int nth = 0);

// Buffers allocated by modules name their own call site.
#define CORV_GETMEM(size) GetMemDebug((size), __LINE__, __FILE__)
#define CORV_FREEMEM(p) FreeMemDebug((p), __LINE__, __FILE__)

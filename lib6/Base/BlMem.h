// Memory manager: every allocation of the programs goes through GetMem/GetMemDebug.
#pragma once

#include <cstdint>

struct BLMEM {
    uint32_t flags;          // 0x1: initialised
    uint32_t reserved;
    uint32_t getmem_count;
    uint32_t freemem_count;
    int32_t current_memory;
    int32_t highest_memory;
};

struct BLMEM_STATISTICS {
    uint32_t reserved0;
    uint32_t reserved1;
    int32_t current_memory;
    uint32_t getmem_count;
    uint32_t freemem_count;
    int32_t highest_memory;
};

int16_t InitBLMEM(BLMEM* record, int32_t poolSize);
int16_t FreeBLMEM(BLMEM* record);
void* GetMem(uint32_t size);
void* GetMemDebug(uint32_t size, int line, const char* file);
int16_t FreeMem(void* p);
int16_t FreeMemDebug(void* p, int line, const char* file);
void CopyMem(const void* source, void* destination, uint32_t count);
void FillMem(void* destination, uint8_t byte, uint32_t count);
int16_t GetMemStatistics(BLMEM_STATISTICS* snapshot);

// Buffers allocated by modules name their own call site.
#define CORV_GETMEM(size) GetMemDebug((size), __LINE__, __FILE__)
#define CORV_FREEMEM(p) FreeMemDebug((p), __LINE__, __FILE__)

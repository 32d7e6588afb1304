// File I/O: a table of 50 handles over the platform's file descriptors. Results are 16-bit,
// -1 on failure after a message through the error texts (BlError) with the location
// "BASELIB IO" and the operation's name. Names are resolved by the platform layer ('\' and
// case-insensitive components). The table is locked, so any thread may open and close files.
#pragma once

#include <cstdint>

constexpr int BL_MAX_FILES = 50;

enum BlOpenMode : int16_t {
    BL_OPEN_READ = 1,      // read-only
    BL_OPEN_WRITE = 2,     // write-only, create, no truncate
    BL_OPEN_READWRITE = 3, // read-write, existing file
    BL_OPEN_APPEND = 4,    // read-write append, create
    BL_OPEN_NEW = 8,       // read-write, create, truncate
};

// Slot status values
enum : uint16_t {
    BL_SLOT_FREE = 0,
    BL_SLOT_OPEN = 0x10,
};

int16_t InitBL();
// Closes every open handle; table is accepted for the callers' sake (there is one table).
int16_t FreeBL(void* table = nullptr);
int16_t OpenFile(const char* name, int16_t mode); // handle 0..49
int16_t CloseFile(int16_t handle);
// Reads count bytes, fewer at the end of the file; 0 either way (use LengthFile for the size).
int16_t ReadFile(int16_t handle, void* buffer, uint32_t count);
int16_t WriteFile(int16_t handle, const void* buffer, uint32_t count);
int16_t SeekFile(int16_t handle, int32_t position); // from the start of the file
int32_t LengthFile(const char* name);               // bytes, or -1
// 1 when name is a regular file that can be opened for reading, else 0; sends no message.
int16_t ExistFile(const char* name);
// The platform descriptor behind a handle (-1 when not open); for fsync and similar.
int BlFileDescriptor(int16_t handle);
// The number of open handles.
int BlOpenFileCount();

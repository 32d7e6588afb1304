// FILE: moving a file's bytes to and from memory on top of the base library's file I/O. Memory
// the module allocates comes from the memory manager and belongs to the caller.
//
// Parts are given by a start offset (inclusive) and an end offset (exclusive). A read that
// cannot deliver every byte asked for (a part beyond the end of the file, a file that shrank
// while it was read) fails: the buffers never hold bytes the file did not give.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the whole file. buffer null: a block of the file's length is allocated (a valid block
// also for an empty file); otherwise the file is read into buffer, which must hold
// bufferCapacity bytes (a longer file fails). sizeOut receives the length.
void* FILE_Load(const char* path, void* buffer, int32_t* sizeOut, uint32_t bufferCapacity = 0xFFFFFFFFu);
// Creates or replaces the file with length bytes of data. length, or -1.
int32_t FILE_Save(const char* path, const void* data, int32_t length);
// Bytes start .. end-1, into buffer (end - start bytes) or a new block.
void* FILE_LoadPart(const char* path, void* buffer, int32_t start, int32_t end);
// Reads the 20-byte header into header; the unsigned 32-bit little-endian number at offset 16
// is the length of the data that follows, returned in a new block. Null (silently) on any
// failure, also when the header announces more data than the file holds.
void* FILE_LoadWithHeader(const char* path, uint8_t* header);
bool FILE_Exists(const char* path); // can be opened for reading; silent
// Appends a backslash unless directory already ends in one, then name; in place. Null (and
// directory unchanged) when the result would not fit into capacity bytes with its zero.
char* FILE_AppendPath(char* directory, size_t capacity, const char* name);

// Little-endian helpers shared by the format readers and writers.
inline uint32_t FILE_GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t FILE_GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void FILE_PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void FILE_PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

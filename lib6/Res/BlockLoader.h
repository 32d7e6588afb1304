// BLOCKLOADER: files of nested, numbered data blocks. Each block, little-endian, unpadded:
//   u16 id, u8 flags (bit 0: child blocks follow the data), u32 total size (11 + data length +
//   the total sizes of all children), u32 data length, the data, the children.
// Top-level blocks fill the file. Lookups take the first record with an id in list order.
//
// A reader meets only what the sizes say: a block whose header, data or children do not fit in
// the bytes its parent (or the file) has left, whose total size is below 11 + its data length,
// whose children do not exactly fill it, or that has unaccounted bytes without the children
// flag, is a malformed file: Load fails with a logged reason and the loader is left empty.
// Nesting is limited to BLOCKLOADER_MAX_DEPTH levels.
#pragma once

#include "Containers/DLList.h"

#include <cstdint>

constexpr int BLOCKLOADER_MAX_DEPTH = 64;
constexpr uint32_t BLOCK_HEADER_SIZE = 11;
enum : uint8_t { BLOCK_HAS_CHILDREN = 0x01 };

struct BLOCK_RECORD {
    uint16_t id;
    uint32_t dataLength;
    uint8_t* data;      // owned (memory manager), or null
    uint8_t flags;      // bit 0: has children; other bits are kept as read
    uint32_t totalSize; // set when the file is written or read
    DLList* children;   // of BLOCK_RECORD, owned; null until the first child
};

class BLOCKLOADER {
public:
    BLOCKLOADER() = default;
    ~BLOCKLOADER() { Clear(); }
    BLOCKLOADER(const BLOCKLOADER&) = delete;
    BLOCKLOADER& operator=(const BLOCKLOADER&) = delete;

    void Clear();
    // The first top-level record with id, its data released; or a new empty record at the end.
    BLOCK_RECORD* AddBlock(uint16_t id);
    // The same within parent's children; marks parent as having children. Null without parent.
    BLOCK_RECORD* AddChild(BLOCK_RECORD* parent, uint16_t id);
    BLOCK_RECORD* FindBlock(uint16_t id) const;
    BLOCK_RECORD* FindChild(const BLOCK_RECORD* parent, uint16_t id) const;
    // Gives a record a copy of length bytes (replacing its data). False without memory.
    static bool SetData(BLOCK_RECORD* record, const void* data, uint32_t length);

    bool Save(const char* path);
    // The bytes Save writes, in a new block (memory manager); sizes are set. Null when the tree
    // is larger than 2 GiB or memory runs out.
    uint8_t* Serialise(uint32_t* lengthOut);
    // Reads the blocks from byte offset start of the file to its end.
    bool Load(const char* path, int32_t start);
    // Parses blocks from memory (after Clear). False for missing data, a length of 0 or less, or
    // a malformed image.
    bool LoadFromMemory(const void* data, int32_t length);

    DLList& Blocks() { return blocks; }
    const DLList& Blocks() const { return blocks; }

private:
    DLList blocks; // of BLOCK_RECORD
};

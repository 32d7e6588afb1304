// FCF_LIBRARY: a library over a BCF container file (or a text container) whose items are made
// per entry by the library kind. The base kind keeps a plain copy of each entry's bytes; other
// kinds (surfaces, sound buffers, texts) derive from it and replace CreateItem/FreeItem — and,
// for text libraries, BuildTCFLibrary.
//
// BCF layout, little-endian:
//   0   u32  directory offset D (where the entry offset table begins)
//   4   8    magic "QUI-BCF\0"
//   12  u8   0, 13 u8 1 (version)
//   14  39*N descriptive headers (name[24], i32 attr1..3, i16 attr4, u8 attr5)
//   ...      entry data, contiguous, in offset order
//   D   4*N  entry offsets from the start of the file; N = (file length - D) / 4
// Entry i runs from offset[i] to offset[i+1] (the last to D). The headers are read only when the
// magic and version match; otherwise the entries keep zeroed headers.
//
// A file whose directory offset lies outside the file, whose offsets run backwards or leave the
// data part, whose first entry starts at offset 0 or whose headers overrun the data part is
// refused with a logged reason: nothing is read outside the file.
#pragma once

#include "Containers/PtrAry.h"

#include <cstdint>

constexpr uint32_t FCF_TYPE_ANY = 0xFFFFFFFFu;  // every text-container entry
constexpr uint32_t FCF_TYPE_TEXT = 0x54455854u; // "TEXT"
constexpr int32_t BCF_FILE_HEADER_SIZE = 14;
constexpr int32_t BCF_ENTRY_HEADER_SIZE = 39;
constexpr int32_t BCF_NAME_SIZE = 24;
constexpr int32_t TCF_MAX_TOKENS = 4096;

// Load flags (held in the item array's flags)
enum : uint32_t {
    FCF_OWNITEMS = PTRARY_OWNITEMS,   // 0x01
    FCF_BLOCKMEM = PTRARY_BLOCKMEM,   // 0x10
    FCF_FIRSTITEM = PTRARY_FIRSTITEM, // 0x20
    FCF_LOAD_OWNED = 0x09,            // what the callers pass to own their items
};

// One entry of the file: its descriptive header and its byte length.
struct BCF_ENTRY {
    char name[BCF_NAME_SIZE]; // zero-padded; may use all 24 bytes without a terminating zero
    int32_t attr1;
    int32_t attr2;
    int32_t attr3;
    int16_t attr4;
    uint8_t attr5;
    int32_t size;    // the entry's byte length
    uint32_t offset; // where the entry starts in the file
};

// One '#' entry of a text container. Pointers point into the scanned data.
struct TCF_TOKEN {
    const char* content;    // first character after the four-character type code
    uint32_t hashOffset;    // offset of '#' from where the scan for it started
    uint32_t contentLength; // up to the next '#' or the end of the data
    uint32_t typeCode;      // the four characters, big-endian ("TEXT" = 0x54455854)
    const char* parenText;  // after the first '(' of the content, or null
    uint32_t parenLength;   // up to the next ')' within the content (0 without one)
    const char* braceText;  // after the first '{' of the content, or null
    uint32_t braceLength;   // up to the next '}' within the content (0 without one)
};

// Scans a text container into a new PTRARY of TCF_TOKEN records (capacity 4096, owning them).
// Null when there is no memory or the data holds more than 4096 entries.
PTRARY* TCF_MakeTokenList(const char* data, int32_t length);

class FCF_LIBRARY : public PTRARY {
public:
    FCF_LIBRARY() = default;
    ~FCF_LIBRARY() override; // derived kinds overriding FreeItem call Clear in theirs

    // Removes all items (FreeItem on each when owning), the item array, the entry table and, in
    // block mode, the block.
    void Clear() override;
    void FreeItem(void* item) override; // plain release

    // Empties the library, then makes count empty slots with flags; with a block: block mode
    // (PTRARY_BLOCKMEM set, 0x01 and 0x08 removed), the block becomes the library's.
    virtual int16_t Init(int32_t count, uint32_t flags, void* block, int32_t blockSize);
    // A copy of size bytes (null for missing data or size 0); marks the items as owned.
    virtual void* CreateItem(void* data, int32_t size);
    // The data pointer itself (used for the first entry under FCF_FIRSTITEM).
    virtual void* CreateFirstItem(void* data, int32_t size);
    // 0 or -1. flags FCF_LOAD_OWNED: items made by CreateItem; FCF_BLOCKMEM: one block, items
    // point into it. A failed item creation fails the load (the others are still made) and
    // leaves the library empty.
    virtual int16_t Load(const char* path, uint32_t flags);
    virtual int16_t LoadFromMemory(const void* image, int32_t length, uint32_t flags);
    // Entries first .. first+count-1 only; the library keeps one slot per entry of the file.
    // Block mode is refused; so is a range outside the file's entries.
    virtual int16_t LoadPart(const char* path, int32_t first, int32_t count, uint32_t flags);
    virtual void* GetItem(int32_t index) const; // null outside 0..N-1 and for empty slots
    // Fills the library with the brace texts of the entries of typeCode (FCF_TYPE_ANY: all) of a
    // text container file (flags are not used). 0 or -1.
    virtual int16_t LoadTextContainer(const char* path, uint32_t flags, uint32_t typeCode);
    // Builds the string library from tokens: one block of the selected brace texts, each with a
    // zero byte, and item i pointing at the i-th. Only block mode (flags with 0x10) is supported.
    virtual int16_t BuildTCFLibrary(PTRARY* tokens, uint32_t typeCode, uint32_t flags);

    // The same for text-container data in memory (name is used in messages).
    int16_t LoadTextContainerFromMemory(const char* data, int32_t length, uint32_t typeCode,
                                        const char* name = "<memory>");

    int32_t GetEntrySize(int32_t index) const; // -1 for a missing entry
    const BCF_ENTRY* GetEntryInfo(int32_t index) const;
    int32_t EntryCount() const { return entryCount; }
    const void* Block() const { return block; }
    int32_t BlockSize() const { return blockSize; }

protected:
    // Makes the items of entries first .. first+count-1 from data, which holds the file's bytes
    // from offset base on (dataSize bytes). Takes over data (kept in block mode, else released)
    // and the entry table (n records).
    int16_t MakeItems(uint8_t* data, uint32_t dataSize, uint32_t base, const uint32_t* offsets,
                      BCF_ENTRY* table, int32_t n, int32_t first, int32_t count, uint32_t flags,
                      const char* name);

    void* block = nullptr;
    BCF_ENTRY* entries = nullptr;
    int32_t entryCount = 0;
    int32_t blockSize = 0;
    void* firstCopy = nullptr; // the copy handed to CreateFirstItem outside block mode
};

// Whether a file is a container whose directory can be read (nothing of its entries is loaded):
// 0, or -1 with the reason logged.
int16_t FCF_CheckContainer(const char* path);

// The container library's functions under their module names.
int16_t FCF_LoadTextContainer(FCF_LIBRARY* library, const char* path, uint32_t flags, uint32_t typeCode);
int16_t FCF_BuildTCFLibrary(FCF_LIBRARY* library, PTRARY* tokens, uint32_t typeCode, uint32_t flags);

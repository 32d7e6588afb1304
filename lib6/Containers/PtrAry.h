// PTRARY: a fixed-size array of pointer slots that may own its items, and the directory listing
// that fills one with DIRENTRY records.
#pragma once

#include <cstdint>

// PTRARY flags
enum : uint32_t {
    PTRARY_OWNITEMS = 0x01,  // clearing or removing deletes the items through FreeItem
    PTRARY_INITDONE = 0x02,  // initialised
    PTRARY_NOARRAY = 0x04,   // there is no items array of its own
    PTRARY_SINGLE = 0x08,    // items are separate allocations (set by loads outside block mode)
    PTRARY_BLOCKMEM = 0x10,  // items point into one memory block (container libraries)
    PTRARY_FIRSTITEM = 0x20, // the first item of a load is made by CreateFirstItem
};

class PTRARY {
public:
    PTRARY() = default;
    // Clears the array. A derived class that overrides FreeItem must call Clear in its own
    // destructor: by the time this one runs, the override is gone.
    virtual ~PTRARY();
    PTRARY(const PTRARY&) = delete;
    PTRARY& operator=(const PTRARY&) = delete;

    // With PTRARY_OWNITEMS deletes every item; frees the items array; count 0; flags
    // PTRARY_INITDONE | PTRARY_NOARRAY.
    virtual void Clear();
    // Clear, then destroys and releases the object (which must come from new).
    virtual void Destroy();
    // Releases one item (plain release of memory from the memory manager).
    virtual void FreeItem(void* item);

    // Releases what the array held (under its old flags), then makes count null slots (none for
    // 0, setting PTRARY_NOARRAY) under the given flags plus PTRARY_INITDONE. -1 without memory.
    int16_t Init(int32_t count, uint32_t flags);
    int32_t Add(void* item);                // first null slot's index; -1 when full or not initialised
    int16_t Put(int32_t index, void* item); // 0 when the slot was null, else -1
    void RemoveAt(int32_t index);           // deletes the item when owning; the slot becomes null
    void Remove(void* item);                // RemoveAt of the first slot holding it
    void Forget(void* item);                // the first slot holding it becomes null, no delete
    void* Get(int32_t index) const;         // null out of range
    int32_t CountUsed() const;
    void* IterFirst(); // iteration over the non-null slots
    void* IterNext();

    int32_t Count() const { return count; }
    uint32_t Flags() const { return flags; }

protected:
    void** items = nullptr;
    int32_t count = 0;
    int32_t iter = 0;
    uint32_t flags = 0;
};

// DIRENTRY attribute bits
enum : uint32_t {
    DIRENTRY_FILE = 0x01,
    DIRENTRY_DIRECTORY = 0x02,
    DIRENTRY_ARCHIVE = 0x04,
    DIRENTRY_HIDDEN = 0x08,
    DIRENTRY_READONLY = 0x20,
    DIRENTRY_SYSTEM = 0x40,
};

struct DIRENTRY {
    char name[129]; // at most 128 characters used
    uint32_t attributes;
};

// Lists the entries of directory matching pattern ('*', '?', case-insensitive; "*.*" also
// matches names without a dot) into a new PTRARY owning DIRENTRY records (flags 0x1 + 0x8), in
// case-insensitive name order. The pattern may carry a directory part ("data\\*.bcf"). Null
// when nothing matches or memory runs out. Names longer than 128 characters are left out.
// The caller releases the array with Destroy.
PTRARY* PTRARY_ListDirectory(const char* directory, const char* pattern);

/*
 * Converts between a byte image of nested blocks and a tree of BLOCK_RECORDs held in lists.
 * Loading goes through Parse, which checks each block's sizes against the bytes left and calls
 * itself for the children. Saving takes two passes: ComputeSizes fills in the total sizes from the
 * leaves up, then Write emits the bytes into a buffer of exactly that size. Records own copies of
 * their data, so an image can be released once it is parsed. Lookups and additions work on one
 * list at a time.
 */
#include "Res/BlockLoader.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/FileLoad.h"

#include <cstring>
#include <new>

namespace {

// Declared ahead because FreeList and FreeRecord call each other down the tree.
void FreeRecord(BLOCK_RECORD* r);

// Frees the records of a list but not the list object, since the top-level list is a member of the
// loader. The final Clear drops pointers that already dangle.
void FreeList(DLList* list) {
    if (list == nullptr) return;
    for (void* p = list->First(); p != nullptr; p = list->Next())
        FreeRecord(static_cast<BLOCK_RECORD*>(p));
    list->Clear();
}

void FreeRecord(BLOCK_RECORD* r) {
    if (r == nullptr) return;
    CORV_FREEMEM(r->data);
    if (r->children != nullptr) {
        FreeList(r->children);
        // Child lists come from new and records from the memory manager, so each is released in
        // its own way.
        delete r->children;
    }
    CORV_FREEMEM(r);
}

BLOCK_RECORD* NewRecord(uint16_t id) {
    auto* r = static_cast<BLOCK_RECORD*>(CORV_GETMEM(sizeof(BLOCK_RECORD)));
    if (r == nullptr) return nullptr;
    // Zeroing makes data and children null, so FreeRecord can take a record at any stage of its
    // construction.
    std::memset(r, 0, sizeof(BLOCK_RECORD));
    r->id = id;
    return r;
}

// A linear search with an iterator of its own. A loaded file may repeat an id; the later records
// are not found here, but they stay in the list and are written out again.
BLOCK_RECORD* FindIn(const DLList* list, uint16_t id) {
    if (list == nullptr) return nullptr;
    DLLIST_ITER it = nullptr;
    for (void* p = list->IterFirst(&it); p != nullptr; p = list->IterNext(&it))
        if (static_cast<BLOCK_RECORD*>(p)->id == id) return static_cast<BLOCK_RECORD*>(p);
    return nullptr;
}

// Finds or appends. A record that is reused loses its data but keeps its flags and its children,
// so adding an existing id does not empty the subtree below it.
BLOCK_RECORD* AddTo(DLList* list, uint16_t id) {
    BLOCK_RECORD* r = FindIn(list, id);
    if (r != nullptr) {
        CORV_FREEMEM(r->data);
        r->data = nullptr;
        r->dataLength = 0;
        return r;
    }
    r = NewRecord(id);
    if (r == nullptr) return nullptr;
    if (!list->Append(r)) {
        // The list did not take the record, so it is still owned here.
        FreeRecord(r);
        return nullptr;
    }
    return r;
}

// Total sizes bottom-up; false when a size passes 32 bits.
bool ComputeSizes(DLList* list, int depth, uint64_t* sum) {
    *sum = 0;
    if (list == nullptr) return true;
    // The top-level list is depth 0, and Parse applies the same limit, so a tree nested too deeply
    // to be loaded is not written either.
    if (depth > BLOCKLOADER_MAX_DEPTH) return false;
    DLLIST_ITER it = nullptr;
    for (void* p = list->IterFirst(&it); p != nullptr; p = list->IterNext(&it)) {
        auto* r = static_cast<BLOCK_RECORD*>(p);
        // A block with 5 data bytes and one child with 2 gets 11 + 5 + (11 + 2) = 29. This test on
        // data and the children test below must match those in Write, or Write would overrun or
        // underfill the buffer.
        uint64_t total = BLOCK_HEADER_SIZE + (r->data != nullptr ? r->dataLength : 0);
        if ((r->flags & BLOCK_HAS_CHILDREN) && r->children != nullptr) {
            uint64_t childSum = 0;
            if (!ComputeSizes(r->children, depth + 1, &childSum)) return false;
            total += childSum;
        }
        // Sizes are summed in 64 bits and capped at the signed 32-bit limit, because Save passes
        // the length on as int32_t.
        if (total > 0x7FFFFFFFu) return false;
        r->totalSize = static_cast<uint32_t>(total);
        *sum += total;
    }
    return *sum <= 0x7FFFFFFFu;
}

// Writes the blocks depth first and returns the position after the last byte, from which the
// parent's level goes on. It checks no bounds: ComputeSizes must have run on the unchanged tree,
// and p must have room for its sum.
uint8_t* Write(const DLList* list, uint8_t* p) {
    DLLIST_ITER it = nullptr;
    for (void* q = list->IterFirst(&it); q != nullptr; q = list->IterNext(&it)) {
        auto* r = static_cast<BLOCK_RECORD*>(q);
        const uint32_t len = r->data != nullptr ? r->dataLength : 0;
        FILE_PutU16(p, r->id);
        p[2] = r->flags;
        FILE_PutU32(p + 3, r->totalSize);
        FILE_PutU32(p + 7, len);
        p += BLOCK_HEADER_SIZE;
        if (len > 0) {
            std::memcpy(p, r->data, len);
            p += len;
        }
        // Children are written only when both the flag and the list are present. Clearing the flag
        // therefore leaves the subtree out of the file, though it stays in memory.
        if ((r->flags & BLOCK_HAS_CHILDREN) && r->children != nullptr) p = Write(r->children, p);
    }
    return p;
}

// Parses the blocks of [p, p + length) into list. False (after the message) for a malformed
// level; the records made so far stay in list and are released by the caller's Clear.
bool Parse(const uint8_t* p, uint32_t length, DLList* list, int depth, uint32_t fileOffset) {
    // The test comes before any reading, so nesting in the input cannot drive the recursion beyond
    // the limit.
    if (depth > BLOCKLOADER_MAX_DEPTH) {
        LogError("BLOCKLOADER::Load, blocks nested deeper than %d levels at offset %u.",
                 BLOCKLOADER_MAX_DEPTH, fileOffset);
        return false;
    }
    uint32_t pos = 0;
    while (pos < length) {
        const uint32_t left = length - pos;
        // The absolute position serves the messages alone; all reading is relative to p.
        const uint32_t at = fileOffset + pos;
        if (left < BLOCK_HEADER_SIZE) {
            LogError("BLOCKLOADER::Load, %u bytes at offset %u are too few for a block header.", left, at);
            return false;
        }
        const uint8_t* b = p + pos;
        const uint16_t id = FILE_GetU16(b);
        const uint8_t flags = b[2];
        const uint32_t total = FILE_GetU32(b + 3);
        const uint32_t dataLength = FILE_GetU32(b + 7);
        // A total below 11 makes the subtraction in the second test wrap: for 5 it gives
        // 4294967290, which accepts almost any data length. The third test rejects such a block,
        // so all three are needed.
        if (total > left || dataLength > total - BLOCK_HEADER_SIZE || total < BLOCK_HEADER_SIZE) {
            LogError(
                "BLOCKLOADER::Load, block %u at offset %u: total size %u, data length %u do not fit in %u "
                "bytes.",
                id, at, total, dataLength, left);
            return false;
        }
        // What is neither header nor data belongs to the children. A total of 29 with 5 data bytes
        // leaves 13. The checks above keep this from wrapping.
        const uint32_t childBytes = total - BLOCK_HEADER_SIZE - dataLength;
        if (childBytes > 0 && !(flags & BLOCK_HAS_CHILDREN)) {
            LogError("BLOCKLOADER::Load, block %u at offset %u: %u bytes after its data without children.",
                     id, at, childBytes);
            return false;
        }
        BLOCK_RECORD* r = NewRecord(id);
        // The record joins the list before it is filled, so on a later failure the caller's Clear
        // finds and frees it. If Append itself fails, it has to be freed here.
        if (r == nullptr || !list->Append(r)) {
            FreeRecord(r);
            LogError("BLOCKLOADER::Load, no memory.");
            return false;
        }
        r->flags = flags;
        r->totalSize = total;
        if (dataLength > 0 && !BLOCKLOADER::SetData(r, b + BLOCK_HEADER_SIZE, dataLength)) {
            LogError("BLOCKLOADER::Load, no memory.");
            return false;
        }
        if (flags & BLOCK_HAS_CHILDREN) {
            // A block with the flag but no child bytes gets an empty list, because Parse accepts a
            // length of 0. Such a block is written back unchanged.
            r->children = new (std::nothrow) DLList();
            if (r->children == nullptr) {
                LogError("BLOCKLOADER::Load, no memory.");
                return false;
            }
            const uint32_t childStart = BLOCK_HEADER_SIZE + dataLength;
            if (!Parse(b + childStart, childBytes, r->children, depth + 1, at + childStart)) return false;
        }
        // The total is at least 11 and at most left, so the loop advances and pos cannot pass
        // length.
        pos += total;
    }
    return true;
}

} // namespace

void BLOCKLOADER::Clear() {
    FreeList(&blocks);
}

BLOCK_RECORD* BLOCKLOADER::AddBlock(uint16_t id) {
    return AddTo(&blocks, id);
}

// The flag is set together with the list because ComputeSizes and Write need both. If the record
// cannot be made, the parent keeps an empty list, which adds no bytes.
BLOCK_RECORD* BLOCKLOADER::AddChild(BLOCK_RECORD* parent, uint16_t id) {
    if (parent == nullptr) return nullptr;
    if (parent->children == nullptr) {
        parent->children = new (std::nothrow) DLList();
        if (parent->children == nullptr) return nullptr;
    }
    parent->flags |= BLOCK_HAS_CHILDREN;
    return AddTo(parent->children, id);
}

BLOCK_RECORD* BLOCKLOADER::FindBlock(uint16_t id) const {
    return FindIn(&blocks, id);
}

BLOCK_RECORD* BLOCKLOADER::FindChild(const BLOCK_RECORD* parent, uint16_t id) const {
    return parent == nullptr ? nullptr : FindIn(parent->children, id);
}

// The new copy is made before the old data is freed. A failure thus leaves the record as it was,
// and data may point into the record's present bytes. A length of 0 removes the data, whatever the
// pointer.
bool BLOCKLOADER::SetData(BLOCK_RECORD* record, const void* data, uint32_t length) {
    if (record == nullptr) return false;
    uint8_t* copy = nullptr;
    if (length > 0) {
        if (data == nullptr) return false;
        copy = static_cast<uint8_t*>(CORV_GETMEM(length));
        if (copy == nullptr) return false;
        std::memcpy(copy, data, length);
    }
    CORV_FREEMEM(record->data);
    record->data = copy;
    record->dataLength = length;
    return true;
}

// The caller owns the returned buffer and releases it with CORV_FREEMEM. On failure lengthOut is
// not written, though some records may already have new total sizes.
uint8_t* BLOCKLOADER::Serialise(uint32_t* lengthOut) {
    uint64_t size = 0;
    if (!ComputeSizes(&blocks, 0, &size)) return nullptr;
    auto* buffer = static_cast<uint8_t*>(CORV_GETMEM(static_cast<uint32_t>(size)));
    if (buffer == nullptr) return nullptr;
    Write(&blocks, buffer);
    if (lengthOut != nullptr) *lengthOut = static_cast<uint32_t>(size);
    return buffer;
}

bool BLOCKLOADER::Save(const char* path) {
    uint32_t size = 0;
    uint8_t* buffer = Serialise(&size);
    const bool ok =
        buffer != nullptr && path != nullptr && FILE_Save(path, buffer, static_cast<int32_t>(size)) >= 0;
    CORV_FREEMEM(buffer);
    if (!ok) LogError("BLOCKLOADER::Save, failed to save to '%s'.", path != nullptr ? path : "(null)");
    return ok;
}

// The old tree is dropped before the arguments are checked, so a refused call also leaves the
// loader empty.
bool BLOCKLOADER::LoadFromMemory(const void* data, int32_t length) {
    Clear();
    if (data == nullptr || length <= 0) return false;
    if (!Parse(static_cast<const uint8_t*>(data), static_cast<uint32_t>(length), &blocks, 0, 0)) {
        Clear();
        return false;
    }
    return true;
}

bool BLOCKLOADER::Load(const char* path, int32_t start) {
    Clear();
    int32_t size = 0;
    auto* data = path != nullptr ? static_cast<uint8_t*>(FILE_Load(path, nullptr, &size)) : nullptr;
    if (data == nullptr) {
        LogError("BLOCKLOADER::Load, failed to open '%s'", path != nullptr ? path : "(null)");
        return false;
    }
    bool ok = true;
    // A start equal to the file size is accepted: Parse gets 0 bytes and the load succeeds without
    // blocks. LoadFromMemory refuses a length of 0.
    if (start < 0 || start > size) {
        LogError("BLOCKLOADER::Load, start offset %d outside '%s' (%d bytes).", static_cast<int>(start), path,
                 static_cast<int>(size));
        ok = false;
    } else if (!Parse(data + start, static_cast<uint32_t>(size - start), &blocks, 0,
                      static_cast<uint32_t>(start))) {
        LogError("BLOCKLOADER::Load, malformed block file '%s'.", path);
        ok = false;
    }
    // The records hold copies, so the file bytes can go whether or not parsing succeeded.
    CORV_FREEMEM(data);
    if (!ok) Clear();
    return ok;
}

/*
 * Reads containers whose first four bytes hold D: bytes 0 to D - 1 are the data part, and a table
 * of 32-bit entry offsets runs from D to the end. The load functions clear the library, have
 * ReadDirectory check and decode the directory, fetch the data bytes and pass both to MakeItems,
 * which either keeps the bytes as one block or makes an item per entry. Text containers take
 * another road: the text is cut into tokens that point into it, and the braced parts of the chosen
 * tokens are copied into one block. A failed load leaves the library empty.
 */
#include "Res/Fcf.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/FileLoad.h"

#include <cstring>
#include <new>

namespace {

// The directory of a container: D, the entry offsets and the entry records.
struct Directory {
    // Serves both as the length of the data part and as the position of the offset table, which
    // begins right behind it.
    uint32_t dataSize = 0; // D
    int32_t n = 0;
    uint32_t* offsets = nullptr;
    BCF_ENTRY* entries = nullptr;

    Directory() = default;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory() {
        CORV_FREEMEM(offsets);
        CORV_FREEMEM(entries);
    }
    // Hands the entry records to the caller, so that the destructor no longer frees them. The
    // offsets stay here and live as long as the Directory does.
    BCF_ENTRY* Release() {
        BCF_ENTRY* e = entries;
        entries = nullptr;
        return e;
    }
};

const char kMagic[8] = {'Q', 'U', 'I', '-', 'B', 'C', 'F', '\0'};

// Checks D against the length and makes the tables for N = (length - D) / 4 entries.
bool StartDirectory(uint32_t d, int64_t length, const char* name, Directory* dir) {
    // D counts its own four bytes, hence the lower limit. D equal to the length is accepted and
    // means a container without entries.
    if (d < 4 || d > length) {
        LogError("FCF: LoadBCFObjectList: Directory offset %u outside the file (length %lld): '%s'.", d,
                 static_cast<long long>(length), name);
        return false;
    }
    // One to three bytes left over at the end are ignored: length 1002 with D 960 leaves 42 bytes,
    // which gives 10 entries.
    const int64_t n = (length - d) / 4;
    dir->dataSize = d;
    dir->n = static_cast<int32_t>(n);
    if (n == 0) return true;
    dir->offsets = static_cast<uint32_t*>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(uint32_t))));
    dir->entries = static_cast<BCF_ENTRY*>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(BCF_ENTRY))));
    if (dir->offsets == nullptr || dir->entries == nullptr) {
        LogError("FCF: LoadBCFObjectList: No memory for list header.");
        return false;
    }
    // A container without the magic gets no descriptive headers, so its names and attributes stay
    // at these zeros.
    std::memset(dir->entries, 0, static_cast<size_t>(n) * sizeof(BCF_ENTRY));
    return true;
}

// Decodes the offset table; every entry must lie inside the data part, in increasing order.
bool DecodeOffsets(const uint8_t* table, const char* name, Directory* dir) {
    for (int32_t i = 0; i < dir->n; ++i)
        dir->offsets[i] = FILE_GetU32(table + 4 * static_cast<size_t>(i));
    for (int32_t i = 0; i < dir->n; ++i) {
        const uint32_t start = dir->offsets[i];
        // Entries store no length: each one ends where the next begins, and the last ends at D.
        // With D 100 and offsets 20, 50, 50 the sizes are 30, 0 and 50; equal neighbours are
        // accepted here as an empty entry.
        const uint32_t end = i + 1 < dir->n ? dir->offsets[i + 1] : dir->dataSize;
        // Offset 0 is where D itself is stored, so no entry can begin there.
        if (start == 0) {
            LogError("FCF: LoadBCFObjectList: Entry %d starts at offset 0: '%s'.", static_cast<int>(i), name);
            return false;
        }
        if (start > dir->dataSize || end > dir->dataSize || end < start) {
            LogError(
                "FCF: LoadBCFObjectList: Entry %d (offset %u, next %u) outside the data part (%u bytes): "
                "'%s'.",
                static_cast<int>(i), start, end, dir->dataSize, name);
            return false;
        }
        dir->entries[i].size = static_cast<int32_t>(end - start);
        dir->entries[i].offset = start;
    }
    return true;
}

// Compares the eight magic bytes behind D, then the version bytes 0 and 1. The caller must have
// made sure that 14 bytes are readable.
bool HasMagic(const uint8_t* head14) {
    return std::memcmp(head14 + 4, kMagic, sizeof(kMagic)) == 0 && head14[12] == 0 && head14[13] == 1;
}

// True when the headers of all entries fit between the file header and D.
bool HeadersFit(const Directory* dir, const char* name) {
    // Computed in 64 bits, since the entry count comes from the file and the product could exceed
    // 32 bits.
    const int64_t end = BCF_FILE_HEADER_SIZE + static_cast<int64_t>(BCF_ENTRY_HEADER_SIZE) * dir->n;
    if (end > dir->dataSize) {
        LogError("FCF: LoadBCFObjectList: %d descriptive headers overrun the data part (%u bytes): '%s'.",
                 static_cast<int>(dir->n), dir->dataSize, name);
        return false;
    }
    return true;
}

// Fills in the name and attributes only; size and offset were set by DecodeOffsets and must
// survive. The numbers are assembled from bytes at fixed positions because the records are packed,
// which leaves most of them unaligned.
void DecodeHeaders(const uint8_t* headers, Directory* dir) {
    for (int32_t i = 0; i < dir->n; ++i) {
        const uint8_t* h = headers + static_cast<size_t>(BCF_ENTRY_HEADER_SIZE) * static_cast<size_t>(i);
        BCF_ENTRY* e = &dir->entries[i];
        std::memcpy(e->name, h, BCF_NAME_SIZE);
        e->attr1 = static_cast<int32_t>(FILE_GetU32(h + 24));
        e->attr2 = static_cast<int32_t>(FILE_GetU32(h + 28));
        e->attr3 = static_cast<int32_t>(FILE_GetU32(h + 32));
        e->attr4 = static_cast<int16_t>(FILE_GetU16(h + 36));
        e->attr5 = h[38];
    }
}

// Reads the directory of a container file: D, the offset table and, when the magic and the
// version match, the descriptive headers.
bool ReadDirectory(const char* path, Directory* dir) {
    uint8_t head[BCF_FILE_HEADER_SIZE];
    if (FILE_LoadPart(path, head, 0, 4) == nullptr) return false;
    const int32_t length = LengthFile(path);
    if (length < 0) {
        LogError("FCF: LoadBCFObjectList: Cannot load list.");
        return false;
    }
    // Has to come before the table is read: it proves that D lies inside the file and yields the
    // entry count from which the table's end is computed.
    if (!StartDirectory(FILE_GetU32(head), length, path, dir)) return false;
    if (dir->n > 0) {
        const auto start = static_cast<int32_t>(dir->dataSize);
        uint8_t* table = static_cast<uint8_t*>(FILE_LoadPart(path, nullptr, start, start + 4 * dir->n));
        if (table == nullptr) {
            LogError("FCF: LoadBCFObjectList: Cannot load list.");
            return false;
        }
        const bool ok = DecodeOffsets(table, path, dir);
        // Freed before the result is looked at, so a bad table does not leak.
        CORV_FREEMEM(table);
        if (!ok) return false;
    }
    // A data part too short for the file header, or one without the magic, is no error: the
    // container loads with its offsets alone. An empty container is not examined for the magic at
    // all.
    if (dir->n > 0 && dir->dataSize >= static_cast<uint32_t>(BCF_FILE_HEADER_SIZE)) {
        if (FILE_LoadPart(path, head, 0, BCF_FILE_HEADER_SIZE) == nullptr) return false;
        if (HasMagic(head)) {
            if (!HeadersFit(dir, path)) return false;
            // Plain 32-bit arithmetic suffices now, because HeadersFit has shown that this end
            // does not exceed D.
            const int32_t end = BCF_FILE_HEADER_SIZE + BCF_ENTRY_HEADER_SIZE * dir->n;
            auto* headers = static_cast<uint8_t*>(FILE_LoadPart(path, nullptr, BCF_FILE_HEADER_SIZE, end));
            if (headers == nullptr) return false;
            DecodeHeaders(headers, dir);
            CORV_FREEMEM(headers);
        }
    }
    return true;
}

// The same for an image in memory.
bool ReadDirectory(const uint8_t* image, int32_t length, Directory* dir) {
    if (length < 4) {
        LogError("FCF_LIBRARY::LoadFromMemory, image of %d bytes is too short.", static_cast<int>(length));
        return false;
    }
    if (!StartDirectory(FILE_GetU32(image), length, "<memory>", dir)) return false;
    if (dir->n > 0 && !DecodeOffsets(image + dir->dataSize, "<memory>", dir)) return false;
    if (dir->n > 0 && dir->dataSize >= static_cast<uint32_t>(BCF_FILE_HEADER_SIZE) && HasMagic(image)) {
        if (!HeadersFit(dir, "<memory>")) return false;
        DecodeHeaders(image + BCF_FILE_HEADER_SIZE, dir);
    }
    return true;
}

} // namespace

// ---- FCF_LIBRARY --------------------------------------------------------------------------------

FCF_LIBRARY::~FCF_LIBRARY() {
    // Overrides of a derived class are out of reach by the time this runs. A derived class that
    // releases its items in its own way has to call Clear in its own destructor.
    FCF_LIBRARY::Clear();
}

void FCF_LIBRARY::FreeItem(void* item) {
    CORV_FREEMEM(item);
}

void FCF_LIBRARY::Clear() {
    // The first item made from firstCopy is that copy itself: it is released below, not by
    // FreeItem, which only knows the items of its own kind.
    if (firstCopy != nullptr && items != nullptr && count > 0 && items[0] == firstCopy) items[0] = nullptr;
    // The array is emptied before the block goes, because in block mode the items are pointers
    // into that block.
    PTRARY::Clear();
    CORV_FREEMEM(firstCopy);
    firstCopy = nullptr;
    CORV_FREEMEM(block);
    block = nullptr;
    blockSize = 0;
    CORV_FREEMEM(entries);
    entries = nullptr;
    entryCount = 0;
}

// Empties the library, sizes it for n items and takes over newBlock if there is one. The block is
// stored only on success; after -1 it still belongs to the caller, who must free it.
int16_t FCF_LIBRARY::Init(int32_t n, uint32_t newFlags, void* newBlock, int32_t newBlockSize) {
    if (newBlock != nullptr && newBlock == block)
        block = nullptr; // handed over again: not released by the Clear below
    Clear();
    // Items inside a block must never be freed one by one, so the flags for owned and single items
    // are removed whatever the caller passed.
    if (newBlock != nullptr) newFlags = (newFlags | PTRARY_BLOCKMEM) & ~(PTRARY_OWNITEMS | PTRARY_SINGLE);
    if (PTRARY::Init(n, newFlags) != 0) return -1;
    block = newBlock;
    blockSize = newBlock != nullptr ? newBlockSize : 0;
    return 0;
}

// Gives the item its own copy, since MakeItems frees the bytes that data points into once all
// items are made. An empty entry yields null, which makes the whole load fail; in block mode this
// function is not used and such an entry is accepted.
void* FCF_LIBRARY::CreateItem(void* data, int32_t size) {
    if (data == nullptr || size <= 0) return nullptr;
    void* copy = CORV_GETMEM(static_cast<uint32_t>(size));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, data, static_cast<size_t>(size));
    // Marks the array as owner of its items, as these copies have no other owner.
    flags |= PTRARY_OWNITEMS;
    return copy;
}

// Receives firstCopy, which stays alive until Clear. Returning it unchanged makes item and copy
// the same pointer, the case that Clear looks for so as not to free it twice.
void* FCF_LIBRARY::CreateFirstItem(void* data, int32_t /*size*/) {
    return data;
}

// Takes ownership of data and table on every path, including failure; offsets remain the caller's.
// Offsets count from the start of the container and base is the position of data's first byte. For
// a partial load with base 500, an entry at offset 620 is found at data + 120.
int16_t FCF_LIBRARY::MakeItems(uint8_t* data, uint32_t dataSize, uint32_t base, const uint32_t* offsets,
                               BCF_ENTRY* table, int32_t n, int32_t first, int32_t num, uint32_t loadFlags,
                               const char* name) {
    if (loadFlags & PTRARY_BLOCKMEM) {
        if (Init(n, PTRARY_BLOCKMEM, data, static_cast<int32_t>(dataSize)) != 0) {
            CORV_FREEMEM(data);
            CORV_FREEMEM(table);
            return -1;
        }
        // Places all n entries whatever first and num say, so block mode needs the complete data
        // part.
        for (int32_t i = 0; i < n; ++i)
            Put(i, data + (offsets[i] - base));
        // Set only after Init, whose Clear would otherwise free the table just stored.
        entries = table;
        entryCount = n;
        return 0;
    }
    if (Init(n, loadFlags | PTRARY_SINGLE, nullptr, 0) != 0) {
        CORV_FREEMEM(data);
        CORV_FREEMEM(table);
        return -1;
    }
    bool failed = false;
    // Items keep their container index: loading entries 4 and 5 fills slots 4 and 5, while the
    // table still describes all n entries.
    for (int32_t i = first; i < first + num; ++i) {
        uint8_t* at = data + (offsets[i] - base);
        const int32_t size = table[i].size;
        void* item = nullptr;
        // Entry 0 of the container is meant, not the first one loaded, so a partial load starting
        // later never comes here.
        if (i == 0 && (loadFlags & PTRARY_FIRSTITEM)) {
            // The first item keeps its bytes after the data part is released.
            firstCopy = CORV_GETMEM(static_cast<uint32_t>(size));
            if (firstCopy != nullptr) {
                std::memcpy(firstCopy, at, static_cast<size_t>(size));
                item = CreateFirstItem(firstCopy, size);
            }
        } else {
            item = CreateItem(at, size);
        }
        if (item == nullptr)
            failed = true;
        else
            Put(i, item);
    }
    CORV_FREEMEM(data);
    entries = table;
    entryCount = n;
    // Checked after the table is stored, so that this Clear releases the table together with the
    // items already made.
    if (failed) {
        LogError("FCF_LIBRARY: Cannot create the items of '%s'.", name);
        Clear();
        return -1;
    }
    return 0;
}

int16_t FCF_LIBRARY::Load(const char* path, uint32_t loadFlags) {
    Clear();
    if (path == nullptr) return -1;
    Directory dir;
    if (!ReadDirectory(path, &dir)) return -1;
    auto* data = static_cast<uint8_t*>(FILE_LoadPart(path, nullptr, 0, static_cast<int32_t>(dir.dataSize)));
    if (data == nullptr) return -1;
    // The data was read from position 0, so base is 0. Release changes nothing but the entries
    // pointer, so the order in which the arguments are evaluated does not matter.
    return MakeItems(data, dir.dataSize, 0, dir.offsets, dir.Release(), dir.n, 0, dir.n, loadFlags, path);
}

int16_t FCF_LIBRARY::LoadFromMemory(const void* image, int32_t length, uint32_t loadFlags) {
    Clear();
    if (image == nullptr) return -1;
    Directory dir;
    if (!ReadDirectory(static_cast<const uint8_t*>(image), length, &dir)) return -1;
    // MakeItems frees or keeps what it is given, so it gets a copy; the caller's image is not
    // needed after the return.
    auto* data = static_cast<uint8_t*>(CORV_GETMEM(dir.dataSize));
    if (data == nullptr) {
        LogError("FCF_LIBRARY::LoadFromMemory, no memory for %u bytes.", dir.dataSize);
        return -1;
    }
    std::memcpy(data, image, dir.dataSize);
    return MakeItems(data, dir.dataSize, 0, dir.offsets, dir.Release(), dir.n, 0, dir.n, loadFlags,
                     "<memory>");
}

int16_t FCF_LIBRARY::LoadPart(const char* path, int32_t first, int32_t num, uint32_t loadFlags) {
    Clear();
    if (path == nullptr) return -1;
    Directory dir;
    if (!ReadDirectory(path, &dir)) return -1;
    if (loadFlags & PTRARY_BLOCKMEM) {
        LogError("FCF_LIBRARY::LoadPart, PTRARY_BLOCKMEM flag not supported!");
        return -1;
    }
    // Written as a subtraction so that a huge num cannot overflow: with 10 entries and first 8,
    // num 2 passes and num 3 fails.
    if (first < 0 || num < 1 || first >= dir.n || num > dir.n - first) {
        LogError("FCF_LIBRARY::LoadPart, entries %d..%d outside the %d entries of '%s'.",
                 static_cast<int>(first), static_cast<int>(first + num - 1), static_cast<int>(dir.n), path);
        return -1;
    }
    const uint32_t start = dir.offsets[first];
    // A range that reaches the last entry has no following offset to end at, so it ends at D.
    const uint32_t end = first + num == dir.n ? dir.dataSize : dir.offsets[first + num];
    auto* part = static_cast<uint8_t*>(
        FILE_LoadPart(path, nullptr, static_cast<int32_t>(start), static_cast<int32_t>(end)));
    if (part == nullptr) return -1;
    return MakeItems(part, end - start, start, dir.offsets, dir.Release(), dir.n, first, num, loadFlags,
                     path);
}

void* FCF_LIBRARY::GetItem(int32_t index) const {
    return Get(index);
}

// Works from the entry table, so entries left out by LoadPart have a size too, while a text
// library, which has no table, gives -1.
int32_t FCF_LIBRARY::GetEntrySize(int32_t index) const {
    if (entries == nullptr || index < 0 || index >= entryCount) return -1;
    return entries[index].size;
}

// The pointer is valid until the library is next cleared, which every load does first.
const BCF_ENTRY* FCF_LIBRARY::GetEntryInfo(int32_t index) const {
    if (entries == nullptr || index < 0 || index >= entryCount) return nullptr;
    return &entries[index];
}

// ---- text containers ----------------------------------------------------------------------------

PTRARY* TCF_MakeTokenList(const char* data, int32_t length) {
    auto* tokens = new (std::nothrow) PTRARY();
    if (tokens == nullptr) return nullptr;
    if (tokens->Init(TCF_MAX_TOKENS, PTRARY_OWNITEMS) != 0) {
        delete tokens;
        return nullptr;
    }
    // Missing or empty text gives an empty list; null is returned only when the list cannot be
    // made.
    if (data == nullptr || length <= 0) return tokens;
    const char* const end = data + length;
    const char* pos = data;
    while (pos < end) {
        const auto* hash = static_cast<const char*>(std::memchr(pos, '#', static_cast<size_t>(end - pos)));
        if (hash == nullptr) break;
        const auto b = static_cast<uint32_t>(hash - pos);
        // At least one byte must follow the code: "#ABCD" at the end of the text is dropped,
        // "#ABCDx" is a token.
        if (!(static_cast<int64_t>(b) + 5 < end - pos)) break;
        auto* tok = static_cast<TCF_TOKEN*>(CORV_GETMEM(sizeof(TCF_TOKEN)));
        if (tok == nullptr) {
            tokens->Destroy();
            return nullptr;
        }
        std::memset(tok, 0, sizeof(TCF_TOKEN));
        const auto* code = reinterpret_cast<const uint8_t*>(hash + 1);
        tok->typeCode = static_cast<uint32_t>(code[0]) << 24 | static_cast<uint32_t>(code[1]) << 16 |
                        static_cast<uint32_t>(code[2]) << 8 | code[3];
        tok->hashOffset = b;
        tok->content = hash + 5;
        // The search ignores brackets, so a '#' inside braces ends the token as well and leaves
        // its brace part unclosed.
        const auto* next =
            static_cast<const char*>(std::memchr(tok->content, '#', static_cast<size_t>(end - tok->content)));
        const char* contentEnd = next != nullptr ? next : end;
        tok->contentLength = static_cast<uint32_t>(contentEnd - tok->content);
        // The parenthesised and the braced part, each searched within the content only.
        const size_t clen = tok->contentLength;
        if (const auto* open = static_cast<const char*>(std::memchr(tok->content, '(', clen))) {
            tok->parenText = open + 1;
            const auto* close = static_cast<const char*>(
                std::memchr(open + 1, ')', static_cast<size_t>(contentEnd - open - 1)));
            // Without a closing bracket the text pointer is set but the length is 0, so users have
            // to go by the length. The braces below follow the same rule.
            tok->parenLength = close != nullptr ? static_cast<uint32_t>(close - open - 1) : 0;
        }
        if (const auto* open = static_cast<const char*>(std::memchr(tok->content, '{', clen))) {
            tok->braceText = open + 1;
            const auto* close = static_cast<const char*>(
                std::memchr(open + 1, '}', static_cast<size_t>(contentEnd - open - 1)));
            tok->braceLength = close != nullptr ? static_cast<uint32_t>(close - open - 1) : 0;
        }
        // A token that could not be added is not yet in the list and has to be freed separately.
        if (tokens->Add(tok) < 0) {
            CORV_FREEMEM(tok);
            tokens->Destroy();
            return nullptr;
        }
        pos = contentEnd;
    }
    return tokens;
}

// Copies the brace texts of the matching tokens, zero-terminated, into one block owned by the
// library. The first pass counts and measures, the second copies; both must select the same tokens
// or the block would not fit. Failures before Init leave the library's former content in place.
int16_t FCF_LIBRARY::BuildTCFLibrary(PTRARY* tokens, uint32_t typeCode, uint32_t buildFlags) {
    if (!(buildFlags & PTRARY_BLOCKMEM) || tokens == nullptr) return -1;
    const int32_t used = tokens->CountUsed();
    uint64_t size = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < used; ++i) {
        const auto* tok = static_cast<const TCF_TOKEN*>(tokens->Get(i));
        if (tok == nullptr) {
            LogText(nullptr, LOG_WARNING, "FCF_BuildTCFLibrary: Requested entry not found, skipped.");
            continue;
        }
        if (typeCode == FCF_TYPE_ANY || tok->typeCode == typeCode) {
            ++n;
            // The extra byte is the terminator. Brace lengths 5 and 0 need 7 bytes, with the
            // strings at 0 and 6; a token without braces thus becomes an empty string.
            size += static_cast<uint64_t>(tok->braceLength) + 1;
        }
    }
    if (size > 0x7FFFFFFFu) return -1;
    auto* texts = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(size)));
    if (texts == nullptr) return -1;
    if (Init(n, PTRARY_BLOCKMEM, texts, static_cast<int32_t>(size)) != 0) {
        CORV_FREEMEM(texts);
        return -1;
    }
    char* at = texts;
    int32_t k = 0;
    for (int32_t i = 0; i < used; ++i) {
        const auto* tok = static_cast<const TCF_TOKEN*>(tokens->Get(i));
        if (tok == nullptr || !(typeCode == FCF_TYPE_ANY || tok->typeCode == typeCode)) continue;
        if (tok->braceLength > 0) std::memcpy(at, tok->braceText, tok->braceLength);
        at[tok->braceLength] = '\0';
        // Items are numbered by match, not by token: if only tokens 1 and 4 match, they become
        // items 0 and 1.
        Put(k++, at);
        at += tok->braceLength + 1;
    }
    return 0;
}

int16_t FCF_LIBRARY::LoadTextContainerFromMemory(const char* data, int32_t length, uint32_t typeCode,
                                                 const char* name) {
    Clear();
    PTRARY* tokens = TCF_MakeTokenList(data, length);
    if (tokens == nullptr) {
        LogError("FCF_LoadTextContainer: File <%s>, cannot create token list.", name);
        return -1;
    }
    const int16_t r = BuildTCFLibrary(tokens, typeCode, PTRARY_BLOCKMEM);
    // The build has copied the texts, so neither the tokens nor data are needed from here on.
    tokens->Destroy();
    if (r != 0) {
        LogError("FCF_LoadTextContainer: File <%s>, cannot build library.", name);
        Clear();
        return -1;
    }
    return 0;
}

// The flags argument has no effect; the library is built in block mode in any case.
int16_t FCF_LIBRARY::LoadTextContainer(const char* path, uint32_t /*flags*/, uint32_t typeCode) {
    Clear();
    if (path == nullptr) return -1;
    int32_t length = 0;
    auto* data = static_cast<char*>(FILE_Load(path, nullptr, &length));
    if (data == nullptr) return -1;
    const int16_t r = LoadTextContainerFromMemory(data, length, typeCode, path);
    CORV_FREEMEM(data);
    return r;
}

int16_t FCF_LoadTextContainer(FCF_LIBRARY* library, const char* path, uint32_t flags, uint32_t typeCode) {
    return library == nullptr ? -1 : library->LoadTextContainer(path, flags, typeCode);
}

int16_t FCF_BuildTCFLibrary(FCF_LIBRARY* library, PTRARY* tokens, uint32_t typeCode, uint32_t flags) {
    return library == nullptr ? -1 : library->BuildTCFLibrary(tokens, typeCode, flags);
}

// Checks the directory alone, without reading entry data or making items. An empty entry passes
// here, although loading it outside block mode fails in FCF_LIBRARY::CreateItem.
int16_t FCF_CheckContainer(const char* path) {
    if (path == nullptr) return -1;
    Directory dir;
    return ReadDirectory(path, &dir) ? 0 : -1;
}

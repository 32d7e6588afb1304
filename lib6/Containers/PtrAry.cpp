/*
 * Manages a fixed number of pointer slots in which null means free, and builds directory listings
 * on top of them. Init sets the slot count and the flags; after that items come and go but the
 * array does not grow. The owning flag decides whether removing or clearing also releases an item
 * through the virtual FreeItem. The listing function counts the usable names first, sizes an
 * owning array to fit and fills it with records.
 */
#include "Containers/PtrAry.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstring>
#include <new>
#include <string>

PTRARY::~PTRARY() {
    PTRARY::Clear();
}

void PTRARY::FreeItem(void* item) {
    CORV_FREEMEM(item);
}

void PTRARY::Clear() {
    if (items != nullptr) {
        if (flags & PTRARY_OWNITEMS) {
            for (int32_t i = 0; i < count; ++i) {
                if (items[i] != nullptr) {
                    void* item = items[i];
                    // The slot is emptied before the release, so an overriding FreeItem that looks
                    // at the array does not find the dying item.
                    items[i] = nullptr;
                    FreeItem(item);
                }
            }
        }
        CORV_FREEMEM(items);
        items = nullptr;
    }
    count = 0;
    iter = 0;
    // The owning flag is dropped as well, and Add returns -1 until Init makes a new array.
    flags = PTRARY_INITDONE | PTRARY_NOARRAY;
}

void PTRARY::Destroy() {
    Clear();
    // The destructor clears again, which finds no items array left. The object must not be touched
    // after this call.
    delete this;
}

int16_t PTRARY::Init(int32_t n, uint32_t newFlags) {
    // What the array held belongs to its old flags: release it under them.
    if (items != nullptr) Clear();
    flags = newFlags;
    count = 0;
    iter = 0;
    if (n > 0) {
        // Computed in 64 bits so the limit test sees the true size: with 8-byte pointers,
        // 0x20000000 slots give 0x100000000 bytes and are refused.
        const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(void*);
        if (bytes > 0xFFFFFFFFu) {
            flags = PTRARY_INITDONE | PTRARY_NOARRAY;
            return -1;
        }
        items = static_cast<void**>(CORV_GETMEM(static_cast<uint32_t>(bytes)));
        if (items == nullptr) {
            flags = PTRARY_INITDONE | PTRARY_NOARRAY;
            return -1;
        }
        std::memset(items, 0, static_cast<size_t>(bytes));
        // Count is the number of slots, used or not; CountUsed scans for the filled ones.
        count = n;
        flags &= ~PTRARY_NOARRAY;
    } else {
        flags |= PTRARY_NOARRAY;
    }
    flags |= PTRARY_INITDONE;
    return 0;
}

int32_t PTRARY::Add(void* item) {
    if (!(flags & PTRARY_INITDONE) || items == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == nullptr) {
            items[i] = item;
            return i;
        }
    }
    return -1;
}

int16_t PTRARY::Put(int32_t index, void* item) {
    if (items == nullptr || index < 0 || index >= count || items[index] != nullptr) return -1;
    items[index] = item;
    return 0;
}

void PTRARY::RemoveAt(int32_t index) {
    if (items == nullptr || index < 0 || index >= count || items[index] == nullptr) return;
    void* item = items[index];
    items[index] = nullptr;
    if (flags & PTRARY_OWNITEMS) FreeItem(item);
}

void PTRARY::Remove(void* item) {
    for (int32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i] == item) {
            RemoveAt(i);
            return;
        }
    }
}

// Takes an item out of an owning array without releasing it, so the caller becomes responsible for
// it.
void PTRARY::Forget(void* item) {
    for (int32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i] == item) {
            items[i] = nullptr;
            return;
        }
    }
}

void* PTRARY::Get(int32_t index) const {
    if (items == nullptr || index < 0 || index >= count) return nullptr;
    return items[index];
}

int32_t PTRARY::CountUsed() const {
    int32_t n = 0;
    for (int32_t i = 0; items != nullptr && i < count; ++i)
        if (items[i] != nullptr) ++n;
    return n;
}

void* PTRARY::IterFirst() {
    iter = 0;
    return IterNext();
}

void* PTRARY::IterNext() {
    while (items != nullptr && iter < count) {
        // The position moves on before the item is returned, so the caller may remove that item
        // and continue. There is one position per array, so nested iterations disturb each other.
        void* item = items[iter++];
        if (item != nullptr) return item;
    }
    return nullptr;
}

PTRARY* PTRARY_ListDirectory(const char* directory, const char* pattern) {
    if (directory == nullptr || pattern == nullptr) return nullptr;
    // Join directory and pattern with one backslash, then split again at the last separator:
    // the pattern may name subdirectories of its own.
    const size_t dirLen = std::strlen(directory);
    const size_t patLen = std::strlen(pattern);
    std::string joined;
    joined.reserve(dirLen + 1 + patLen);
    joined.append(directory, dirLen);
    if (dirLen > 0 && directory[dirLen - 1] != '\\' && directory[dirLen - 1] != '/') joined.push_back('\\');
    joined.append(pattern, patLen);
    const size_t sep = joined.find_last_of("\\/");
    // Directory "data" with pattern "sub\\*.bcf" gives directory "data\\sub" and pattern "*.bcf".
    // Without a separator the current directory is listed; a separator at position 0 means the
    // root.
    const std::string dir =
        sep == std::string::npos || sep == 0 ? std::string(sep == 0 ? "/" : ".") : joined.substr(0, sep);
    const std::string pat = sep == std::string::npos ? joined : joined.substr(sep + 1);

    std::vector<plat::DirEntry> found = plat::ListDirEntries(dir.c_str(), pat.c_str());
    // The array cannot grow, so this pass must apply the same length limit as the filling loop
    // below.
    int32_t n = 0;
    for (const plat::DirEntry& e : found)
        if (e.name.size() <= 128) ++n;
    if (n == 0) return nullptr;

    auto* list = new (std::nothrow) PTRARY();
    if (list == nullptr) return nullptr;
    if (list->Init(n, PTRARY_OWNITEMS | PTRARY_SINGLE) != 0) {
        delete list;
        return nullptr;
    }
    for (const plat::DirEntry& e : found) {
        if (e.name.size() > 128) {
            LogError("PTRARY_ListDirectory: name too long, skipped: '%s'.", e.name.c_str());
            continue;
        }
        auto* d = static_cast<DIRENTRY*>(CORV_GETMEM(sizeof(DIRENTRY)));
        if (d == nullptr) {
            // The array owns its records, so this also releases those already added.
            list->Destroy();
            return nullptr;
        }
        // Zeroing supplies the terminator: at most 128 of the 129 name bytes are copied over.
        std::memset(d, 0, sizeof(DIRENTRY));
        std::memcpy(d->name, e.name.data(), e.name.size());
        d->attributes = e.isDirectory ? DIRENTRY_DIRECTORY : DIRENTRY_FILE;
        if (e.name[0] == '.') d->attributes |= DIRENTRY_HIDDEN;
        list->Add(d);
    }
    return list;
}
